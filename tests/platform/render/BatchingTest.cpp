// Many objects of one mesh and material cost one draw call; different ones add calls.
#include "OffscreenWindow.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/BlobShadow.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshFactory.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/UiRenderer.hpp"

namespace vel::test {
namespace {

class BatchingTest : public RenderTest {
protected:
    // Looks along +z from behind and above, pitched down so that the area around the origin is
    // near the centre of the view. Tests place what should be visible there.
    void SetUpCamera() {
        GameObject* cam = GameObject::Create("Camera");
        cam->transform().setPosition({0, 10, -30});
        cam->transform().setEulerAngles({15, 0, 0});
        cam->AddComponent<Camera>();
        GameObject::Create("Sun")->AddComponent<Light>();
    }
};

TEST_F(BatchingTest, ThreeHundredSameMeshObjectsAreOneDraw) {
    SetUpCamera();
    auto mesh = MeshFactory::Box();
    auto mat = MakeMaterial({0.8f, 0.3f, 0.2f, 1});
    for (int i = 0; i < 300; ++i) {
        GameObject* o = GameObject::Create("Crate");
        // A grid of 20 columns and 15 rows. i / 20 must stay an integer division to give the row:
        // i = 45 is column 5, row 2, so x = -5 and z = 4.
        o->transform().setPosition({float(i % 20) - 10.0f, 0, float(i / 20) * 2.0f});
        o->AddComponent<MeshRenderer>(mesh, mat);
    }
    renderer_->RenderFrame();
    EXPECT_EQ(renderer_->stats().instances, 300);
    EXPECT_EQ(renderer_->stats().drawCalls, 1);

    // A second material and a disabled subtree: one more call, fewer instances.
    auto blue = MakeMaterial({0.2f, 0.3f, 0.9f, 1});
    GameObject* group = GameObject::Create("Group");
    for (int i = 0; i < 10; ++i) {
        // The blue boxes share the crates' mesh, so only the material can split the batch. Their
        // parent lets one call on the group switch off all ten.
        GameObject::Create("Blue", &group->transform())->AddComponent<MeshRenderer>(mesh, blue);
    }
    renderer_->RenderFrame();
    EXPECT_EQ(renderer_->stats().drawCalls, 2);
    EXPECT_EQ(renderer_->stats().instances, 310);
    SetAllRenderers(*group, false);
    renderer_->RenderFrame();
    EXPECT_EQ(renderer_->stats().drawCalls, 1);
    EXPECT_EQ(renderer_->stats().instances, 300);
}

TEST_F(BatchingTest, ObjectsBehindTheCameraAreCulled) {
    SetUpCamera();
    auto mesh = MeshFactory::Sphere(0.5f);
    auto mat = MakeMaterial({1, 1, 1, 1});
    GameObject::Create("Ahead")->AddComponent<MeshRenderer>(mesh, mat);
    GameObject* behind = GameObject::Create("Behind");
    // 30 units behind the camera, which stands at z = -30. Mesh and material match the visible
    // sphere, so only culling can bring the instance count to 1.
    behind->transform().setPosition({0, 10, -60});
    behind->AddComponent<MeshRenderer>(mesh, mat);
    renderer_->RenderFrame();
    EXPECT_EQ(renderer_->stats().instances, 1);
}

TEST_F(BatchingTest, ShadowsBatchAndUiMergesSameTextureRuns) {
    SetUpCamera();
    for (int i = 0; i < 20; ++i) {
        GameObject* o = GameObject::Create("Coin");
        o->transform().setPosition({float(i) - 10.0f, 1.0f, 5.0f});
        o->AddComponent<BlobShadow>();
    }
    // 4 x 4 texels of 4 bytes make the 64 bytes; all are 255, so the texture leaves the vertex
    // colour white.
    auto glyphs = Texture::Create(4, 4, std::vector<uint8_t>(64, 255));
    UiVertex tri[3] = {{{10, 10}, {0, 0}, {255, 255, 255, 255}},
                       {{100, 10}, {1, 0}, {255, 255, 255, 255}},
                       {{10, 100}, {0, 1}, {255, 255, 255, 255}}};
    UiRenderer::Submit(tri, 3, glyphs.get(), true);
    UiRenderer::Submit(tri, 3, glyphs.get(), true);  // merges with the one before
    // A different texture ends the run, so three submissions become two UI draws. Submission order
    // matters, as only neighbours merge.
    UiRenderer::Submit(tri, 3, nullptr);
    // Submitting only queues: 3 x 3 vertices wait until RenderFrame draws them and empties the
    // queue.
    EXPECT_EQ(UiRenderer::queuedVertexCount(), 9u);
    renderer_->RenderFrame();
    EXPECT_EQ(renderer_->stats().uiDrawCalls, 2);
    // The total includes the UI: one call for the shadows plus the two UI calls.
    EXPECT_EQ(renderer_->stats().drawCalls, 3);  // 20 shadows in one
    EXPECT_EQ(UiRenderer::queuedVertexCount(), 0u);
    // The white coverage triangle shows over the sky at the bottom left.
    EXPECT_EQ(Pixel(renderer_->ReadScreenRGBA(), window_.width(), 20, 20), glm::ivec3(255, 255, 255));
}

}  // namespace
}  // namespace vel::test
