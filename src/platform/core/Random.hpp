// The seedable random generators of the game: one shared generator for every draw that
// does not belong to a stream of its own, and streams a subsystem owns.
#pragma once

#include <cstdint>

namespace vel {

// One generator with its own state (xoshiro256** seeded by splitmix64): the same draws
// on every platform and build.
class RandomStream {
public:
    explicit RandomStream(uint64_t seed = 0x5EED) { Seed(seed); }
    void Seed(uint64_t seed);
    // Integer uniform in [a, b); returns a when b <= a.
    [[nodiscard]] int Range(int a, int b);
    // Float uniform in [a, b].
    [[nodiscard]] float Range(float a, float b);
    // Float uniform in [0, 1].
    [[nodiscard]] float value();
    // The next raw 64-bit draw.
    [[nodiscard]] uint64_t Next();

private:
    uint64_t s_[4];
};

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
