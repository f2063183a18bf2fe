// Mesh bounds and release of GPU buffers.
#include "platform/render/Mesh.hpp"

#include "platform/render/detail/GlContext.hpp"

#include <epoxy/gl.h>

namespace vel {

// Frees a mesh's GPU objects at destruction and refreshes its bounds after edits. The destructor
// deletes GL names only if a vertex array exists and HandleValid accepts the stored generation;
// MarkChanged makes no GL calls.
Mesh::~Mesh() {
    if (gpu_.vao != 0 && detail::HandleValid(gpu_.generation)) {
        glDeleteVertexArrays(1, &gpu_.vao);
        glDeleteBuffers(1, &gpu_.vbo);
        glDeleteBuffers(1, &gpu_.ibo);
    }
}

void Mesh::MarkChanged() {
    gpu_.stale = true;
    if (vertices.empty()) {
        min_ = max_ = glm::vec3(0.0f);
        radius_ = 0.0f;
        return;
    }
    min_ = max_ = vertices[0].position;
    for (const MeshVertex& v : vertices) {
        min_ = glm::min(min_, v.position);
        max_ = glm::max(max_, v.position);
    }
    glm::vec3 c = boundsCenter();
    float r2 = 0.0f;
    // Squared distances are compared, so one square root at the end is enough.
    for (const MeshVertex& v : vertices) {
        glm::vec3 d = v.position - c;
        r2 = std::max(r2, glm::dot(d, d));
    }
    radius_ = std::sqrt(r2);
}

}  // namespace vel
