// RunEffects: where each burst plays, the flash's fade and the speed lines' rate.
#include "game/runner/RunEffects.hpp"

#include "game/runner/CameraController.hpp"
#include "game/state/FlashGuard.hpp"
#include "game/state/Modules.hpp"
#include "game/state/SoundCaptions.hpp"
#include "game/track/TerrainController.hpp"
#include "game/track/TrackComponents.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/SceneData.hpp"
#include "platform/core/Time.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/ui/Image.hpp"

#include <algorithm>

namespace vel {
namespace {

// Turns moments of the run into camera shake, particles, sound and a screen flash. The static
// calls reach the current instance through gMain, which Awake sets and OnDestroy clears, and give
// no effect while it is null. StartFlash only arms the flash; Update fades it out frame by frame
// and also sets the speed lines' rate from WorldSpeed. RegisterRunEffects fills an instance from
// scene data and refuses values the later arithmetic cannot use.
RunEffects* gMain = nullptr;

// A scene without a main camera controller simply gets no shake.
void ShakeCamera(float strength) {
    if (CameraController* cam = CameraController::Main()) cam->Shake(strength);
}

}  // namespace

RunEffects* RunEffects::Main() {
    return gMain;
}

void RunEffects::Awake() {
    // The instance that woke last takes over the static calls.
    gMain = this;
}

void RunEffects::Start() {
    if (flash) {
        // Off between flashes: a clear full-screen image would still cost a fill.
        flash->color.a = 0.0f;
        flash->gameObject().SetActive(false);
    }
}

void RunEffects::OnDestroy() {
    // An old instance destroyed after a new one woke must not clear the new one's registration.
    if (gMain == this) gMain = nullptr;
}

void RunEffects::RemapReferences(const vel::CloneMap& map) {
    parCrash = map.Map(parCrash);
    parDust = map.Map(parDust);
    speedLines = map.Map(speedLines);
}

// Moves the one shared effect object to the spot before playing it, so the burst starts there. A
// missing object or particle system is skipped.
void RunEffects::PlayAt(vel::GameObject* effect, const glm::vec3& at) const {
    if (!effect) return;
    effect->transform().setPosition(at);
    if (auto* ps = effect->GetComponent<vel::ParticleSystem>()) ps->Play();
}

// The guard is asked last, after the image and the effects level, so a flash that would not be
// shown anyway never reaches it.
void RunEffects::StartFlash() {
    // A full-screen flash only at the full level of effects, and never more than the
    // guard lets through.
    if (!flash || Modules::reducedEffect >= 1 || !FlashGuard::Allow("crashFlash")) return;
    // A flash let through during an earlier fade starts over at full opacity.
    flashLeft_ = flashTime;
    flash->color.a = flashAlpha;
    flash->gameObject().SetActive(true);
}

void RunEffects::Crash(const glm::vec3& at) {
    RunEffects* fx = gMain;
    if (!fx) return;
    ShakeCamera(fx->shakeCrash);
    fx->PlayAt(fx->parCrash, at);
    fx->StartFlash();
}

void RunEffects::BoardCrash() {
    if (RunEffects* fx = gMain) ShakeCamera(fx->shakeBoardCrash);
}

void RunEffects::Stumble() {
    if (RunEffects* fx = gMain) ShakeCamera(fx->shakeStumble);
}

void RunEffects::Landing(const glm::vec3& at) {
    RunEffects* fx = gMain;
    if (!fx) return;
    fx->PlayAt(fx->parDust, at);
    // The thump does not depend on parDust; it is requested even when there is no dust effect.
    Modules::PlayAudioClipFree(fx->audioDust, false);
}

void RunEffects::Sparks() {
    if (RunEffects* fx = gMain) Modules::PlayAudioClipFree(fx->audioSparks, false);
}

// The product of three factors, so it is 0 without a current track. It does not look at the game's
// status; Update does that for the speed lines.
float RunEffects::WorldSpeed() {
    const TerrainController* track = TerrainController::current();
    const float scale = track ? track->numEditSpeed : 0.0f;
    return scale * Modules::speedGame * Modules::speedAddMoreUse;
}

void RunEffects::Update() {
    const float dt = vel::Time::deltaTime();
    // The warning captions count down with the run (CaptionIcons shows them).
    SoundCaptions::Step(dt);

    if (flash && flashLeft_ > 0.0f) {
        // Unscaled time lets the flash fade at its normal pace even when game time is slowed or
        // stopped.
        flashLeft_ = std::max(0.0f, flashLeft_ - vel::Time::unscaledDeltaTime());
        // Linear fade: with an opacity of 0.5 and 0.11 of 0.22 seconds left, alpha is 0.25.
        flash->color.a = flashTime > 0.0f ? flashAlpha * flashLeft_ / flashTime : 0.0f;
        // Back to the inactive state that Start set up, so no clear image is left being drawn.
        if (flashLeft_ <= 0.0f) flash->gameObject().SetActive(false);
    }

    if (!speedLines) return;
    auto* ps = speedLines->GetComponent<vel::ParticleSystem>();
    if (!ps) return;
    const bool running = Modules::statusGame == StatusGame::play;
    // Outside play the speed counts as 0, which stops the lines for any positive threshold even
    // though the track may still report a speed.
    const float speed = running ? WorldSpeed() : 0.0f;
    const bool wanted = speed >= speedLinesFrom && ps->shownAtLevel();
    if (wanted) {
        // More streaks the faster the world goes.
        const float span = std::max(0.001f, speedLinesFull - speedLinesFrom);
        // With the defaults, speed 30 is halfway from 24 to 36 and gives 35 streaks a second. The
        // floor of 0.25 gives 17.5 right at the threshold, where the plain ratio would be 0.
        ps->emissionRate =
            speedLinesRate * std::clamp((speed - speedLinesFrom) / span, 0.25f, 1.0f);
        // The rate is updated each frame, but Play is called only when the system is not emitting,
        // so running lines are not restarted.
        if (!ps->isEmitting()) ps->Play();
    } else if (ps->isEmitting()) {
        ps->Stop();
    }
}

vel::Json RunEffects::Dump() {
    vel::Json j;
    const RunEffects* fx = gMain;
    j["level"] = Modules::reducedEffect;
    // A missing instance or flash image is reported as 0, so the dump also works in a scene
    // without effects.
    j["flash"] = fx && fx->flash ? fx->flash->color.a : 0.0f;
    j["worldSpeed"] = WorldSpeed();
    const vel::ParticleSystem* lines =
        fx && fx->speedLines ? fx->speedLines->GetComponent<vel::ParticleSystem>() : nullptr;
    j["speedLines"] = lines && lines->isEmitting();
    return j;
}

void RegisterRunEffects() {
    vel::ComponentTypes::Register<RunEffects>("RunEffects", [](RunEffects& c,
                                                               const vel::FieldReader& r) {
        // Object references arrive through callbacks that write into the component.
        r.Object("parCrash", [&c](vel::GameObject* g) { c.parCrash = g; });
        r.Object("parDust", [&c](vel::GameObject* g) { c.parDust = g; });
        r.Object("speedLines", [&c](vel::GameObject* g) { c.speedLines = g; });
        r.Component("flash", c.flash);
        c.audioDust = ReadSoundClip(r, "audioDust");
        c.audioSparks = ReadSoundClip(r, "audioSparks");
        // Each pair ties a key to the member it fills. The member's current value is the fallback,
        // so a key left out keeps the default from the class.
        for (auto [key, field] :
             {std::pair{"shakeCrash", &c.shakeCrash},
              std::pair{"shakeBoardCrash", &c.shakeBoardCrash},
              std::pair{"shakeStumble", &c.shakeStumble}, std::pair{"flashAlpha", &c.flashAlpha},
              std::pair{"flashTime", &c.flashTime}, std::pair{"speedLinesFrom", &c.speedLinesFrom},
              std::pair{"speedLinesFull", &c.speedLinesFull},
              std::pair{"speedLinesRate", &c.speedLinesRate}}) {
            *field = r.Float(key, *field);
            if (*field < 0.0f) r.Fail(key, "expected 0 or more");
        }
        // Checked after both speeds are read, so a scene that sets one of them is compared with
        // the other's default.
        if (c.speedLinesFull <= c.speedLinesFrom)
            r.Fail("speedLinesFull", "expected a speed above speedLinesFrom");
    });
}

}  // namespace vel
