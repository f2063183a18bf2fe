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
#include "platform/core/ComponentFields.hpp"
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
    if (!r.Has(key)) return def;
    const vel::Json& v = r.json()[key];
    if (v.is_number_integer()) {
        const int n = v.get<int>();
        if (n < 0 || n >= static_cast<int>(N))
            r.Fail(key, "expected 0 to " + std::to_string(N - 1));
        return static_cast<E>(n);
    }
    if (v.is_string()) {
        for (size_t i = 0; i < N; ++i) {
            if (v.get<std::string>() == names[i]) return static_cast<E>(i);
        }
    }
    std::string list;
    for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    r.Fail(key, "expected one of " + list);
}

int Percent(const FieldReader& r, const char* key, int def) {
    const int v = r.Int(key, def);
    if (v < 0 || v > 100) r.Fail(key, "expected a percent, 0 to 100");
    return v;
}

std::vector<int> Ints(const FieldReader& r, const char* key) {
    std::vector<int> out;
    if (!r.Has(key)) return out;
    const vel::Json& v = r.json()[key];
    if (!v.is_array()) r.Fail(key, "expected a list of whole numbers");
    for (const auto& e : v) {
        if (!e.is_number_integer()) r.Fail(key, "expected a list of whole numbers");
        out.push_back(e.get<int>());
    }
    return out;
}

// The game's sound recipes, made once for every track piece that names a clip.
const vel::SoundBank* Sounds(std::string* error) {
    static std::unique_ptr<vel::SoundBank> bank;
    static std::string failure;
    if (!bank && failure.empty()) {
        auto b = std::make_unique<vel::SoundBank>();
        if (b->LoadFile(vel::DataDir() / "audio/sounds.json"))
            bank = std::move(b);
        else
            failure = b->lastError();
    }
    if (error) *error = failure;
    return bank.get();
}

// A clip by its name in data/audio/sounds.json; an unknown name is an error in the data.
vel::AudioClipPtr Clip(const FieldReader& r, const char* key) {
    if (!r.Has(key)) return nullptr;
    const std::string name = r.String(key);
    std::string error;
    const vel::SoundBank* bank = Sounds(&error);
    if (!bank) r.Fail(key, "sounds not readable: " + error);
    if (!bank->Has(name)) r.Fail(key, "no sound \"" + name + "\" in audio/sounds.json");
    return bank->Get(name);
}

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
    const std::string file = r.String("pools");
    std::vector<std::unique_ptr<vel::GameObject>> roots;
    try {
        roots = vel::SceneReader::LoadTemplates(vel::DataDir() / file);
    } catch (const vel::DataError& e) {
        r.Fail("pools", std::string("airborne pools not usable:\n") + e.what());
    }
    auto find = [&](const char* name) -> vel::GameObject* {
        for (auto& g : roots) {
            if (g->name() == name) return g.get();
        }
        r.Fail("pools", file + ": no object named \"" + name + "\"");
    };
    auto count = [&](const char* key, int def) {
        const int n = r.Int(key, def);
        if (n < 0 || n > 500) r.Fail(key, "expected 0 to 500 copies");
        return n;
    };
    vel::GameObject* coin = find("Coin");
    const auto* coinInfo = coin->GetComponent<ItemInformation>();
    if (!coinInfo || coinInfo->typeItem != TypeItems::coin || !coinInfo->heightItem)
        r.Fail("pools", file + ": \"Coin\" needs an ItemInformation of kind coin with heightItem");
    vel::GameObject* items = find("Items");
    for (auto& it : items->children()) {
        const auto* info = it->GetComponent<ItemInformation>();
        if (!info || !info->heightItem)
            r.Fail("pools", file + ": \"Items/" + it->name() +
                                "\" needs an ItemInformation with heightItem");
    }
    c.FillPool(c.listCoins, *coin, count("countCoins", 40));
    const int perItem = count("countItems", 1);
    for (auto& it : items->children()) c.FillPool(c.listItems, *it, perItem);
    const int effects = count("countEffects", 6);
    c.FillPool(c.listParCoins, *find("EffectCoin"), effects);
    c.FillPool(c.listParEatCoins, *find("EffectEatCoin"), effects);
    c.FillPool(c.listParEatItems, *find("EffectEatItem"), effects);
    c.templates = std::make_shared<std::vector<std::unique_ptr<vel::GameObject>>>(std::move(roots));
}

// Field entries of the track's own kinds of value.
template <class T>
vel::Field<T> PercentField(const char* key, int T::*member) {
    return vel::Custom<T>(
        key, [key, member](T& c, const FieldReader& r) { c.*member = Percent(r, key, c.*member); });
}

template <class T, class E, size_t N>
vel::Field<T> EnumField(const char* key, E T::*member, const std::array<const char*, N>& names) {
    return vel::Custom<T>(key, [key, member, &names](T& c, const FieldReader& r) {
        c.*member = ReadEnum(r, key, c.*member, names);
    });
}

