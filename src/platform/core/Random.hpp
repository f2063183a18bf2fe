// The one seedable random generator for every game draw.
#pragma once

#include <cstdint>

namespace vel {

class Random {
public:
    static void Seed(uint64_t seed);
    // Integer uniform in [a, b); returns a when b <= a.
    [[nodiscard]] static int Range(int a, int b);
    // Float uniform in [a, b].
    [[nodiscard]] static float Range(float a, float b);
    // Float uniform in [0, 1].
    [[nodiscard]] static float value();
    // The next raw 64-bit draw.
    [[nodiscard]] static uint64_t Next();
};

}  // namespace vel
