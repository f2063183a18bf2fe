// Named layers shared by rendering and physics, and layer masks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vel {

class Layers {
public:
    static constexpr int kDefault = 0;
    static constexpr int kCount = 32;
    // Layer index of a name, or -1 when the name is unknown.
    [[nodiscard]] static int NameToLayer(const std::string& name);
    [[nodiscard]] static std::string LayerToName(int layer);
    // Bit mask of the named layers; unknown names add nothing.
    [[nodiscard]] static uint32_t GetMask(std::initializer_list<const char*> names);
    // Adds a name to the first free slot (data may define more layers); returns its index.
    static int Define(const std::string& name);
};

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

}  // namespace vel
