// DailyTokenPlacer: the goal tokens of the day's mission and word on the track. Each
// placed segment carries one token at the head of one of its ground coin rows, while a
// mission or a challenge is active (both active: segments take turns).
#pragma once

namespace vel {

class TerrainInformation;

class DailyTokenPlacer {
  public:
    DailyTokenPlacer() = delete;

    // Hooks the placer into segment placement (once per process).
    static void Install();
    // Places (or hides) the segment's token; the segment has just armed its displays.
    static void Place(TerrainInformation& segment);
    // Back to the first turn (tests and a fresh game state).
    static void Reset();
};

}  // namespace vel
