// Scene-file readers for the track's components.
#pragma once

#include "platform/audio/AudioClip.hpp"

namespace vel {

class FieldReader;

// The clip a sound field names in data/audio/sounds.json (null when the field is
// absent); an unknown name fails the read with the file and path.
[[nodiscard]] vel::AudioClipPtr ReadSoundClip(const vel::FieldReader& r, const char* key);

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

}  // namespace vel
