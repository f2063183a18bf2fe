// The banner gradient: vertex colours from their place between the mesh's edges.
#include "game/flow/Gradient.hpp"

#include "game/state/StateFixture.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/render/UiRenderer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vel {
namespace {

std::vector<vel::UiVertex> Quad() {
    // Bottom-left, bottom-right, top-left, top-right of a 100 × 40 text.
    return {{{0, 0}, {0, 0}, {9, 9, 9, 9}},
            {{100, 0}, {1, 0}, {9, 9, 9, 9}},
            {{0, 40}, {0, 1}, {9, 9, 9, 9}},
            {{100, 40}, {1, 1}, {9, 9, 9, 9}}};
}

class GradientTest : public test::StateTest {};

TEST_F(GradientTest, BlendsFromEndColorAtTheLowEdgeToStartColorAtTheHighEdge) {
    struct Case {
        Gradient::Type type;
        float offset;
        int expectEndAt[4];  // 1 where the vertex shows EndColor, 0 StartColor, 2 a blend
    };
    const Case cases[] = {
        {Gradient::Type::Vertical, 0.0f, {1, 1, 0, 0}},
        {Gradient::Type::Horizontal, 0.0f, {1, 0, 1, 0}},
        // An offset of one pushes the whole text to the end colour (t is clamped).
        {Gradient::Type::Vertical, 1.0f, {1, 1, 1, 1}},
        {Gradient::Type::Vertical, 0.5f, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        vel::GameObject* g = vel::GameObject::Create("Banner");
        auto* fx = g->AddComponent<Gradient>();
        fx->GradientType = c.type;
        fx->Offset = c.offset;
        fx->StartColor = {255, 255, 255, 255};
        fx->EndColor = {255, 150, 0, 255};
        std::vector<vel::UiVertex> v = Quad();
        fx->ModifyMesh(v, vel::UiPlacement{});
        for (int i = 0; i < 4; ++i) {
            const glm::u8vec4 expect = c.expectEndAt[i] == 1   ? fx->EndColor
                                       : c.expectEndAt[i] == 0 ? fx->StartColor
                                                               : glm::u8vec4(255, 203, 128, 255);
            EXPECT_EQ(v[i].color, expect) << "vertex " << i << " offset " << c.offset;
        }
        vel::DestroyImmediate(g);
    }
}

}  // namespace
}  // namespace vel