template <class T>
vel::Field<T> ClipField(const char* key, vel::AudioClipPtr T::*member) {
    return vel::Custom<T>(key,
                          [key, member](T& c, const FieldReader& r) { c.*member = Clip(r, key); });
}

}  // namespace

vel::AudioClipPtr ReadSoundClip(const vel::FieldReader& r, const char* key) {
    return Clip(r, key);
}

void RegisterTrackComponents() {
    vel::RegisterRenderComponents();
    vel::RegisterPhysicsSceneTypes();

    vel::ComponentTypes::Register<TerrainInformation>(
        "TerrainInformation",
        vel::Fields<TerrainInformation>(
            &TerrainInformation::codeTerrain, "codeTerrain", &TerrainInformation::lengthTerrain,
            "lengthTerrain",
            vel::Custom<TerrainInformation>("listTerrainRan",
                                            [](TerrainInformation& c, const FieldReader& r) {
                                                c.listTerrainRan = r.Strings("listTerrainRan");
                                            }),
            PercentField("percentRan", &TerrainInformation::percentRan),
            &TerrainInformation::supportMenu, "supportMenu", &TerrainInformation::objectTwoSide,
            "objectTwoSide", &TerrainInformation::containDisplays, "containDisplays",
            &TerrainInformation::containInsteads, "containInsteads",
            &TerrainInformation::coinDisplays, "coinDisplays", &TerrainInformation::coinInsteads,
            "coinInsteads", &TerrainInformation::listObjectChilds, "listObjectChilds",
            &TerrainInformation::handelPerTime, "handelPerTime")
            .Then([](TerrainInformation& c, const FieldReader& r) {
                if (c.codeTerrain.empty() || c.codeTerrain.find(';') != std::string::npos) {
                    r.Fail("codeTerrain", "expected a code without \";\"");
                }
                if (!(c.lengthTerrain > 0.0f))
                    r.Fail("lengthTerrain", "the length must be above 0");
                if (!r.Has("coinDisplays"))
                    r.Fail("coinDisplays", "every segment needs a coinDisplays holder");
                if (!r.Has("coinInsteads"))
                    r.Fail("coinInsteads", "every segment needs a coinInsteads holder");
                if (c.handelPerTime < 1) r.Fail("handelPerTime", "expected at least 1");
            }));
    vel::ComponentTypes::Register<GameBarrierController>(
        "GameBarrierController",
        vel::Fields<GameBarrierController>(
            &GameBarrierController::lengthBarrier, "lengthBarrier",
            PercentField("percentShow", &GameBarrierController::percentShow),
            &GameBarrierController::speedMove, "speedMove", &GameBarrierController::objectOther,
            "objectOther", &GameBarrierController::farMoreHide, "farMoreHide",
            &GameBarrierController::listLights, "listLights",
            PercentField("percentPlay", &GameBarrierController::percentPlay),
            &GameBarrierController::distancePlay, "distancePlay",
            ClipField("audioHorn", &GameBarrierController::audioHorn)));
    vel::ComponentTypes::Register<BonusRoadDown>(
        "BonusRoadDown",
        vel::Fields<BonusRoadDown>(
            &BonusRoadDown::parentTran, "parentTran", &BonusRoadDown::timeFall, "timeFall",
            &BonusRoadDown::timeDownStart, "timeDownStart", &BonusRoadDown::timeDownEnd,
            "timeDownEnd", &BonusRoadDown::timeDownTrap, "timeDownTrap",
            &BonusRoadDown::speedDownStart, "speedDownStart", &BonusRoadDown::speedDownEnd,
            "speedDownEnd", &BonusRoadDown::speedDownTrap, "speedDownTrap",
            PercentField("percentPlay", &BonusRoadDown::percentPlay))
            .Then([](BonusRoadDown& c, const FieldReader& r) {
                if (c.timeFall.x < 0.0f || c.timeFall.y < c.timeFall.x)
                    r.Fail("timeFall", "expected [shortest, longest] pause in seconds");
            }));
    vel::ComponentTypes::Register<HighItemsController>(
        "HighItemsController",
        vel::Fields<HighItemsController>(
            &HighItemsController::heighItems, "heighItems", &HighItemsController::farMaxItems,
            "farMaxItems", &HighItemsController::rangeChange, "rangeChange",
            PercentField("percentItems", &HighItemsController::percentItems),
            &HighItemsController::distance, "distance",
            ClipField("audioParCoins", &HighItemsController::audioParCoins),
            ClipField("audioParEatCoins", &HighItemsController::audioParEatCoins),
            ClipField("audioParEatItems", &HighItemsController::audioParEatItems))
            .Then([](HighItemsController& c, const FieldReader& r) {
                if (c.rangeChange.x < 2.0f || c.rangeChange.y <= c.rangeChange.x)
                    r.Fail("rangeChange", "expected [fewest, most] coins per line, at least 2");
                if (!(c.distance > 0.0f)) r.Fail("distance", "the spacing must be above 0");
                if (r.Has("pools")) ReadAirbornePools(c, r);
            }));
    vel::ComponentTypes::Register<MagnetController>(
        "MagnetController",
        vel::Fields<MagnetController>(
            &MagnetController::radiusMagnet, "radiusMagnet", &MagnetController::speedMove,
            "speedMove", &MagnetController::radiusEnd, "radiusEnd",
            EnumField("typeMagnet", &MagnetController::typeMagnet, kMagnetNames))
            .Then([](MagnetController& c, const FieldReader& r) {
                if (!(c.radiusMagnet > 0.0f)) r.Fail("radiusMagnet", "the radius must be above 0");
                if (!(c.speedMove > 0.0f)) r.Fail("speedMove", "the pull must be above 0");
            }));
    vel::ComponentTypes::Register<EffectCoin>(
        "EffectCoin", vel::Fields<EffectCoin>(&EffectCoin::pulseTarget, "pulseTarget"));
    vel::ComponentTypes::Register<EffectUpScore>(
        "EffectUpScore", vel::Fields<EffectUpScore>(&EffectUpScore::timeEffect, "timeEffect",
                                                    &EffectUpScore::colorEffect, "colorEffect",
                                                    &EffectUpScore::addSizeFont, "addSizeFont",
                                                    &EffectUpScore::myText, "myText")
                             .Then([](EffectUpScore& c, const vel::FieldReader& r) {
                                 if (c.timeEffect < 2)
                                     r.Fail("timeEffect", "expected at least 2 steps");
                             }));
    vel::ComponentTypes::Register<ItemInformation>(
        "ItemInformation",
        vel::Fields<ItemInformation>(
            EnumField("typeItem", &ItemInformation::typeItem, kItemNames),
            PercentField("percentShow", &ItemInformation::percentShow),
            &ItemInformation::objectOther, "objectOther", &ItemInformation::pointFllow,
            "pointFllow", &ItemInformation::meshShow, "meshShow", &ItemInformation::speedRotate,
            "speedRotate", &ItemInformation::heightItem, "heightItem", &ItemInformation::valueText,
            "valueText", &ItemInformation::indexText, "indexText"));
    vel::ComponentTypes::Register<BarrierInformation>(
        "BarrierInformation",
        vel::Fields<BarrierInformation>(
            &BarrierInformation::supportSkis, "supportSkis",
            EnumField("typeBarrier", &BarrierInformation::typeBarrier, kBarrierNames),
            EnumField("typeFalling", &BarrierInformation::typeFalling, kFallingNames),
            &BarrierInformation::isWallLeft, "isWallLeft", &BarrierInformation::isWallRight,
            "isWallRight", &BarrierInformation::neverDestroy, "neverDestroy",
            &BarrierInformation::parentBarrier, "parentBarrier"));
    vel::ComponentTypes::Register<CreatePoolTerrains>(
        "CreatePoolTerrains",
        vel::Fields<CreatePoolTerrains>(vel::Custom<CreatePoolTerrains>(
            "track", [](CreatePoolTerrains& c, const FieldReader& r) {
                if (!r.Has("track")) return;
                const std::string track = r.String("track");
                try {
                    c.SetContent(TrackData::Load(vel::DataDir() / track));
                } catch (const vel::DataError& e) {
                    r.Fail("track", std::string("track content not usable:\n") + e.what());
                }
            })));
    const auto ints = [](std::vector<int> TerrainController::*member, const char* key) {
        return vel::Custom<TerrainController>(
            key, [member, key](TerrainController& c, const FieldReader& r) {
                c.*member = Ints(r, key);
            });
    };
    vel::ComponentTypes::Register<TerrainController>(
        "TerrainController",
        vel::Fields<TerrainController>(
            ints(&TerrainController::listIndexScenesNormal, "listIndexScenesNormal"),
            ints(&TerrainController::listIndexScenesBonus, "listIndexScenesBonus"),
            &TerrainController::maxShowTerrainFront, "maxShowTerrainFront",
            &TerrainController::maxShowTerrainBack, "maxShowTerrainBack",
            &TerrainController::numEditSpeed, "numEditSpeed", &TerrainController::pointBySpeed,
            "pointBySpeed", &TerrainController::timeChangeSpeed, "timeChangeSpeed",
            &TerrainController::stepSpeedMove, "stepSpeedMove", &TerrainController::destanShowMore,
            "destanShowMore", &TerrainController::distanEffect, "distanEffect",
            &TerrainController::speedEffect, "speedEffect", &TerrainController::playHighScore,
            "playHighScore", &TerrainController::effectAvatar, "effectAvatar",
            &TerrainController::containEffectAvatar, "containEffectAvatar")
            .Then([](TerrainController& c, const FieldReader& r) {
                if (r.Has("maxShowTerrainFront") || r.Has("maxShowTerrainBack"))
                    c.maxShowAuthored = true;
                if (c.maxShowTerrainFront < 1) r.Fail("maxShowTerrainFront", "expected at least 1");
                if (c.maxShowTerrainBack < 1) r.Fail("maxShowTerrainBack", "expected at least 1");
                if (!(c.timeChangeSpeed > 0.0f))
                    r.Fail("timeChangeSpeed", "expected a time above 0");
            }));
}

}  // namespace vel
