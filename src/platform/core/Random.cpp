// xoshiro256** seeded by splitmix64: the same draws on every platform.
#include "platform/core/Random.hpp"

namespace vel {
namespace {

// Expands one 64-bit seed into four state words and derives integer and float draws from them.
// Every result comes from RandomStream::Next, so the kind and number of earlier calls decide what
// a later one returns. The static Random functions forward to one stream with a fixed default
// seed, so a run repeats its draws unless it is reseeded.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

RandomStream& Shared() {
    static RandomStream st(0x5EED);
    return st;
}

}  // namespace

void RandomStream::Seed(uint64_t seed) {
    // SplitMix advances its argument, so the four words come from different inputs and cannot all
    // be zero, a state the generator would never leave.
    for (auto& v : s_) v = SplitMix(seed);
}

uint64_t RandomStream::Next() {
    auto& s = s_;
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

int RandomStream::Range(int a, int b) {
    if (b <= a) return a;
    // Widened before subtracting, because b - a can exceed the range of int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Rejection keeps the draw exactly uniform.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    // limit is a multiple of span. For span 10 it ends in 610 where UINT64_MAX ends in 615, and
    // the few draws from there up are retried.
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float RandomStream::value() {
    // 24 random bits over [0, 2^24], both ends reachable.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float RandomStream::Range(float a, float b) { return a + (b - a) * value(); }

void Random::Seed(uint64_t seed) { Shared().Seed(seed); }
uint64_t Random::Next() { return Shared().Next(); }
int Random::Range(int a, int b) { return Shared().Range(a, b); }
float Random::value() { return Shared().value(); }
float Random::Range(float a, float b) { return Shared().Range(a, b); }

}  // namespace vel
