// NewBestBurst: rays and confetti from the skin's texture, one batch, on real time.
#include "game/flow/NewBestBurst.hpp"

#include "game/state/Modules.hpp"
#include "game/state/SkinSprites.hpp"
#include "platform/audio/SoundBank.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/core/Time.hpp"
#include "platform/io/Settings.hpp"
#include "platform/ui/Sprite.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace vel {

namespace {

// Draws a burst of turning rays and a shower of confetti as a pure function of one clock. Enabling
// the component sets that clock to zero, rolls the confetti's starting values and plays the sound;
// Update then only moves the clock on, and Populate works out each position, angle and fade from
// it. Nothing is integrated from frame to frame, so a skipped frame costs no accuracy. The
// registration at the end fills the settings from scene data.
constexpr float kPop = 0.45f;       // seconds the rays take to pop in
constexpr float kGravity = 420.0f;  // confetti's fall, canvas units per second squared
constexpr float kConfettiLife = 2.4f;

// Overshoots a little and settles at 1: the pop of the rays.
float EaseOutBack(float t) {
    // With this constant the curve starts at 0, peaks near 1.10 at t = 0.58 and ends at exactly 1.
    // Past t = 1 it keeps growing, so callers clamp t first.
    const float c = 1.70158f;
    const float u = t - 1.0f;
    return 1.0f + (c + 1.0f) * u * u * u + c * u * u;
}

// Builds the square from two turned half-axes, each `half` long, so no corner needs its own
// rotation. With half 10 and 90 degrees, ax is (0, 10) and ay is (-10, 0).
void AddTurnedQuad(vel::UiMesh::Part& part, glm::vec2 centre, float half, float degrees,
                   const vel::Sprite& sprite, glm::u8vec4 colour) {
    const float a = glm::radians(degrees), c = std::cos(a) * half, s = std::sin(a) * half;
    const glm::vec2 ax{c, s}, ay{-s, c};
    const glm::vec2 ua = sprite.uvMin(), ub = sprite.uvMax();
    const vel::UiVertex v00{centre - ax - ay, ua, colour},
        v10{centre + ax - ay, {ub.x, ua.y}, colour}, v11{centre + ax + ay, ub, colour},
        v01{centre - ax + ay, {ua.x, ub.y}, colour};
    // Two triangles share the v00 to v11 diagonal and wind the same way; the mesh takes plain
    // vertices, six per quad.
    part.vertices.insert(part.vertices.end(), {v00, v10, v11, v00, v11, v01});
}

}  // namespace

void NewBestBurst::Scatter() {
    static const glm::vec4 kColours[] = {{1.00f, 0.84f, 0.25f, 1}, {1.00f, 0.42f, 0.55f, 1},
                                         {0.35f, 0.85f, 1.00f, 1}, {0.55f, 1.00f, 0.45f, 1},
                                         {1.00f, 0.60f, 0.20f, 1}, {0.80f, 0.55f, 1.00f, 1}};
    std::mt19937 rng(seed);  // its own generator: the run's draws stay untouched
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Each enable scatters again; without the clear a second showing would draw 80 pieces instead
    // of 40.
    pieces_.clear();
    for (int i = 0; i < confetti; ++i) {
        // Angles run from 20 to 160 degrees, with 90 straight up, so each piece starts with some
        // upward speed.
        const float angle = glm::radians(20.0f + 140.0f * unit(rng));  // mostly upward
        // 260 to 580 units per second. A piece sent straight up at 580 peaks after 580 / 420 =
        // 1.38 seconds, about 400 units above the centre.
        const float speed = 260.0f + 320.0f * unit(rng);
        // Braces evaluate left to right, which fixes the order of the random draws; reordering the
        // fields would change the shower for a given seed. Sizes are 7 to 14, spins -360 to 360.
        pieces_.push_back({glm::vec2(std::cos(angle), std::sin(angle)) * speed,
                           7.0f + 7.0f * unit(rng), (unit(rng) - 0.5f) * 720.0f,
                           kColours[static_cast<size_t>(i) % std::size(kColours)]});
    }
}

void NewBestBurst::OnEnable() {
    age_ = 0.0f;
    Scatter();
    Modules::PlayAudioClipFree(sound, false);
}

void NewBestBurst::Update() {
    // Unscaled time keeps the burst moving while game time is slowed or stopped.
    age_ += vel::Time::unscaledDeltaTime();
}

