// Track component readers.
#include "game/track/TrackComponents.hpp"

#include "game/track/BarrierInformation.hpp"
#include "game/track/BonusRoadDown.hpp"
#include "game/track/CreatePoolTerrains.hpp"
#include "game/track/EffectCoin.hpp"
#include "game/track/EffectUpScore.hpp"
#include "game/track/GameBarrierController.hpp"
#include "game/track/HighItemsController.hpp"
#include "game/track/ItemInformation.hpp"
#include "game/track/MagnetController.hpp"
#include "game/track/TerrainController.hpp"
#include "game/track/TerrainInformation.hpp"
#include "game/track/TrackData.hpp"
#include "platform/audio/SoundBank.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/io/Settings.hpp"
#include "platform/physics/PhysicsSceneTypes.hpp"
#include "platform/render/RenderComponents.hpp"
#include "platform/ui/Text.hpp"

#include <array>

namespace vel {
namespace {

using vel::FieldReader;

// An enum field by name ("coin") or by number.
template <class E, size_t N>
E ReadEnum(const FieldReader& r, const char* key, E def, const std::array<const char*, N>& names) {
    // The names must stand in the order of the enum's values, starting at 0, because the index
    // found is cast straight to E. A missing key gives back the default without checking it.
    if (!r.Has(key)) return def;
    const vel::Json& v = r.json()[key];
    if (v.is_number_integer()) {
        const int n = v.get<int>();
        // The size of the name list sets the limit, so a list of 4 names accepts 0 to 3. A name
        // added to the enum but not to its list would be refused here.
        if (n < 0 || n >= static_cast<int>(N))
            r.Fail(key, "expected 0 to " + std::to_string(N - 1));
        return static_cast<E>(n);
    }
    // Names must match exactly, including case. An unknown name and a value of another kind, such
    // as 1.5 or true, both fall through to the error below.
    if (v.is_string()) {
        for (size_t i = 0; i < N; ++i) {
            if (v.get<std::string>() == names[i]) return static_cast<E>(i);
        }
    }
    std::string list;
    for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    // No value is returned after this, so the function relies on Fail not coming back.
    r.Fail(key, "expected one of " + list);
}

int Percent(const FieldReader& r, const char* key, int def) {
    const int v = r.Int(key, def);
    // Both ends are allowed, and the default passes through the same check as a value from the
    // data.
    if (v < 0 || v > 100) r.Fail(key, "expected a percent, 0 to 100");
    return v;
}

std::vector<int> Ints(const FieldReader& r, const char* key) {
    std::vector<int> out;
    // A missing key and an empty list look the same to the caller. For the scene lists of
    // TerrainController both mean that the track data decides.
    if (!r.Has(key)) return out;
    const vel::Json& v = r.json()[key];
    if (!v.is_array()) r.Fail(key, "expected a list of whole numbers");
    for (const auto& e : v) {
        // A number written with a decimal point is refused even when it is whole: [0, 2] passes,
        // [0, 2.0] does not.
        if (!e.is_number_integer()) r.Fail(key, "expected a list of whole numbers");
        out.push_back(e.get<int>());
    }
    return out;
}

// The game's sound recipes, made once for every track piece that names a clip.
const vel::SoundBank* Sounds(std::string* error) {
    // The outcome of loading is kept for the whole process. Once a failure text is stored, the
    // file is not tried again, and each later clip reports the same text.
    static std::unique_ptr<vel::SoundBank> bank;
    static std::string failure;
    if (!bank && failure.empty()) {
        auto b = std::make_unique<vel::SoundBank>();
        if (b->LoadFile(vel::DataDir() / "audio/sounds.json"))
            bank = std::move(b);
        else
            failure = b->lastError();
    }
    // On success this sets the text to empty. Callers tell failure by the null bank, not by the
    // text.
    if (error) *error = failure;
    return bank.get();
}

// A clip by its name in data/audio/sounds.json; an unknown name is an error in the data.
vel::AudioClipPtr Clip(const FieldReader& r, const char* key) {
    // A piece may go without a sound: a missing key gives null. The readers assign the result
    // directly, so leaving the key out also replaces whatever clip the component held before.
    if (!r.Has(key)) return nullptr;
    const std::string name = r.String(key);
    std::string error;
    const vel::SoundBank* bank = Sounds(&error);
    if (!bank) r.Fail(key, "sounds not readable: " + error);
    // Checked before Get so that a misspelt name stops the load with the key and name in the
    // message.
    if (!bank->Has(name)) r.Fail(key, "no sound \"" + name + "\" in audio/sounds.json");
    return bank->Get(name);
}

// The position of a name is its TypeItems number, from "coin" at 0 to "endTunner" at 19.
// Reordering this list without the enum would silently turn one kind of pickup into another.
constexpr std::array<const char*, 20> kItemNames{
    "coin",       "key",       "sneaker",    "magnet",       "jetpack",
    "trampoline", "xpoint",    "hoverboard", "scoreBooster", "headStart",
    "mysteryBox", "hoverbike", "balloon",    "missions",     "challenge",
    "nextGate",   "roadBonus", "boxBonus",   "startTunner",  "endTunner"};
constexpr std::array<const char*, 4> kBarrierNames{"normal", "alwaysFall", "neverFall",
                                                   "slowSpeed"};
constexpr std::array<const char*, 4> kFallingNames{"front", "back", "backScene", "policeCatch"};
constexpr std::array<const char*, 3> kMagnetNames{"magnet", "sneaker", "hoverboard"};

// The airborne pools: "pools" names a templates file (under data/) with the objects
// "Coin", "Items" (one child per airborne power-up), "EffectCoin", "EffectEatCoin" and
// "EffectEatItem"; the counts say how many copies of each the pools hold.
void ReadAirbornePools(HighItemsController& c, const FieldReader& r) {
    // Loads the templates, checks the coin and the power-ups before filling the first pool, then
    // hands the templates to the component. The effect objects are looked up only while their
    // pools are being filled.
    const std::string file = r.String("pools");
    std::vector<std::unique_ptr<vel::GameObject>> roots;
    try {
        // The loaded roots are owned here until the end of the function. The pointers that find
        // returns are borrowed from them.
        roots = vel::SceneReader::LoadTemplates(vel::DataDir() / file);
    } catch (const vel::DataError& e) {
        r.Fail("pools", std::string("airborne pools not usable:\n") + e.what());
    }
    // Looks only at the top-level objects of the file, not at their children, and the first match
    // wins. The callers use the result without a null check, so a missing name has to end in Fail.
    auto find = [&](const char* name) -> vel::GameObject* {
        for (auto& g : roots) {
            if (g->name() == name) return g.get();
        }
        r.Fail("pools", file + ": no object named \"" + name + "\"");
    };
    auto count = [&](const char* key, int def) {
        const int n = r.Int(key, def);
        // 0 is allowed and asks for an empty pool. The upper limit keeps a mistyped count from
        // cloning a huge number of objects at load.
        if (n < 0 || n > 500) r.Fail(key, "expected 0 to 500 copies");
        return n;
    };
    vel::GameObject* coin = find("Coin");
    const auto* coinInfo = coin->GetComponent<ItemInformation>();
    // The component must sit on the "Coin" object itself. A coin lacking heightItem is refused
    // here rather than pooled as an airborne one.
    if (!coinInfo || coinInfo->typeItem != TypeItems::coin || !coinInfo->heightItem)
        r.Fail("pools", file + ": \"Coin\" needs an ItemInformation of kind coin with heightItem");
    vel::GameObject* items = find("Items");
    // Each direct child of "Items" counts as one power-up, so a child that only groups others
    // fails this check. An "Items" without children passes and adds no power-ups.
    for (auto& it : items->children()) {
        const auto* info = it->GetComponent<ItemInformation>();
        if (!info || !info->heightItem)
            r.Fail("pools", file + ": \"Items/" + it->name() +
                                "\" needs an ItemInformation with heightItem");
    }
    c.FillPool(c.listCoins, *coin, count("countCoins", 40));
    const int perItem = count("countItems", 1);
    // The count applies to each power-up and all of them share one list: 5 children with
    // countItems 2 ask for 10 copies in listItems.
    for (auto& it : items->children()) c.FillPool(c.listItems, *it, perItem);
    // One count serves all three effect pools, so 6 asks for 6 copies in each, 18 together.
    const int effects = count("countEffects", 6);
    c.FillPool(c.listParCoins, *find("EffectCoin"), effects);
    c.FillPool(c.listParEatCoins, *find("EffectEatCoin"), effects);
    c.FillPool(c.listParEatItems, *find("EffectEatItem"), effects);
    // This has to come last, since find searches roots and the move empties it. The objects
    // themselves stay at the same address, because only the vector of owning pointers moves.
    c.templates = std::make_shared<std::vector<std::unique_ptr<vel::GameObject>>>(std::move(roots));
}

}  // namespace

// Gives readers outside this file the same rules as Clip: null for a missing key, an error for an
// unknown sound.
vel::AudioClipPtr ReadSoundClip(const vel::FieldReader& r, const char* key) {
    return Clip(r, key);
}

// Ties each component name used in scene data to a reader that fills the fields, so it must run
// before any data naming these components is loaded. Where a reader passes the component's own
// field as the default, a missing key leaves that field as it was. Limits are checked while
// reading, so bad data fails at load with its key named instead of misbehaving during a run.
void RegisterTrackComponents() {
    vel::RegisterRenderComponents();
    vel::RegisterPhysicsSceneTypes();

    vel::ComponentTypes::Register<TerrainInformation>(
        "TerrainInformation", [](TerrainInformation& c, const FieldReader& r) {
            c.codeTerrain = r.String("codeTerrain", c.codeTerrain);
            // TerrainController keeps the codes still to replay in one string joined by ";". A
            // code such as "A;1" would come back from it as two codes, and an empty one could not
            // be told from a gap.
            if (c.codeTerrain.empty() || c.codeTerrain.find(';') != std::string::npos) {
                r.Fail("codeTerrain", "expected a code without \";\"");
            }
            c.lengthTerrain = r.Float("lengthTerrain", c.lengthTerrain);
            // Written as a negated comparison so that a NaN fails as well as zero and negative
            // lengths.
            if (!(c.lengthTerrain > 0.0f)) r.Fail("lengthTerrain", "the length must be above 0");
            c.listTerrainRan = r.Strings("listTerrainRan");
            c.percentRan = Percent(r, "percentRan", c.percentRan);
            c.supportMenu = r.Bool("supportMenu", c.supportMenu);
            r.Object("objectTwoSide", [&c](vel::GameObject* g) { c.objectTwoSide = g; });
            r.Object("containDisplays", [&c](vel::GameObject* g) { c.containDisplays = g; });
            r.Object("containInsteads", [&c](vel::GameObject* g) { c.containInsteads = g; });
            // Both coin holders are required even for a segment without coins, which then names
            // empty ones. GetStart skips a null holder without complaint, so a forgotten key would
            // otherwise show up only as missing coins.
            if (!r.Has("coinDisplays"))
                r.Fail("coinDisplays", "every segment needs a coinDisplays holder");
            if (!r.Has("coinInsteads"))
                r.Fail("coinInsteads", "every segment needs a coinInsteads holder");
            r.Object("coinDisplays", [&c](vel::GameObject* g) { c.coinDisplays = g; });
            r.Object("coinInsteads", [&c](vel::GameObject* g) { c.coinInsteads = g; });
            r.Objects("listObjectChilds",
                      [&c](std::vector<vel::GameObject*> l) { c.listObjectChilds = std::move(l); });
            c.handelPerTime = r.Int("handelPerTime", c.handelPerTime);
            // With 0 the loop in TerrainInformation::Update would never take a step: startReset
            // would stay set and a segment placed with handleSafe would never arm its displays.
            if (c.handelPerTime < 1) r.Fail("handelPerTime", "expected at least 1");
        });
    vel::ComponentTypes::Register<GameBarrierController>(
        "GameBarrierController", [](GameBarrierController& c, const FieldReader& r) {
            c.lengthBarrier = r.Float("lengthBarrier", c.lengthBarrier);
            c.percentShow = Percent(r, "percentShow", c.percentShow);
            c.speedMove = r.Float("speedMove", c.speedMove);
            r.Object("objectOther", [&c](vel::GameObject* g) { c.objectOther = g; });
            c.farMoreHide = r.Float("farMoreHide", c.farMoreHide);
            r.Object("listLights", [&c](vel::GameObject* g) { c.listLights = g; });
            c.percentPlay = Percent(r, "percentPlay", c.percentPlay);
            c.distancePlay = r.Float("distancePlay", c.distancePlay);
            c.audioHorn = Clip(r, "audioHorn");
        });
    vel::ComponentTypes::Register<BonusRoadDown>(
        "BonusRoadDown", [](BonusRoadDown& c, const FieldReader& r) {
            r.Object("parentTran", [&c](vel::GameObject* g) { c.parentTran = g; });
            c.timeFall = r.Vec2("timeFall", c.timeFall);
            // Equal ends are allowed and describe a fixed pause: [2, 2] passes, while [3, 1] and
            // [-1, 2] fail.
            if (c.timeFall.x < 0.0f || c.timeFall.y < c.timeFall.x)
                r.Fail("timeFall", "expected [shortest, longest] pause in seconds");
            c.timeDownStart = r.Float("timeDownStart", c.timeDownStart);
            c.timeDownEnd = r.Float("timeDownEnd", c.timeDownEnd);
            c.timeDownTrap = r.Float("timeDownTrap", c.timeDownTrap);
            c.speedDownStart = r.Float("speedDownStart", c.speedDownStart);
            c.speedDownEnd = r.Float("speedDownEnd", c.speedDownEnd);
            c.speedDownTrap = r.Float("speedDownTrap", c.speedDownTrap);
            c.percentPlay = Percent(r, "percentPlay", c.percentPlay);
        });
    vel::ComponentTypes::Register<HighItemsController>(
        "HighItemsController", [](HighItemsController& c, const FieldReader& r) {
            c.heighItems = r.Float("heighItems", c.heighItems);
            c.farMaxItems = r.Float("farMaxItems", c.farMaxItems);
            c.rangeChange = r.Vec2("rangeChange", c.rangeChange);
            // Unlike timeFall, the two ends must differ: [2, 3] passes and [2, 2] is refused.
            if (c.rangeChange.x < 2.0f || c.rangeChange.y <= c.rangeChange.x)
                r.Fail("rangeChange", "expected [fewest, most] coins per line, at least 2");
            c.percentItems = Percent(r, "percentItems", c.percentItems);
            c.distance = r.Float("distance", c.distance);
            if (!(c.distance > 0.0f)) r.Fail("distance", "the spacing must be above 0");
            c.audioParCoins = Clip(r, "audioParCoins");
            c.audioParEatCoins = Clip(r, "audioParEatCoins");
            c.audioParEatItems = Clip(r, "audioParEatItems");
            // The pools are optional here. Without the key no templates are loaded and the counts
            // are not read or checked.
            if (r.Has("pools")) ReadAirbornePools(c, r);
        });
    vel::ComponentTypes::Register<MagnetController>(
        "MagnetController", [](MagnetController& c, const FieldReader& r) {
            c.radiusMagnet = r.Float("radiusMagnet", c.radiusMagnet);
            c.speedMove = r.Float("speedMove", c.speedMove);
            c.radiusEnd = r.Float("radiusEnd", c.radiusEnd);
            // The negated form also refuses NaN, here and for the pull below.
            if (!(c.radiusMagnet > 0.0f)) r.Fail("radiusMagnet", "the radius must be above 0");
            if (!(c.speedMove > 0.0f)) r.Fail("speedMove", "the pull must be above 0");
            c.typeMagnet = ReadEnum(r, "typeMagnet", c.typeMagnet, kMagnetNames);
        });
    vel::ComponentTypes::Register<EffectCoin>(
        "EffectCoin", [](EffectCoin& c, const FieldReader& r) {
            r.Object("pulseTarget", [&c](vel::GameObject* g) { c.pulseTarget = g; });
        });
    vel::ComponentTypes::Register<EffectUpScore>(
        "EffectUpScore", [](EffectUpScore& c, const FieldReader& r) {
            c.timeEffect = r.Int("timeEffect", c.timeEffect);
            if (c.timeEffect < 2) r.Fail("timeEffect", "expected at least 2 steps");
            c.colorEffect = r.Color("colorEffect", c.colorEffect);
            c.addSizeFont = r.Int("addSizeFont", c.addSizeFont);
            r.Component("myText", c.myText);
        });
    vel::ComponentTypes::Register<ItemInformation>(
        "ItemInformation", [](ItemInformation& c, const FieldReader& r) {
            // Accepts either form, so "magnet" and 3 give the same kind.
            c.typeItem = ReadEnum(r, "typeItem", c.typeItem, kItemNames);
            c.percentShow = Percent(r, "percentShow", c.percentShow);
            r.Object("objectOther", [&c](vel::GameObject* g) { c.objectOther = g; });
            r.Object("pointFllow", [&c](vel::GameObject* g) { c.pointFllow = g; });
            r.Object("meshShow", [&c](vel::GameObject* g) { c.meshShow = g; });
            c.speedRotate = r.Float("speedRotate", c.speedRotate);
            c.heightItem = r.Bool("heightItem", c.heightItem);
            c.valueText = r.String("valueText", c.valueText);
            c.indexText = r.Int("indexText", c.indexText);
        });
    vel::ComponentTypes::Register<BarrierInformation>(
        "BarrierInformation", [](BarrierInformation& c, const FieldReader& r) {
            c.supportSkis = r.Bool("supportSkis", c.supportSkis);
            c.typeBarrier = ReadEnum(r, "typeBarrier", c.typeBarrier, kBarrierNames);
            c.typeFalling = ReadEnum(r, "typeFalling", c.typeFalling, kFallingNames);
            c.isWallLeft = r.Bool("isWallLeft", c.isWallLeft);
            c.isWallRight = r.Bool("isWallRight", c.isWallRight);
            c.neverDestroy = r.Bool("neverDestroy", c.neverDestroy);
            r.Object("parentBarrier", [&c](vel::GameObject* g) { c.parentBarrier = g; });
        });
    vel::ComponentTypes::Register<CreatePoolTerrains>(
        "CreatePoolTerrains", [](CreatePoolTerrains& c, const FieldReader& r) {
            // A component without a track is valid; it simply gets no content from this reader.
            if (!r.Has("track")) return;
            const std::string track = r.String("track");
            try {
                c.SetContent(TrackData::Load(vel::DataDir() / track));
            } catch (const vel::DataError& e) {
                // An error inside the track content is reported again under the "track" key, so
                // the message shows both which component named the file and what is wrong in it.
                // Errors other than DataError pass through unchanged.
                r.Fail("track", std::string("track content not usable:\n") + e.what());
            }
        });
    vel::ComponentTypes::Register<TerrainController>("TerrainController", [](TerrainController& c,
                                                                             const FieldReader& r) {
        // These two lists are replaced even when their keys are missing, which leaves them empty.
        c.listIndexScenesNormal = Ints(r, "listIndexScenesNormal");
        c.listIndexScenesBonus = Ints(r, "listIndexScenesBonus");
        // Either key alone marks both limits as authored. With only maxShowTerrainFront set to 6,
        // the back limit keeps the component's own 4 instead of coming from the track data.
        if (r.Has("maxShowTerrainFront") || r.Has("maxShowTerrainBack")) c.maxShowAuthored = true;
        c.maxShowTerrainFront = r.Int("maxShowTerrainFront", c.maxShowTerrainFront);
        c.maxShowTerrainBack = r.Int("maxShowTerrainBack", c.maxShowTerrainBack);
        // The default is checked along with an authored value, so both limits are at least 1 once
        // this reader is done.
        if (c.maxShowTerrainFront < 1) r.Fail("maxShowTerrainFront", "expected at least 1");
        if (c.maxShowTerrainBack < 1) r.Fail("maxShowTerrainBack", "expected at least 1");
        c.numEditSpeed = r.Float("numEditSpeed", c.numEditSpeed);
        c.pointBySpeed = r.Float("pointBySpeed", c.pointBySpeed);
        c.timeChangeSpeed = r.Float("timeChangeSpeed", c.timeChangeSpeed);
        if (!(c.timeChangeSpeed > 0.0f)) r.Fail("timeChangeSpeed", "expected a time above 0");
        c.stepSpeedMove = r.Float("stepSpeedMove", c.stepSpeedMove);
        c.destanShowMore = r.Float("destanShowMore", c.destanShowMore);
        c.distanEffect = r.Float("distanEffect", c.distanEffect);
        c.speedEffect = r.Float("speedEffect", c.speedEffect);
        // Strings is given no default, so this test is what keeps the built-in "HIGH SCORE" when
        // the data has no list. A list that is given replaces it whole and should follow the order
        // of the language table.
        if (r.Has("playHighScore")) c.playHighScore = r.Strings("playHighScore");
        r.Object("effectAvatar", [&c](vel::GameObject* g) { c.effectAvatar = g; });
        r.Object("containEffectAvatar", [&c](vel::GameObject* g) { c.containEffectAvatar = g; });
    });
}

}  // namespace vel
