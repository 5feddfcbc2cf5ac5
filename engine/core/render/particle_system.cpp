// Particle bursts simulated on game time. The random spread comes from the system's own small
// generator, never the game's seeded one: effects must not shift the draws a replay depends on.
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/gameobject.h"
#include "platform/render.h"
#include "platform/time.h"

namespace mower {

MOWER_REGISTER(ParticleSystem)

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Field(MOWER_MEMBER(count))
        .Field(MOWER_MEMBER(lifetime))
        .Field(MOWER_MEMBER(speed))
        .Field(MOWER_MEMBER(size))
        .Field(MOWER_MEMBER(angle))
        .Field(MOWER_MEMBER(gravity))
        .Field(MOWER_MEMBER(color))
        .Field(MOWER_MEMBER(material))
        .Field(MOWER_MEMBER(playOnAwake))
        .Field(MOWER_MEMBER(burstReserve))
        .Field("isPlaying", &ParticleSystem::isPlaying_);
}

namespace {
// xorshift32: tiny, and the same sequence on every platform.
float Next01(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
}
}  // namespace

void ParticleSystem::OnCreate() {
    seed_ = 0x9E3779B9u ^ (SlotIndex() * 2654435761u);
    if (seed_ == 0) seed_ = 1;
    // Room for its bursts now, with the scene: a field object's first burst comes mid-match.
    const int bursts = std::clamp(burstReserve, 1, kMaxBurstReserve);
    particles_.reserve(static_cast<std::size_t>(std::max(count, 0)) * static_cast<std::size_t>(bursts));
    if (playOnAwake) Play();
}

void ParticleSystem::Play() {
    if (!isActiveAndEnabled()) return;  // as the common engines do: an inactive effect stays off
    const int n = std::max(count, 0);
    const glm::vec3 origin = transform().position();
    const glm::quat facing = transform().rotation();
    const float cone = glm::radians(std::clamp(angle, 0.0f, 180.0f));
    const float cosMax = std::cos(cone);
    // Bursts that overlap grow the list by doubling, so a steady rhythm of them stops allocating.
    const std::size_t need = particles_.size() + static_cast<std::size_t>(n);
    if (need > particles_.capacity()) particles_.reserve(std::max(need, particles_.capacity() * 2));
    for (int i = 0; i < n; ++i) {
        // Uniform over the spherical cap around +Y, then turned with the object.
        float cosT = 1.0f - Next01(seed_) * (1.0f - cosMax);
        float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        float phi = Next01(seed_) * glm::two_pi<float>();
        glm::vec3 dir{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
        particles_.push_back({origin, facing * dir * speed, 0.0f});
    }
    remaining_ = std::max(lifetime, 0.0f);
    isPlaying_ = remaining_ > 0;
    if (!isPlaying_) particles_.clear();
}

void ParticleSystem::Stop() {
    particles_.clear();
    remaining_ = 0;
    isPlaying_ = false;
}

void ParticleSystem::Update() {
    if (!isPlaying_) return;
    const float dt = Time::deltaTime();
    const glm::vec3 fall{0.0f, -gravity, 0.0f};
    for (Particle& p : particles_) {
        p.velocity += fall * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [this](const Particle& p) { return p.age >= lifetime; });
    remaining_ -= dt;
    if (remaining_ <= 0) Stop();
}

Bounds ParticleSystem::bounds() const {
    Bounds b;
    for (const Particle& p : particles_) b.Encapsulate(p.position);
    b.Expand(size);
    return b;
}

}  // namespace mower
