// The generators of one run: the track stream and the run's own draws (power-up times,
// bonus boxes, the hero's clip picks), both seeded from the run's seed when the track of
// the next run is laid. What the player does, and any effect drawing from the shared
// generator, never changes what the track brings next.
#pragma once

#include "platform/core/Random.hpp"

#include <cstdint>

namespace vel {

class RunRandom {
  public:
    // Seeds both streams from `runSeed` (each from its own mix of it).
    static void Seed(uint64_t runSeed);
    [[nodiscard]] static uint64_t seed();
    // Segment picks, their variants and what they carry.
    [[nodiscard]] static vel::RandomStream& Track();
    // Draws of the run that decide play but are not the track.
    [[nodiscard]] static vel::RandomStream& Play();
};

}  // namespace vel
