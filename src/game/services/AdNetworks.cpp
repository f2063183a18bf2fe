// AdNetworks: made from the settings on first use.
#include "game/services/AdNetworks.hpp"

#include "platform/io/Json.hpp"
#include "platform/io/Settings.hpp"

#include <memory>

namespace vel {

namespace {

using vel::ads::AdKind;

// Owns the three ad networks in one function-local static and builds them together on first use.
// Every accessor goes through held(), so after a Reset the next call builds them again from the
// settings. References handed out earlier die with a Reset and must not be kept across it.
struct Held {
    std::unique_ptr<vel::ads::AdNetwork> primary, second, fallback;
};

Held& held() {
    static Held h;
    // Testing primary alone stands for all three, because they are created and reset together.
    if (!h.primary) {
        const auto& s = vel::Settings::Get();
        const std::string creatives = (vel::DataDir() / "ads" / "creatives.json").string();
        h.primary = vel::ads::MakeHouseNetwork("primary", s.serverBase, creatives);
        h.second = vel::ads::MakeHouseNetwork("second", s.secondAdsBase, creatives);
        h.fallback = vel::ads::MakeFallbackNetwork(creatives);
    }
    return h;
}

const char* ModeName(vel::ads::FillMode mode) {
    switch (mode) {
        case vel::ads::FillMode::real:
            return "real";
        case vel::ads::FillMode::fill:
            return "fill";
        case vel::ads::FillMode::nofill:
            return "nofill";
        case vel::ads::FillMode::primary:
            return "primary";
        case vel::ads::FillMode::second:
            return "second";
        case vel::ads::FillMode::fallback:
            return "fallback";
    }
    // Reached only by a value outside the listed modes.
    return "?";
}

}  // namespace

vel::ads::AdNetwork& AdNetworks::primary() {
    return *held().primary;
}
vel::ads::AdNetwork& AdNetworks::second() {
    return *held().second;
}
vel::ads::AdNetwork& AdNetworks::fallback() {
    return *held().fallback;
}

void AdNetworks::Poll() {
    Held& h = held();
    h.primary->Poll();
    h.second->Poll();
    h.fallback->Poll();
}

vel::Json AdNetworks::Dump() {
    vel::Json j;
    Held& h = held();
    for (auto* n : {h.primary.get(), h.second.get(), h.fallback.get()}) {
        vel::Json entry;
        for (AdKind kind : {AdKind::interstitial, AdKind::rewarded}) {
            entry[vel::ads::KindName(kind)] = {{"loaded", n->IsLoaded(kind)},
                                               {"shows", n->shows(kind)}};
        }
        // Entries are keyed by network name, so of two networks sharing a name only the later
        // would remain.
        j[n->name()] = entry;
    }
    j["mode"] = ModeName(vel::ads::GetFillMode());
    return j;
}

// Builds the networks first if none exist, then drops them; a listener set on one is not carried
// over.
void AdNetworks::Reset() {
    Held& h = held();
    h.primary.reset();
    h.second.reset();
    h.fallback.reset();
}

}  // namespace vel
