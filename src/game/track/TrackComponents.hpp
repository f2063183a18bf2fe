// Scene-file readers for the track's components.
#pragma once

namespace vd {

// Registers "TerrainInformation", "GameBarrierController", "ItemInformation",
// "BarrierInformation", "BonusRoadDown", "HighItemsController", "MagnetController",
// "EffectCoin", "EffectUpScore", "CreatePoolTerrains" and "TerrainController", plus the
// engine's render and physics readers the segments use. Safe to call more than once.
// Sound fields ("audioHorn", "audioParEatCoins", ...) name clips of data/audio/sounds.json.
//   HighItemsController: {"pools": "track/airborne.json", "countCoins": 40,
//                         "countItems": 1, "countEffects": 6} plus its tunables
//   CreatePoolTerrains: {"track": "track/scenes.json"} (under data/; loaded and checked
//                       when the scene is read)
//   TerrainController: the tunables by field name, "listIndexScenesNormal" /
//                      "listIndexScenesBonus" (default: the track data's), "effectAvatar",
//                      "containEffectAvatar", "playHighScore" (one text per language)
void RegisterTrackComponents();

}  // namespace vd
