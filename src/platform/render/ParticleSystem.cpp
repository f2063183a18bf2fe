// Particle emission and simulation on the CPU.
#include "platform/render/ParticleSystem.hpp"

#include "platform/core/GameObject.hpp"
#include "platform/core/Time.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {
// A burst's size at the effects' detail; a burst keeps at least one particle.
int BurstCount(int count) {
    // A count of 10 at detail 0.25 is 2.5 and rounds to 3; a count of 1 rounds to 0 and is raised
    // to 1.
    if (count <= 0) return 0;
    return std::max(1, static_cast<int>(std::lround(float(count) * ParticleSystem::detail)));
}
detail::Registry<ParticleSystem>& Systems() {
    static auto* r = new detail::Registry<ParticleSystem>;  // outlives every component
    return *r;
}
// Gives each system a different starting point, in the same sequence on every run. Setting the
// lowest bit rules out zero, a state that Next01's shifts and xors could not leave.
uint64_t NextSeed() {
    static uint64_t counter = 0x9E3779B97F4A7C15ull;
    counter += 0x9E3779B97F4A7C15ull;
    return counter | 1;
}
}  // namespace

ParticleSystem::ParticleSystem() : rng_(NextSeed()) {}
ParticleSystem::~ParticleSystem() { Systems().Remove(this); }
void ParticleSystem::OnEnable() { Systems().Add(this); }
void ParticleSystem::OnDisable() { Systems().Remove(this); }
const std::vector<ParticleSystem*>& ParticleSystem::All() { return Systems().items(); }

void ParticleSystem::Start() {
    // A system already started through Play() is left alone; starting it again would repeat its
    // bursts at time 0.
    if (playOnAwake && !playing_) PlaySelf();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

// Advances the xorshift state and keeps its top 24 bits, which a float holds exactly, so the
// result is at least 0 and below 1.
float ParticleSystem::Next01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 7;
    rng_ ^= rng_ << 17;
    return float(rng_ >> 40) / float(1ull << 24);
}

void ParticleSystem::ForEachSystem(bool withChildren, void (ParticleSystem::*fn)()) {
    if (!withChildren) {
        (this->*fn)();
        return;
    }
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren<ParticleSystem>(all, true);
    for (ParticleSystem* s : all) (s->*fn)();
}

void ParticleSystem::Play(bool withChildren) { ForEachSystem(withChildren, &ParticleSystem::PlaySelf); }
void ParticleSystem::Stop(bool withChildren, bool clear) {
    // ForEachSystem calls methods without parameters, so `clear` travels in a member. It has to be
    // set on each affected system before StopSelf reads and resets it.
    stopClears_ = clear;
    if (withChildren) {
        std::vector<ParticleSystem*> all;
        gameObject().GetComponentsInChildren<ParticleSystem>(all, true);
        for (ParticleSystem* s : all) s->stopClears_ = clear;
    }
    ForEachSystem(withChildren, &ParticleSystem::StopSelf);
}
void ParticleSystem::Clear(bool withChildren) { ForEachSystem(withChildren, &ParticleSystem::ClearSelf); }

void ParticleSystem::PlaySelf() {
    if (!shownAtLevel()) return;  // left out at this level of effects
    playing_ = emitting_ = true;
    // Restarts the emission clock but keeps particles that are still alive.
    cycleTime_ = 0.0f;
    emitDebt_ = 0.0f;
    // Bursts at time 0 go off at once, so a one-frame effect shows the frame it starts.
    for (const ParticleBurst& b : bursts) {
        // Simulate fires bursts later than the start of its interval, so it would miss these in
        // the first cycle.
        if (b.time <= 0.0f) Emit(BurstCount(b.count));
    }
}

void ParticleSystem::StopSelf() {
    playing_ = emitting_ = false;
    // Without clearing, the remaining particles keep moving and age out in Simulate.
    if (stopClears_) particles_.clear();
    stopClears_ = false;
}

void ParticleSystem::ClearSelf() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    // Particles beyond maxParticles are dropped, not emitted later.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
}

void ParticleSystem::Spawn() {
    // A direction inside the cone around local +y, uniform in solid angle.
    float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    // The cosine is drawn evenly: a coneAngle of 60 gives values from 0.5 to 1, 0 gives straight
    // up, and 180 covers the whole sphere.
    float cosT = 1.0f - Next01() * (1.0f - cosMax);
    float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    float phi = Next01() * 6.2831853f;
    glm::vec3 dir(sinT * std::cos(phi), cosT, sinT * std::sin(phi));
    glm::vec3 offset(0.0f);
    if (shapeRadius > 0.0f) {
        glm::vec3 r(Next01() * 2 - 1, Next01() * 2 - 1, Next01() * 2 - 1);
        // A vector close to zero has no usable direction, so the particle starts at the centre.
        if (glm::length(r) > 1e-4f) offset = glm::normalize(r) * (shapeRadius * Next01());
    }
    Particle p;
    float speed = speedMin + (speedMax - speedMin) * Next01();
    p.lifetime = std::max(1e-3f, lifetimeMin + (lifetimeMax - lifetimeMin) * Next01());
    p.age = 0.0f;
    // In world space the object's pose is applied once, at birth, so moving the object later
    // leaves the particle behind. Otherwise the values stay local.
    if (worldSpace) {
        const Transform& t = transform();
        p.position = t.position() + t.rotation() * offset;
        p.velocity = t.rotation() * dir * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f) return;
    // Age and move what is alive.
    size_t alive = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        // Survivors move forward over expired entries in their existing order; `alive` cannot
        // overtake the particle being read.
        particles_[alive++] = p;
    }
    particles_.resize(alive);

    if (emitting_) {
        float begin = cycleTime_, end = cycleTime_ + dt;
        float cycle = std::max(duration, 1e-3f);
        // Walk the cycle boundaries this frame crosses, firing bursts in each part.
        while (true) {
            // With duration 1, cycleTime_ 0.9 and dt 0.3, a looping system handles 0.9 to 1, then
            // 0 to 0.2. The start is excluded and the stop included, so a burst on a frame
            // boundary fires once; one later than the cycle does not fire.
            float stop = std::min(end, cycle);
            for (const ParticleBurst& b : bursts) {
                if (b.time > begin && b.time <= stop) Emit(BurstCount(b.count));
            }
            // Fractions of a particle carry over to later frames, so low rates still emit.
            emitDebt_ += emissionRate * detail * (stop - begin);
            int n = static_cast<int>(emitDebt_ + 1e-4f);  // float steps must not lose one
            emitDebt_ -= float(n);
            Emit(n);
            if (end < cycle) {
                cycleTime_ = end;
                break;
            }
            if (!looping) {
                emitting_ = false;
                cycleTime_ = cycle;
                break;
            }
            end -= cycle;
            begin = 0.0f;
            for (const ParticleBurst& b : bursts) {
                // The next pass begins at 0 and excludes it, so these bursts are fired here for
                // the new cycle.
                if (b.time <= 0.0f) Emit(BurstCount(b.count));
            }
        }
    }
    // A system that has finished emitting counts as playing until its last particle is gone.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

// Linear from start (f = 0) to end (f = 1); f is not clamped.
float ParticleSystem::SizeAt(float f) const { return sizeStart + (sizeEnd - sizeStart) * f; }
glm::vec4 ParticleSystem::ColorAt(float f) const { return colorStart + (colorEnd - colorStart) * f; }

}  // namespace vel
