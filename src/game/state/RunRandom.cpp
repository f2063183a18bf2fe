// The run's two generators.
#include "game/state/RunRandom.hpp"

namespace vel {
namespace {

struct Streams {
    uint64_t seed = 0;
    vel::RandomStream track{0x7EAC};
    vel::RandomStream play{0x91A7};
};

Streams& S() {
    static Streams s;
    return s;
}

}  // namespace

void RunRandom::Seed(uint64_t runSeed) {
    auto& s = S();
    s.seed = runSeed;
    // Different constants keep the two streams apart even though they share a seed.
    s.track.Seed(runSeed ^ 0x7472'6163'6B00'0001ull);
    s.play.Seed(runSeed ^ 0x706C'6179'0000'0002ull);
}

uint64_t RunRandom::seed() {
    return S().seed;
}
vel::RandomStream& RunRandom::Track() {
    return S().track;
}
vel::RandomStream& RunRandom::Play() {
    return S().play;
}

}  // namespace vel
