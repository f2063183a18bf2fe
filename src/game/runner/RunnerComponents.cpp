// Scene-file readers of the runner's components, and the runner's dump.
//
// HeroController: every tunable under its own name ("numSpeedAct": 2, ...), catalog
// fields ("idHero", "codeBody", "costHero", "noteHero", "listObjectHide": ["@..."]),
// object references "pointCheckRay", "myCollider" ("@Hero/Collider"), the body
// {"body": {"mass": 1, "friction": 0, "size": [1, 1, 1]}} (a rigid body on the hero and a
// box collider on myCollider), and "clips": {"aniRunNormal": "Run",
// "aniJumpNormal": ["Jump", "JumpTuck"], ...} — every name must be a clip of the hero's
// Animation, which comes first in the component list.
// CameraController: "timeFollow", "originPoint", "originAngle", "heightBasic",
// "heightUnder", "numConver", "heightMaxAllow".
// SwipeInput: "minSwipeDistX", "minSwipeDistY", "pollPointer".
// SkisController: "idSkis", "costSkis", "noteSkis".
// PlaySparksSkis: "parLeft", "parRight" (the board's spark effects, "@Board/SparksLeft").
// EnemyController: "numEditSpeed", "timeDelayFollow", "playAudio", "speedMoveNearFar",
// "pointZNear", "pointZFar" (further behind than pointZNear), "pointX", and "clips":
// {"aniRun": "Run", "aniJump", "aniFall", "aniStan", "aniAttack", "aniIdleStart"} — names
// of clips of the chaser's Animation, which comes first in the component list.
// ItemAddHero (when nobody registered it before): see ReadItemAddHero.
#include "game/runner/RunnerComponents.hpp"

#include "game/runner/CameraController.hpp"
#include "game/runner/EnemyController.hpp"
#include "game/runner/HeroController.hpp"
#include "game/runner/PlaySparksSkis.hpp"
#include "game/runner/RunEffects.hpp"
#include "game/runner/SkisController.hpp"
#include "game/runner/SwipeInput.hpp"
#include "game/state/GameIcons.hpp"
#include "game/state/ItemAddHero.hpp"
#include "game/state/Modules.hpp"
#include "platform/anim/Animation.hpp"
#include "platform/core/ComponentFields.hpp"
#include "platform/core/Layers.hpp"
#include "platform/io/Log.hpp"
#include "platform/io/Settings.hpp"
#include "platform/physics/Physics.hpp"

#include <memory>
#include <string>
#include <vector>

