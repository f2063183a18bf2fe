// The game's layer table.
#include "platform/core/Layers.hpp"

#include <array>

namespace vel {
namespace {

// Holds one table of 32 layer names for the whole program, built on first use, where the index is
// the layer number and an empty string marks a free slot. Lookups compare names exactly, case
// included, and masks set one bit for each index found. Define writes into the same table, so a
// name it adds is known to later lookups and masks.
std::array<std::string, Layers::kCount>& Names() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        n[8] = "QZR-Hero";
        n[9] = "QZR-Terrain";
        n[10] = "QZR-Barrier";
        n[11] = "QZR-Night";
        n[12] = "QZR-Item";
        n[13] = "QZR-Enemy";
        n[14] = "QZR-LiveView";
        return n;
    }();
    return names;
}

}  // namespace

int Layers::NameToLayer(const std::string& name) {
    const auto& n = Names();
    for (int i = 0; i < kCount; ++i) {
        if (n[static_cast<size_t>(i)] == name) return i;
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Names()[static_cast<size_t>(layer)];
}

uint32_t Layers::GetMask(std::initializer_list<const char*> names) {
    uint32_t mask = 0;
    for (const char* name : names) {
        int l = NameToLayer(name);
        // An unknown name gives -1, which must not reach the shift. "Water" and "UI" give 1 << 4 |
        // 1 << 5 = 48.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

int Layers::Define(const std::string& name) {
    int existing = NameToLayer(name);
    if (existing >= 0) return existing;
    auto& n = Names();
    // Slots below 16 are not handed out, even unnamed ones such as 3, so new names get 16 to 31,
    // and -1 once those are taken.
    for (int i = 16; i < kCount; ++i) {
        if (n[static_cast<size_t>(i)].empty()) {
            n[static_cast<size_t>(i)] = name;
            return i;
        }
    }
    return -1;
}

}  // namespace vel
