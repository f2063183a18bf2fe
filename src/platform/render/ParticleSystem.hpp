// CPU particle effects: bursts and steady emission, size and colour over life, gravity.
#pragma once

#include "platform/core/Component.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/detail/Registry.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace vel {

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle
    int count = 10;
};

struct Particle {
    glm::vec3 position;  // world space, or local to the emitter unless worldSpace
    glm::vec3 velocity;
    float age;
    float lifetime;
};

class ParticleSystem : public Behaviour<ParticleSystem> {
public:
    // One cycle lasts `duration`; a looping system starts the next cycle at its end.
    float duration = 1.0f;
    bool looping = true;
    bool playOnAwake = true;
    float emissionRate = 10.0f;  // particles per second while emitting
    // The share of its particles every effect emits (bursts and steady emission): the
    // game's level of effects turns it down on weak devices. A burst keeps at least one.
    static inline float detail = 1.0f;
    // The game's level of effects (0 full, higher fewer) and the level from which this
    // effect is left out altogether: Play does nothing while `level` >= `offFromLevel`.
    static inline int level = 0;
    int offFromLevel = 1 << 20;
    [[nodiscard]] bool shownAtLevel() const { return level < offFromLevel; }
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    float lifetimeMin = 1.0f, lifetimeMax = 1.0f;
    float speedMin = 2.0f, speedMax = 2.0f;
    // Particles leave along the object's up axis, spread within this cone (degrees),
    // from a sphere of this radius around the object.
    float coneAngle = 25.0f;
    float shapeRadius = 0.0f;
    float sizeStart = 0.3f, sizeEnd = 0.1f;  // world units across, over each life
    glm::vec4 colorStart{1.0f}, colorEnd{1.0f, 1.0f, 1.0f, 0.0f};
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool worldSpace = true;  // particles stay where they were emitted when the object moves
    // 0 draws round sprites; above 0 each sprite is drawn as a streak along its motion on
    // screen, longer by this many seconds of travel (speed lines, sparks).
    float stretch = 0.0f;
    // Null draws soft round sprites.
    MaterialPtr material;

    ParticleSystem();
    ~ParticleSystem() override;

    // Starts (or restarts) emission from the start of the cycle; with `withChildren` the
    // systems on descendant objects play as well.
    void Play(bool withChildren = true);
    // Stops emitting; `clear` also removes the particles that are alive.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, regardless of the cycle.
    void Emit(int count);
    // From Play until Stop, or until a one-shot cycle has ended and its particles died.
    [[nodiscard]] bool isPlaying() const { return playing_; }
    [[nodiscard]] bool isEmitting() const { return emitting_; }
    [[nodiscard]] size_t particleCount() const { return particles_.size(); }
    [[nodiscard]] const std::vector<Particle>& particles() const { return particles_; }
    // Size and colour of a particle at this fraction of its life (0..1).
    [[nodiscard]] float SizeAt(float lifeFraction) const;
    [[nodiscard]] glm::vec4 ColorAt(float lifeFraction) const;

    // Advances the effect by `dt` seconds (Update does this with the frame time).
    void Simulate(float dt);

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<ParticleSystem*>& All();

private:
    template <class> friend class detail::Registry;
    void Spawn();
    float Next01();
    void ForEachSystem(bool withChildren, void (ParticleSystem::*fn)());
    void PlaySelf();
    void StopSelf();
    void ClearSelf();

    detail::RegistrySlot registrySlot_;
    std::vector<Particle> particles_;
    bool playing_ = false, emitting_ = false;
    bool stopClears_ = false;
    float cycleTime_ = 0.0f;
    float emitDebt_ = 0.0f;
    uint64_t rng_;  // cosmetic draws never touch the game's random sequence
};

}  // namespace vel
