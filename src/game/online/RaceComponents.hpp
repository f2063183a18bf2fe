// Scene-file readers for the race and rival components.
#pragma once

namespace vel {

// Registers "NetworkMagnager", "SendViewEnemyNew", "RunEffectViewEnemy",
// "MessageFindOpponent", "MessageNetwork", "MessageRoom", "ButtonRoom",
// "MessageResultOnline", "RivalDisplay" and "RaceDialogs" (plus "InputField" and
// "ScrollList" readers when nobody registered them yet). Safe to call more than once.
// Object fields take "@path" references; texts per language are lists of strings.
//   RaceDialogs: {"files": ["ui/race_find.json", ...], "sortingOrder": 40,
//                 "onlineButton": "ButtonOnline" (only if the menu does not wire it)}
void RegisterRaceComponents();

}  // namespace vel
