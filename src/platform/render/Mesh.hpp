// Triangle meshes: vertex and index data on the CPU, uploaded to the GPU when drawn.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

class Mesh {
public:
    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();

    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    // Call after editing vertices or indices: recomputes bounds, re-uploads when drawn.
    void MarkChanged();
    [[nodiscard]] size_t triangleCount() const { return indices.size() / 3; }
    [[nodiscard]] const glm::vec3& boundsMin() const { return min_; }
    [[nodiscard]] const glm::vec3& boundsMax() const { return max_; }
    [[nodiscard]] glm::vec3 boundsCenter() const { return (min_ + max_) * 0.5f; }
    // Radius of the sphere around boundsCenter() that holds every vertex.
    [[nodiscard]] float boundsRadius() const { return radius_; }

    // Renderer side.
    struct Gpu {
        unsigned vao = 0, vbo = 0, ibo = 0;
        uint64_t generation = 0;
        bool stale = true;
    };
    Gpu& gpu() const { return gpu_; }

private:
    glm::vec3 min_{0.0f}, max_{0.0f};
    float radius_ = 0.0f;
    mutable Gpu gpu_;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace vel