namespace vel {
namespace {

using vel::FieldReader;

// "iconSale": the name of one of the game's drawn icons.
void ReadIconSale(const FieldReader& r, SpritePtr& icon) {
    // Without the key the icon stays as it was; a name that GameIcons does not know is an error,
    // not an empty icon.
    if (!r.Has("iconSale")) return;
    const std::string name = r.String("iconSale");
    icon = GameIcons::Get(name);
    if (!icon) r.Fail("iconSale", "no icon named \"" + name + "\"");
}

// Tunable floats of the hero, read under their own names.
// clang-format off
#define VELMORA_HERO_FLOATS(X)                                                                     \
    X(numSpeedAni) X(numSpeedAct) X(moveLeftRight) X(speedMoveLeftRight) X(speedMoveBack)          \
    X(jumpNormalHeight) X(speedJumpNormal) X(jumpPowerHeight) X(speedJumpPower)                    \
    X(speedJumpRocket) X(speedJumpJumper) X(speedJumpCable) X(jumpBonusHeight) X(speedJumpBonus)   \
    X(timeFallJumper) X(timeFallPower) X(timeFallNormal) X(costHero) X(balloonHeight)              \
    X(speedBalloonFly) X(timeFlying)
// clang-format on

// clang-format off
#define VELMORA_HERO_CLIPS(X)                                                                      \
    X(aniRunNormal) X(aniRunMagnet) X(aniRunSkis) X(aniRunSkisMagnet) X(aniRunRocket)              \
    X(aniRunRocketMagnet) X(aniRunJumper) X(aniRunCable) X(aniRunCableMagnet) X(aniRunBonus)       \
    X(aniLeftNormal) X(aniRightNormal) X(aniLeftMagnet) X(aniRightMagnet) X(aniLeftRocket)         \
    X(aniRightRocket) X(aniLeftRocketMagnet) X(aniRightRocketMagnet) X(aniLeftSkis)                \
    X(aniRightSkis) X(aniLeftSkisMagnet) X(aniRightSkisMagnet) X(aniLeftSkisWall)                  \
    X(aniRightSkisWall) X(aniLeftSkisWallMagnet) X(aniRightSkisWallMagnet) X(aniFallNormal)        \
    X(aniFallMagnet) X(aniFallSkis) X(aniFallSkisMagnet) X(aniFallRocket) X(aniFallJumper)         \
    X(aniFallCable) X(aniDieFront) X(aniDieBack) X(aniDieBackScene) X(aniDieCatch) X(aniMoveUp)    \
    X(aniMoveDown) X(aniDriver) X(aniIdleMenu) X(aniActionMenu) X(aniOhNoMenu) X(aniSideLeft)      \
    X(aniSideRight) X(aniCallSkis)
// clang-format on

// clang-format off
#define VELMORA_HERO_CLIP_LISTS(X)                                                                 \
    X(aniJumpNormal) X(aniJumpPower) X(aniJumpMagnet) X(aniJumpMagnetPower) X(aniJumpSkis)         \
    X(aniJumpSkisPower) X(aniJumpSkisMagnet) X(aniJumpSkisMagnetPower) X(aniDownNormal)            \
    X(aniDownMagnet) X(aniDownSkis) X(aniDownSkisMagnet) X(aniLeftCable) X(aniRightCable)          \
    X(aniLeftCableMagnet) X(aniRightCableMagnet)
// clang-format on

void ReadClips(HeroController& c, const FieldReader& r) {
    // Reads the hero's clip names in two passes: first it refuses keys that are not clip fields,
    // then it fills each field whose key is present. A field without a key keeps its default, and
    // that default is not checked against the Animation.
    if (!r.Has("clips")) return;
    const vel::Json& clips = r.json()["clips"];
    // The raw JSON is read here without a nested reader, so the error messages below build their
    // own path.
    const std::string path = r.path() + "/clips";
    if (!clips.is_object()) r.Fail("clips", "expected an object of clip fields");
    // Finds the Animation only if it was added before this component. A null result is not an
    // error yet; it becomes one when a clip is actually named, so an empty "clips" object passes.
    const vel::Animation* player = c.gameObject().GetComponent<vel::Animation>();
    auto known = [&](const std::string& key, const std::string& name) {
        // An empty name is accepted without a lookup, so a scene can clear a clip field.
        if (name.empty()) return;
        if (!player)
            r.Fail("clips", "clip fields need an Animation listed before the HeroController");
        if (!player->GetClip(name))
            throw vel::DataError(r.scene().file() + ": " + path + "/" + key + ": no clip \"" +
                                 name + "\" in the hero's Animation");
    };
    // Fills a field that holds a single clip. The field is assigned before the check, but an
    // unknown clip ends the read with an error.
    auto one = [&](const char* key, std::string& field) {
        if (!clips.contains(key)) return;
        if (!clips[key].is_string())
            throw vel::DataError(r.scene().file() + ": " + path + "/" + key +
                                 ": expected a clip name");
        field = clips[key].get<std::string>();
        known(key, field);
    };
    // Fills a field that holds several clips; a plain string counts as a list of one.
    auto list = [&](const char* key, HeroController::ClipList& field) {
        if (!clips.contains(key)) return;
        const vel::Json& v = clips[key];
        // The scene's list replaces the default instead of adding to it, so an empty array leaves
        // the field empty.
        field.clear();
        if (v.is_string()) {
            field.push_back(v.get<std::string>());
        } else if (v.is_array()) {
            for (const auto& e : v) {
                if (!e.is_string())
                    throw vel::DataError(r.scene().file() + ": " + path + "/" + key +
                                         ": expected a list of clip names");
                field.push_back(e.get<std::string>());
            }
        } else {
            throw vel::DataError(r.scene().file() + ": " + path + "/" + key +
                                 ": expected a clip name or a list of them");
        }
        // Checked after the whole list is read; one unknown name refuses the list.
        for (const auto& n : field) known(key, n);
    };
    // Without this pass a misspelled key would be silently ignored, since the second pass only
    // looks for names it knows.
    for (auto& [key, value] : clips.items()) {
        (void)value;
        bool ok = false;
// Expands to one comparison per listed field, such as key == "aniRunNormal", so the accepted keys
// come from the same lists that fill the fields.
#define VELMORA_KNOWN(name) ok = ok || key == #name;
        VELMORA_HERO_CLIPS(VELMORA_KNOWN)
        VELMORA_HERO_CLIP_LISTS(VELMORA_KNOWN)
#undef VELMORA_KNOWN
        if (!ok)
            throw vel::DataError(r.scene().file() + ": " + path + "/" + key + ": not a clip field");
    }
// The name serves as both JSON key and member name. A new clip field therefore needs its member
// and an entry in the matching list above; the key check and the reading follow from that.
#define VELMORA_ONE(name) one(#name, c.name);
    VELMORA_HERO_CLIPS(VELMORA_ONE)
#undef VELMORA_ONE
#define VELMORA_LIST(name) list(#name, c.name);
    VELMORA_HERO_CLIP_LISTS(VELMORA_LIST)
#undef VELMORA_LIST
}

// A nested record's keys are as strict as a component's.
void RefuseUnknown(const FieldReader& r, const char* what) {
    // Works from the keys the reader has been asked for, so call it after the last read of the
    // record; called earlier, it would refuse valid keys that are still to be read.
    const std::string key = r.FirstUnasked();
    if (!key.empty()) r.Fail(key.c_str(), std::string("unknown key of the ") + what);
}

// Gives the hero its rigid body at once and its box collider when the "myCollider" reference is
// delivered, because the collider sits on another object.
void ReadBody(HeroController& c, const FieldReader& r) {
    if (!r.Has("body")) return;
    const vel::Json& b = r.json()["body"];
    if (!b.is_object())
        r.Fail("body", "expected {\"mass\": 1, \"friction\": 0, \"size\": [1, 1, 1]}");
    // Refused up front: without that reference the body would be left with no collider from here.
    if (!r.Has("myCollider")) r.Fail("body", "a body needs \"myCollider\" for its collider");
    // A reader of its own makes errors point into "/body" and tracks the nested keys apart from
    // the component's.
    const FieldReader br(b, r.path() + "/body", r.scene());
    vel::RigidbodyDesc rd;
    // The defaults give an empty "body" object a mass of 1, a box of size 1 on each axis and no
    // friction.
    rd.mass = br.Float("mass", 1.0f);
    if (rd.mass <= 0.0f) br.Fail("mass", "expected a positive mass");
    rd.interpolation = true;
    // The hero only moves in x and y and never turns.
    rd.constraints =
        vel::RigidbodyConstraints::FreezeRotation | vel::RigidbodyConstraints::FreezePositionZ;
    c.gameObject().AddComponent<vel::Rigidbody>(rd);
    vel::BoxColliderDesc cd;
    cd.size = br.Vec3("size", glm::vec3(1.0f));
    cd.friction = br.Float("friction", 0.0f);
    // Comes after mass, size and friction have been asked for, so what is left over is a key this
    // record does not have.
    RefuseUnknown(br, "body");
    // The description is captured by value, so the callback does not depend on this function's
    // locals still existing when it runs.
    r.Object("myCollider", [cd](vel::GameObject* g) {
        // A collider already on the object is kept, and this record's size and friction then go
        // unused.
        if (g && !g->GetComponent<vel::Collider>()) g->AddComponent<vel::BoxCollider>(cd);
    });
}

// The hero's full field table, built on the first call and shared afterwards. The Then step checks
// the values once they are read, so limits apply to defaults and scene values alike.
const vel::Fields<HeroController>& HeroFields() {
// The comma comes first so that the expanded list can follow "idHero" directly, each entry adding
// a member pointer and its name. The tunable floats thus need no separate line in the table.
#define VELMORA_FIELD(name) , &HeroController::name, #name
    static const vel::Fields<HeroController> fields =
        vel::Fields<HeroController>(
            &HeroController::idHero, "idHero" VELMORA_HERO_FLOATS(VELMORA_FIELD),
            &HeroController::codeBody, "codeBody", &HeroController::noteHero, "noteHero",
            &HeroController::pointCheckRay, "pointCheckRay", &HeroController::myCollider,
            "myCollider", &HeroController::skisHide, "skisHide", &HeroController::listObjectHide,
            "listObjectHide", vel::Custom<HeroController>("body", ReadBody),
            vel::Custom<HeroController>("clips", ReadClips))
            .Then([](HeroController& c, const FieldReader& r) {
                // One height for all flights and the airborne coin lines, in the track content.
                for (const char* key :
                     {"jumpRocketHeight", "jumpJumperHeight", "jumpCableHeight"}) {
                    // These keys get an error that names the right place; the hero's own height
                    // and the coin lines could otherwise disagree.
                    if (r.Has(key))
                        r.Fail(key,
                               "flights rise to the track's \"flightHeight\" (track/scenes.json), "
                               "where the airborne coins are laid");
                }
                // Zero is refused along with negative widths, since lanes need a distance between
                // them.
                if (c.moveLeftRight <= 0.0f)
                    r.Fail("moveLeftRight", "expected a positive lane width");
                if (c.numSpeedAct <= 0.0f)
                    r.Fail("numSpeedAct", "expected a positive speed factor");
            });
#undef VELMORA_FIELD
    return fields;
}

// How a board or power-up model sits on each body: {"setupItem": [{"codeBody": "N01",
// "nameBoneAdd": "BoardPoint", "localPoint": [0, 0, 0], "localAngle": [0, 0, 0],
// "localScale": [1, 1, 1]}]}.
void ReadItemAddHero(ItemAddHero& c, const FieldReader& r) {
    // Reads the attachment records in file order. A missing "setupItem" leaves the component's
    // list unchanged, and an empty one adds nothing.
    if (!r.Has("setupItem")) return;
    const vel::Json& list = r.json()["setupItem"];
    if (!list.is_array()) r.Fail("setupItem", "expected a list of attachment records");
    for (size_t i = 0; i < list.size(); ++i) {
        // The index becomes part of the path, so an error in the third record points to
        // "/setupItem/2".
        const FieldReader e(list[i], r.path() + "/setupItem/" + std::to_string(i), r.scene());
        if (!list[i].is_object())
            r.Fail("setupItem", "entry " + std::to_string(i) + ": expected an object");
        SetupItemBody s;
        s.codeBody = e.String("codeBody");
        s.nameBoneAdd = e.String("nameBoneAdd");
        // Body code and bone name have no usable default, so a record without either is refused;
        // the placement values below may be left out.
        if (s.codeBody.empty()) e.Fail("codeBody", "expected a body code");
        if (s.nameBoneAdd.empty()) e.Fail("nameBoneAdd", "expected a bone name");
        // The fallbacks are the values a new SetupItemBody starts with.
        s.localPoint = e.Vec3("localPoint", s.localPoint);
        s.localAngle = e.Vec3("localAngle", s.localAngle);
        s.localScale = e.Vec3("localScale", s.localScale);
        // Must follow the six reads above, or their keys would count as unknown.
        RefuseUnknown(e, "attachment record");
        c.setupItem.push_back(s);
    }
}

// Fills the chaser's clip fields in one pass over the keys given, checking each name as it goes.
// Fields without a key keep their defaults. Unlike in the hero's reader, an empty name is looked
// up in the Animation too.
void ReadEnemyClips(EnemyController& c, const FieldReader& r) {
    if (!r.Has("clips")) return;
    const vel::Json& clips = r.json()["clips"];
    if (!clips.is_object()) r.Fail("clips", "expected an object of clip fields");
    const vel::Animation* player = c.gameObject().GetComponent<vel::Animation>();
    const std::string path = r.path() + "/clips";
    struct Field {
        const char* key;
        std::string* field;
    };
    // Pairs each accepted key with the member it fills. This table is both the list of valid keys
    // and the route to the fields, so a new clip needs just one entry here.
    const Field fields[] = {{"aniRun", &c.aniRun},       {"aniJump", &c.aniJump},
                            {"aniFall", &c.aniFall},     {"aniStan", &c.aniStan},
                            {"aniAttack", &c.aniAttack}, {"aniIdleStart", &c.aniIdleStart}};
    for (auto& [key, value] : clips.items()) {
        // Stays null when no table entry matches, which is how an unknown key is recognised.
        const Field* f = nullptr;
        for (const Field& e : fields) {
            if (key == e.key) f = &e;
        }
        if (!f)
            throw vel::DataError(r.scene().file() + ": " + path + "/" + key + ": not a clip field");
        if (!value.is_string())
            throw vel::DataError(r.scene().file() + ": " + path + "/" + key +
                                 ": expected a clip name");
        *f->field = value.get<std::string>();
        // Tested inside the loop, so a chaser with an empty "clips" object needs no Animation.
        if (!player)
            r.Fail("clips", "clip fields need an Animation listed before the EnemyController");
        if (!player->GetClip(*f->field))
            throw vel::DataError(r.scene().file() + ": " + path + "/" + key + ": no clip \"" +
                                 *f->field + "\" in the chaser's Animation");
    }
}

// The chaser's field table, built once and shared. Its checks compare finished values: a scene
// that sets pointZFar alone is still held against the default pointZNear.
const vel::Fields<EnemyController>& EnemyFields() {
    static const vel::Fields<EnemyController> fields =
        vel::Fields<EnemyController>(
            &EnemyController::numEditSpeed, "numEditSpeed", &EnemyController::timeDelayFollow,
            "timeDelayFollow", &EnemyController::playAudio, "playAudio",
            &EnemyController::speedMoveNearFar, "speedMoveNearFar", &EnemyController::pointZNear,
            "pointZNear", &EnemyController::pointZFar, "pointZFar", &EnemyController::pointX,
            "pointX", vel::Custom<EnemyController>("clips", ReadEnemyClips))
            .Then([](EnemyController& c, const FieldReader& r) {
                // The delay is counted in steps: 1 is the smallest value accepted, and 0 is
                // refused.
                if (c.timeDelayFollow < 1) r.Fail("timeDelayFollow", "expected at least 1 step");
                if (c.speedMoveNearFar <= 0)
                    r.Fail("speedMoveNearFar", "expected a positive speed factor");
                // The depth moves tell arrival by direction: far must lie behind near.
                if (!(c.pointZFar < c.pointZNear))
                    r.Fail("pointZFar", "expected a depth behind pointZNear");
            });
    return fields;
}

// The worn power-up models, kept for the whole process.
std::vector<std::unique_ptr<vel::GameObject>>& PowerUpTemplates() {
    // The list owns the models, while Modules holds plain pointers to them. Clearing it or
    // dropping an entry would leave those pointers dangling.
    static std::vector<std::unique_ptr<vel::GameObject>> list;
    return list;
}

}  // namespace

// Loads the models once and points the Modules fields at them. If the file cannot be read, it
// returns false before touching those fields, and the list stays empty so a later call tries
// again. If single models are absent, the others are still linked, the absent ones become null,
// and the result is false with their names in the error text.
bool LoadPowerUpModels(const std::string& file, std::string* error) {
    auto& keep = PowerUpTemplates();
    std::string missing;
    // Once models are held, a later call does not read its file argument; it only looks the names
    // up again and sets the pointers.
    if (keep.empty()) {
        try {
            keep = vel::SceneReader::LoadTemplates(vel::DataDir() / file);
        } catch (const vel::DataError& e) {
            vel::log::Error("Hero", "power-up models: {}", e.what());
            if (error) *error = e.what();
            return false;
        }
    }
    // Returns a pointer the list still owns, or null after noting the name as missing.
    auto find = [&keep, &missing](const char* name) -> vel::GameObject* {
        for (auto& t : keep) {
            if (t->name() == name) return t.get();
        }
        vel::log::Warn("Hero", "power-up models: no {}", name);
        // The first missing name brings the opening words and later ones a comma: without Magnet
        // and Cable the text is "no model named Magnet, Cable".
        missing += (missing.empty() ? "no model named " : ", ") + std::string(name);
        return nullptr;
    };
    Modules::itemShoeLeft = find("ShoeLeft");
    Modules::itemShoeRight = find("ShoeRight");
    Modules::itemMagnet = find("Magnet");
    Modules::itemRocket = find("Rocket");
    Modules::itemCable = find("Cable");
    // Written on success as well, where it clears whatever text the caller's string held.
    if (error) *error = missing;
    return missing.empty();
}

// Registers the runner's component types under the names scene files use, each with its fields and
// value checks. Call it before reading a scene that names them.
void RegisterRunnerComponents() {
    // HeroController stands for the whole set, so a repeated call does nothing.
    if (vel::ComponentTypes::Has("HeroController")) return;
    vel::ComponentTypes::Register<HeroController>("HeroController", HeroFields());
    RegisterRunEffects();
    vel::ComponentTypes::Register<CameraController>(
        "CameraController",
        vel::Fields<CameraController>(
            &CameraController::timeFollow, "timeFollow", &CameraController::originPoint,
            "originPoint", &CameraController::originAngle, "originAngle",
            &CameraController::heightBasic, "heightBasic", &CameraController::heightUnder,
            "heightUnder", &CameraController::numConver, "numConver",
            &CameraController::heightMaxAllow, "heightMaxAllow")
            .Then([](CameraController& c, const vel::FieldReader& r) {
                // Taken after the fields are read, so the stored original is the scene's smoothing
                // time and not the class default.
                c.originTimeFollow = c.timeFollow;
                // Negative values pass; just 0 is refused, because the value is used as a divisor.
                if (c.numConver == 0.0f) r.Fail("numConver", "expected a divisor other than 0");
                if (c.timeFollow <= 0.0f)
                    r.Fail("timeFollow", "expected a positive smoothing time");
            }));
    vel::ComponentTypes::Register<SwipeInput>(
        "SwipeInput", vel::Fields<SwipeInput>(&SwipeInput::minSwipeDistX, "minSwipeDistX",
                                              &SwipeInput::minSwipeDistY, "minSwipeDistY",
                                              &SwipeInput::pollPointer, "pollPointer")
                          .Then([](SwipeInput& c, const vel::FieldReader& r) {
                              // Zero is refused as well as a negative length: a swipe needs some
                              // distance to be told from a touch that stays put.
                              if (c.minSwipeDistX <= 0.0f)
                                  r.Fail("minSwipeDistX", "expected a positive length");
                              if (c.minSwipeDistY <= 0.0f)
                                  r.Fail("minSwipeDistY", "expected a positive length");
                          }));
    // The icon is given by name and not as a plain value, so it is read in the step after the
    // listed fields.
    vel::ComponentTypes::Register<SkisController>(
        "SkisController",
        vel::Fields<SkisController>(&SkisController::idSkis, "idSkis", &SkisController::costSkis,
                                    "costSkis", &SkisController::noteSkis, "noteSkis")
            .Then(
                [](SkisController& c, const vel::FieldReader& r) { ReadIconSale(r, c.iconSale); }));
    vel::ComponentTypes::Register<PlaySparksSkis>(
        "PlaySparksSkis", vel::Fields<PlaySparksSkis>(&PlaySparksSkis::parLeft, "parLeft",
                                                      &PlaySparksSkis::parRight, "parRight"));
    vel::ComponentTypes::Register<EnemyController>("EnemyController", EnemyFields());
    // Has its own test because this type may already be registered elsewhere, in which case that
    // reader stays in force.
    if (!vel::ComponentTypes::Has("ItemAddHero"))
        vel::ComponentTypes::Register<ItemAddHero>(
            "ItemAddHero",
            vel::Fields<ItemAddHero>(vel::Custom<ItemAddHero>("setupItem", ReadItemAddHero)));
}

// A missing hero gives JSON null, so a reader of the dump can tell it from a hero with empty
// values.
vel::Json DumpHero() {
    HeroController* hero = MainHero();
    return hero ? hero->Dump() : vel::Json(nullptr);
}

// Gives JSON null when the scene has no main chaser.
vel::Json DumpChaser() {
    EnemyController* chaser = EnemyController::Main();
    return chaser ? chaser->Dump() : vel::Json(nullptr);
}

// Lists the worn models found on the hero, in the fixed order of the names below and not the order
// they were put on. Without a hero the result is an empty array, not null.
vel::Json DumpWorn() {
    vel::Json worn = vel::Json::array();
    const vel::GameObject* hero = Modules::mainCharacter;
    if (!hero) return worn;
    for (const char* name :
         {"Skis", "ShoeLeft", "ShoeRight", "Magnet", "Rocket", "Cable", "Parasol"}) {
        const vel::GameObject* g = Modules::GetChildObject(hero, name);
        // A model already marked for destruction counts as taken off, even though it can still be
        // found under the hero.
        if (g && !g->destroying()) worn.push_back(name);
    }
    return worn;
}

// Gives JSON null when there is no main camera controller, as the hero and chaser dumps do for
// theirs.
vel::Json DumpCamera() {
    CameraController* cam = CameraController::Main();
    return cam ? cam->Dump() : vel::Json(nullptr);
}

}  // namespace vel
