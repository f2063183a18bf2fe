// The cracked screen: full cracks at the High level of effects; at Medium and Low one
// short pulse of the screen's border that then leaves the picture clear.
#include "game/flow/CrackGlass.hpp"

#include "game/state/FlashGuard.hpp"
#include "game/state/StateFixture.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Json.hpp"

#include <gtest/gtest.h>

namespace vel {
namespace {

class CrackGlassTest : public test::StateTest {};

size_t Vertices(CrackGlass& crack) {
    vel::UiPlacement rect;
    rect.max = {480.0f, 800.0f};
    vel::UiMesh mesh;
    crack.Populate(mesh, rect, 1.0f);
    return mesh.vertexCount();
}

void Advance(CrackGlass& crack, float seconds) {
    vel::Time::clock().unscaledDeltaTime = 0.05f;
    for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) crack.Update();
}

TEST_F(CrackGlassTest, CracksAtHighAShortBorderPulseBelow) {
    for (const int level : {0, 1, 2}) {
        SCOPED_TRACE("level of effects " + std::to_string(level));
        Modules::reducedEffect = level;
        FlashGuard::Reset();
        vel::GameObject* g = vel::GameObject::Create("PanelCrackGlass");
        auto* crack = g->AddComponent<CrackGlass>();
        // Added to an active object: the panel shows now.
        Advance(*crack, 0.3f);
        if (level == 0) {
            EXPECT_FALSE(crack->borderOnly());
            EXPECT_GT(Vertices(*crack), 200u) << "the cracks";
            Advance(*crack, 2.0f);
            EXPECT_GT(Vertices(*crack), 200u) << "they stay until the panel hides";
            EXPECT_FALSE(FlashGuard::Dump().contains("crackPulse"));
        } else {
            EXPECT_TRUE(crack->borderOnly());
            EXPECT_NEAR(crack->strength(), 1.0f, 0.01f) << "the pulse peaks mid-way";
            EXPECT_EQ(Vertices(*crack), 24u) << "four edge bands, no cracks";
            Advance(*crack, 0.4f);
            EXPECT_EQ(crack->strength(), 0.0f);
            EXPECT_EQ(Vertices(*crack), 0u) << "one pulse, then a clear screen";
            EXPECT_EQ(FlashGuard::Dump()["crackPulse"]["toggles"], 1);
        }
        vel::DestroyImmediate(g);
    }
}

}  // namespace
}  // namespace vel
