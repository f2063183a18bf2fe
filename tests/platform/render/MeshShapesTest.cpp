// The round shapes the models are built from: closed, wound outwards, the right size;
// and the clear error a broken shape in a data file gives.
#include "platform/io/Json.hpp"
#include "platform/render/MeshFactory.hpp"
#include "platform/render/RenderComponents.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace vel::test {
namespace {

constexpr float kPi = 3.14159265f;

// Signed volume by the divergence theorem: negative when faces wind inwards, wrong when
// the surface has holes or doubled faces.
float Volume(const Mesh& m) {
    double v = 0.0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::vec3& a = m.vertices[m.indices[i]].position;
        const glm::vec3& b = m.vertices[m.indices[i + 1]].position;
        const glm::vec3& c = m.vertices[m.indices[i + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return float(v);
}

// Every edge (by its end positions) is met by as many faces on one side as on the other:
// no holes, no cracks between parts.
bool Closed(const Mesh& m) {
    auto key = [](const glm::vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                               std::lround(p.z * 1e4f));
    };
    std::map<std::pair<decltype(key({})), decltype(key({}))>, int> edges;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            auto a = key(m.vertices[m.indices[i + k]].position);
            auto b = key(m.vertices[m.indices[i + (k + 1) % 3]].position);
            if (a == b) continue;
            if (a < b)
                ++edges[{a, b}];
            else
                --edges[{b, a}];
        }
    }
    for (const auto& [e, n] : edges)
        if (n != 0) return false;
    return true;
}

TEST(MeshShapes, RoundShapesAreClosedAndHoldTheirVolume) {
    struct Case {
        std::string name;
        std::function<MeshPtr()> make;
        float volume;
    };
    const float r = 0.5f, h = 2.0f, R = 1.0f, t = 0.2f;
    const Case cases[] = {
        {"cone", [&] { return MeshFactory::Cone(r, 0.0f, h, 64); }, kPi * r * r * h / 3},
        {"flat cone", [&] { return MeshFactory::Cone(r, 0.0f, h, 64, true); }, kPi * r * r * h / 3},
        {"cut cone", [&] { return MeshFactory::Cone(r, r / 2, h, 64, true); },
         kPi * h / 3 * (r * r + r * r / 2 + r * r / 4)},
        {"torus", [&] { return MeshFactory::Torus(R, t, 64, 32); }, 2 * kPi * kPi * R * t * t},
        {"half torus", [&] { return MeshFactory::Torus(R, t, 32, 32, 180.0f); },
         kPi * kPi * R * t * t},
        {"lathe cylinder",
         [&] {
             return MeshFactory::Lathe({{0, 0}, {r, 0}, {r, h}, {0, h}}, 64);
         },
         kPi * r * r * h},
        // A profile that starts and ends on the axis: a spindle of two cones.
        {"lathe spindle",
         [&] {
             return MeshFactory::Lathe({{0, -1}, {r, 0}, {0, 1}}, 64);
         },
         2 * kPi * r * r / 3},
    };
    for (const Case& c : cases) {
        MeshPtr m = c.make();
        ASSERT_FALSE(m->indices.empty()) << c.name;
        EXPECT_TRUE(Closed(*m)) << c.name << " has holes";
        EXPECT_NEAR(Volume(*m), c.volume, c.volume * 0.03f) << c.name;
        for (const MeshVertex& v : m->vertices)
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << c.name;
    }
}

TEST(MeshShapes, ShapesFromDataAndTheirErrors) {
    RenderAssets::Clear();
    MeshPtr cone =
        RenderAssets::ReadMesh(Json::parse(R"({"shape": "cone", "radius": 1, "height": 2})"), "/m");
    EXPECT_NEAR(cone->boundsMax().y, 1.0f, 1e-5f);
    MeshPtr ring = RenderAssets::ReadMesh(
        Json::parse(R"({"shape": "torus", "radius": 1, "tube": 0.25})"), "/m");
    EXPECT_NEAR(ring->boundsMax().x, 1.25f, 1e-3f);
    MeshPtr drop = RenderAssets::ReadMesh(
        Json::parse(R"({"shape": "lathe", "profile": [[0, 0], [1, 1], [0, 3]], "sides": 8})"),
        "/m");
    EXPECT_NEAR(drop->boundsMax().y, 3.0f, 1e-5f);

    const std::pair<const char*, const char*> bad[] = {
        {R"({"shape": "lathe"})", "/m/profile"},
        {R"({"shape": "lathe", "profile": [[0, 0]]})", "/m/profile"},
        {R"({"shape": "lathe", "profile": [[0, 0], [-1, 1]]})", "/m/profile/1"},
        {R"({"shape": "lathe", "profile": [[0, 0], [1]]})", "/m/profile/1"},
        {R"({"shape": "wedge"})", "/m/shape"},
    };
    for (const auto& [text, where] : bad) {
        try {
            (void)RenderAssets::ReadMesh(Json::parse(text), "/m");
            ADD_FAILURE() << text << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
    RenderAssets::Clear();
}

}  // namespace
}  // namespace vel::test
