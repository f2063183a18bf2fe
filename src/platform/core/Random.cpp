// xoshiro256** seeded by splitmix64: the same draws on every platform.
#include "platform/core/Random.hpp"

namespace vel {
namespace {

struct State {
    uint64_t s[4];
};

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

State Make(uint64_t seed) {
    State st;
    for (auto& v : st.s) v = SplitMix(seed);
    return st;
}

State& S() {
    static State st = Make(0x5EED);
    return st;
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

void Random::Seed(uint64_t seed) { S() = Make(seed); }

uint64_t Random::Next() {
    auto& s = S().s;
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection keeps the draw exactly uniform.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float Random::value() {
    // 24 random bits over [0, 2^24], both ends reachable.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float a, float b) { return a + (b - a) * value(); }

}  // namespace vel
