// DailyTokenModels: block letters from a 5 × 7 pattern, and seven extruded token shapes
// (star, heart, gem, crown, bolt, clover, moon) matching the mission item icons.
#include "game/progression/DailyTokenModels.hpp"

#include "game/state/ListResourcesGame.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/render/MeshFactory.hpp"
#include "platform/render/MeshRenderer.hpp"

#include <glm/gtc/constants.hpp>

#include <array>
#include <cmath>
#include <vector>

namespace vel {

namespace {

// One row of five blocks per text, top row first; '#' is a block.
constexpr std::array<std::array<const char*, 7>, 26> kLetters = {{
    {{".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},  // A
    {{"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},  // B
    {{".####", "#....", "#....", "#....", "#....", "#....", ".####"}},  // C
    {{"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},  // D
    {{"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},  // E
    {{"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},  // F
    {{".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},  // G
    {{"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},  // H
    {{"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},  // I
    {{"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},  // J
    {{"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},  // K
    {{"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},  // L
    {{"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},  // M
    {{"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},  // N
    {{".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},  // O
    {{"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},  // P
    {{".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},  // Q
    {{"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},  // R
    {{".####", "#....", "#....", ".###.", "....#", "....#", "####."}},  // S
    {{"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},  // T
    {{"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},  // U
    {{"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},  // V
    {{"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},  // W
    {{"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},  // X
    {{"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},  // Y
    {{"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},  // Z
}};

// Appends `part` to `into`, moved by `offset`.
void Append(vel::Mesh& into, const vel::Mesh& part, const glm::vec3& offset) {
    const auto base = static_cast<uint32_t>(into.vertices.size());
    for (vel::MeshVertex v : part.vertices) {
        v.position += offset;
        into.vertices.push_back(v);
    }
    for (uint32_t i : part.indices) into.indices.push_back(base + i);
}

vel::MeshPtr LetterMesh(const std::array<const char*, 7>& rows, float block) {
    auto mesh = std::make_shared<vel::Mesh>();
    // Blocks a little smaller than their cell, so the letter reads as cut blocks.
    const vel::MeshPtr cube = vel::MeshFactory::Box(glm::vec3(block * 0.96f, block * 0.96f, block));
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
            if (rows[static_cast<size_t>(row)][col] != '#') continue;
            Append(*mesh, *cube,
                   glm::vec3((static_cast<float>(col) - 2.0f) * block,
                             (3.0f - static_cast<float>(row)) * block, 0.0f));
        }
    }
    mesh->MarkChanged();
    return mesh;
}

std::vector<glm::vec2> Star(float outer, float inner, int points) {
    std::vector<glm::vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        const float a = glm::half_pi<float>() +
                        glm::pi<float>() * static_cast<float>(i) / static_cast<float>(points);
        out.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return out;
}

std::vector<glm::vec2> Heart(float size) {
    std::vector<glm::vec2> out;
    for (int i = 0; i < 32; ++i) {
        const float t = glm::two_pi<float>() * static_cast<float>(i) / 32.0f;
        const float x = 16.0f * std::pow(std::sin(t), 3.0f);
        const float y =
            13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
        out.emplace_back(x * size / 17.0f, (y + 2.0f) * size / 17.0f);
    }
    return out;
}

std::vector<glm::vec2> Clover(float size) {
    // Four round leaves around the centre, as one outline.
    std::vector<glm::vec2> out;
    for (int i = 0; i < 48; ++i) {
        const float t = glm::two_pi<float>() * static_cast<float>(i) / 48.0f;
        const float r = size * (0.62f + 0.38f * std::fabs(std::cos(2.0f * t)));
        out.emplace_back(r * std::cos(t + glm::quarter_pi<float>()),
                         r * std::sin(t + glm::quarter_pi<float>()));
    }
    return out;
}

std::vector<glm::vec2> Moon(float size) {
    // The outer arc of a disc, back along the arc of a smaller disc set off to the right.
    std::vector<glm::vec2> out;
    const int n = 20;
    for (int i = 0; i <= n; ++i) {
        const float a = glm::radians(40.0f + 280.0f * static_cast<float>(i) / n);
        out.emplace_back(size * std::cos(a), size * std::sin(a));
    }
    for (int i = n - 1; i > 0; --i) {
        const float a = glm::radians(60.0f + 240.0f * static_cast<float>(i) / n);
        out.emplace_back(size * 0.45f + size * 0.78f * std::cos(a), size * 0.78f * std::sin(a));
    }
    return out;
}

struct Shape {
    const char* name;
    std::vector<glm::vec2> outline;
    glm::vec4 color;
};

std::vector<Shape> MissionShapes() {
    return {
        {"MissionStar", Star(0.75f, 0.32f, 5), {1.0f, 0.84f, 0.15f, 1.0f}},
        {"MissionHeart", Heart(0.7f), {1.0f, 0.25f, 0.40f, 1.0f}},
        {"MissionGem",
         {{0.0f, -0.75f}, {0.7f, 0.15f}, {0.4f, 0.55f}, {-0.4f, 0.55f}, {-0.7f, 0.15f}},
         {0.30f, 0.85f, 1.0f, 1.0f}},
        {"MissionCrown",
         {{-0.7f, -0.5f},
          {0.7f, -0.5f},
          {0.75f, 0.55f},
          {0.38f, 0.1f},
          {0.0f, 0.65f},
          {-0.38f, 0.1f},
          {-0.75f, 0.55f}},
         {1.0f, 0.70f, 0.10f, 1.0f}},
        {"MissionBolt",
         {{0.15f, 0.8f},
          {-0.45f, -0.05f},
          {-0.05f, -0.05f},
          {-0.2f, -0.8f},
          {0.45f, 0.1f},
          {0.05f, 0.1f}},
         {1.0f, 0.95f, 0.30f, 1.0f}},
        {"MissionClover", Clover(0.7f), {0.30f, 0.85f, 0.35f, 1.0f}},
        {"MissionMoon", Moon(0.7f), {0.75f, 0.70f, 1.0f, 1.0f}},
    };
}

vel::GameObject* Model(const std::string& name, vel::MeshPtr mesh, const glm::vec4& color,
                       vel::Transform* parent) {
    vel::GameObject* g = vel::GameObject::Create(name, parent);
    auto material = vel::MakeMaterial(color, name);
    // Tokens glow a little so they read against the track from far away.
    material->emission = glm::vec3(color) * 0.35f;
    g->AddComponent<vel::MeshRenderer>(std::move(mesh), std::move(material));
    return g;
}

}  // namespace

void DailyTokenModels::Awake() {
    auto* holder = gameObject().GetComponent<ListResourcesGame>();
    if (!holder) return;
    // Templates only: hidden, and kept with the holder across the scene change.
    vel::GameObject* root = vel::GameObject::Create("TokenModels", &transform());
    root->SetActive(false);

    const std::vector<Shape> shapes = MissionShapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        vel::GameObject* model =
            Model(shapes[i].name, vel::MeshFactory::Extrude(shapes[i].outline, 0.3f),
                  shapes[i].color, &root->transform());
        auto& list = *holder->listMissions;
        // The icons may already be listed from the scene; the models fill in beside them.
        if (i < list.size()) {
            if (!list[i].model) list[i].model = model;
        } else {
            list.emplace_back(nullptr, model);
        }
    }
    const glm::vec4 letterColor{1.0f, 0.55f, 0.10f, 1.0f};
    for (size_t i = 0; i < kLetters.size(); ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        vel::GameObject* model = Model("Letter" + letter, LetterMesh(kLetters[i], letterBlock),
                                       letterColor, &root->transform());
        holder->listChallenge->emplace_back(letter, model);
    }
}

}  // namespace vel
