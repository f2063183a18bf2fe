// Draws a mesh with a material at its object's transform.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Mesh.hpp"
#include "platform/render/detail/Registry.hpp"

#include <vector>

namespace vel {

class GameObject;

class MeshRenderer : public Behaviour<MeshRenderer> {
public:
    MeshRenderer() = default;
    MeshRenderer(MeshPtr m, MaterialPtr mat) : mesh(std::move(m)), material(std::move(mat)) {}
    ~MeshRenderer() override;

    MeshPtr mesh;
    MaterialPtr material;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<MeshRenderer*>& All();

private:
    template <class> friend class detail::Registry;
    detail::RegistrySlot registrySlot_;
};

// Enables or disables every MeshRenderer on `root` and its descendants (inactive ones too).
void SetAllRenderers(GameObject& root, bool enabled);

}  // namespace vel