void NewBestBurst::Populate(vel::UiMesh& mesh, const vel::UiPlacement& place, float) {
    const SpritePtr burst = SkinSprites::Burst(), disc = SkinSprites::Disc(),
                    white = SkinSprites::White();
    // Disc and white quads go into this part too, so all three sprites must lie on the burst's
    // texture.
    vel::UiMesh::Part& part = mesh.PartFor(burst->texture.get(), false);
    const glm::vec2 centre = (place.min + place.max) * 0.5f;
    const float radius = std::min(place.max.x - place.min.x, place.max.y - place.min.y) * 0.5f;
    // The clamp holds the rays at full size once kPop has passed.
    const float pop = EaseOutBack(std::clamp(age_ / kPop, 0.0f, 1.0f));
    // Swings between 0.6 and 1.0 about every 2.1 seconds, and scales only the rays' alpha.
    const float glow = 0.8f + 0.2f * std::sin(age_ * 3.0f);
    // Warm rays behind, paler ones turning the other way in front.
    glm::vec4 back = color * glm::vec4(1.0f, 0.78f, 0.25f, 0.85f * glow);
    glm::vec4 front = color * glm::vec4(1.0f, 0.97f, 0.80f, 0.55f * glow);
    AddTurnedQuad(part, centre, radius * pop, age_ * turnSpeed, *burst, vel::ToColor32(back));
    // Starts 15 degrees off the back rays; at 18 degrees per second behind, these turn 28.8 the
    // other way.
    AddTurnedQuad(part, centre, radius * 0.72f * pop, -age_ * turnSpeed * 1.6f + 15.0f, *burst,
                  vel::ToColor32(front));
    // Confetti: flies out from behind the score and falls, fading at the end.
    if (age_ >= kConfettiLife) return;
    // Opaque until 1.44 seconds, then linear to nothing at 2.4; at 1.92 the fade is 0.5.
    const float fade =
        1.0f - std::clamp((age_ - kConfettiLife * 0.6f) / (kConfettiLife * 0.4f), 0.0f, 1.0f);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& p = pieces_[i];
        // Launch speed minus half gravity times age squared: a piece rising at 420 is 210 units up
        // after one second and level with the centre again after two.
        const glm::vec2 at =
            centre + p.velocity * age_ + glm::vec2(0.0f, -0.5f * kGravity * age_ * age_);
        // Only the graphic's alpha reaches the confetti; its tint colours the rays alone.
        const glm::vec4 c = glm::vec4(glm::vec3(p.colour), p.colour.a * fade * color.a);
        // Every other piece a round dot, the rest little turning paper squares.
        AddTurnedQuad(part, at, p.size * 0.5f, p.spin * age_, i % 2 ? *disc : *white,
                      vel::ToColor32(c));
    }
}

void RegisterNewBestBurst() {
    vel::ComponentTypes::Register<NewBestBurst>(
        "NewBestBurst", [](NewBestBurst& c, const vel::FieldReader& r) {
            c.color = r.Color("color", c.color);
            // Falls back to false rather than to the member's value, so the burst takes no taps
            // unless the scene asks for it.
            c.raycastTarget = r.Bool("raycastTarget", false);
            c.confetti = r.Int("confetti", c.confetti);
            c.turnSpeed = r.Float("turnSpeed", c.turnSpeed);
            c.seed = static_cast<uint32_t>(r.Int("seed", static_cast<int>(c.seed)));
            if (c.confetti < 0 || c.confetti > 400) r.Fail("confetti", "expected 0 to 400 pieces");
            // The sound is optional, and this return ends the reader, so any new field has to be
            // read above it.
            if (!r.Has("sound")) return;
            // The page's own sounds, made once.
            static std::unique_ptr<vel::SoundBank> bank;
            // One bank serves every burst and is loaded only when a scene first names a sound. It
            // is static, so the clips' bank lasts as long as the program.
            if (!bank) {
                auto b = std::make_unique<vel::SoundBank>();
                if (!b->LoadFile(vel::DataDir() / "audio/ui_sounds.json"))
                    r.Fail("sound", b->lastError());
                bank = std::move(b);
            }
            const std::string name = r.String("sound");
            if (!bank->Has(name))
                r.Fail("sound", "no sound \"" + name + "\" in audio/ui_sounds.json");
            c.sound = bank->Get(name);
        });
}

}  // namespace vel
