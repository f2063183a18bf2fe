// Render textures: a camera draws into one and the picture reads back as RGB bytes.
#include "OffscreenWindow.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/MeshFactory.hpp"
#include "platform/render/MeshRenderer.hpp"

namespace vel::test {
namespace {

class RenderTextureTest : public RenderTest {};

TEST_F(RenderTextureTest, QuadOfKnownColourReadsBack) {
    // The race's live picture size: 60 x 80.
    auto target = RenderTexture::Create(60, 80);
    GameObject* camObj = GameObject::Create("LiveCamera");
    camObj->transform().setPosition({0, 0, -5});
    auto* cam = camObj->AddComponent<Camera>();
    cam->targetTexture = target;
    cam->clearColor = {0, 0, 1, 1};
    cam->fieldOfView = 40;

    // An unlit red quad facing the camera covering the left half of the view only.
    GameObject* quad = GameObject::Create("Quad");
    quad->transform().setPosition({-2.0f, 0, 0});
    quad->transform().setEulerAngles({-90, 0, 0});  // the plane faces -z, toward the camera
    auto mat = MakeMaterial({1, 0, 0, 1});
    mat->unlit = true;
    mat->fog = false;
    quad->AddComponent<MeshRenderer>(MeshFactory::Plane(4, 10), mat);

    renderer_->RenderFrame();
    ASSERT_TRUE(target->rendered());
    std::vector<uint8_t> rgb = target->ReadPixelsRGB();
    ASSERT_EQ(rgb.size(), 60u * 80u * 3u);
    auto at = [&](int x, int yTop) {
        const uint8_t* p = &rgb[(size_t(yTop) * 60 + size_t(x)) * 3];
        return glm::ivec3(p[0], p[1], p[2]);
    };
    // +x is on the right of the picture: the quad at negative x fills the left side.
    EXPECT_EQ(at(10, 40), glm::ivec3(255, 0, 0));
    EXPECT_EQ(at(50, 40), glm::ivec3(0, 0, 255));
    // Top-first and bottom-first rows are mirror images.
    std::vector<uint8_t> bottomFirst = target->ReadPixelsRGB(false);
    EXPECT_TRUE(std::equal(bottomFirst.begin(), bottomFirst.begin() + 180, rgb.end() - 180));
}

TEST_F(RenderTextureTest, CullingMaskHidesOtherLayers) {
    auto target = RenderTexture::Create(16, 16);
    GameObject* camObj = GameObject::Create("Cam");
    camObj->transform().setPosition({0, 0, -5});
    auto* cam = camObj->AddComponent<Camera>();
    cam->targetTexture = target;
    cam->clearColor = {0, 0, 0, 1};
    cam->cullingMask = 1u << 0;

    GameObject* box = GameObject::Create("Box");
    box->setLayer(3);
    auto mat = MakeMaterial({0, 1, 0, 1});
    mat->unlit = true;
    box->AddComponent<MeshRenderer>(MeshFactory::Box({3, 3, 3}), mat);

    renderer_->RenderFrame();
    EXPECT_EQ(target->ReadPixelsRGB()[(8 * 16 + 8) * 3 + 1], 0);
    cam->cullingMask = 1u << 3;
    renderer_->RenderFrame();
    EXPECT_EQ(target->ReadPixelsRGB()[(8 * 16 + 8) * 3 + 1], 255);
}

}  // namespace
}  // namespace vel::test
