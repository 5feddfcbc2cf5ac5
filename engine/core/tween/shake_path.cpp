// Shake offsets (see shake_path.h).
#include "engine/core/tween/shake_path.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

namespace mower::detail {

// Turns a seed and the shake settings into a list of offsets, then samples that list by progress.
// BuildShakePath draws from one ShakeRandom in a fixed order, so adding, removing or moving a draw
// changes the pattern a seed gives. ShakeOffset only reads the finished list.
float ShakeRandom::Next01() {
    // splitmix64: tiny, fast, and the same on every platform.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, which a float holds exactly, so the quotient stays below 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

namespace {

glm::vec3 RandomUnit(ShakeRandom& rng) {
    const float z = rng.Range(-1.0f, 1.0f);
    const float a = rng.Range(0.0f, glm::two_pi<float>());
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

}  // namespace

void BuildShakePath(std::vector<glm::vec3>& out, std::uint64_t seed, float duration, glm::vec3 strength,
                    int vibrato, float randomness, bool fadeOut) {
    ShakeRandom rng(seed);
    randomness = std::clamp(randomness, 0.0f, 180.0f);
    // Vibrato 10 over 0.5 seconds gives 5 steps. The minimum of 2 leaves one inner point that can
    // differ from zero.
    const int points = std::clamp(
        static_cast<int>(std::lround(std::max(1, vibrato) * std::max(0.0f, duration))), 2, kMaxShakePoints);
    out.assign(static_cast<std::size_t>(points) + 1, glm::vec3(0.0f));
    const bool flat = strength.z == 0.0f;

    float angle = rng.Range(0.0f, 360.0f);  // flat shakes turn in the x-y plane
    glm::vec3 dir = RandomUnit(rng);
    for (int i = 1; i < points; ++i) {
        const float scatter = rng.Range(-randomness, randomness);
        glm::vec3 d;
        if (flat) {
            if (i > 1) angle += 180.0f + scatter;
            const float rad = glm::radians(angle);
            d = {std::cos(rad), std::sin(rad), 0.0f};
        } else {
            if (i > 1) {
                // Back the other way, tilted about an axis across the last direction.
                glm::vec3 axis = glm::cross(dir, RandomUnit(rng));
                dir = -dir;
                // A random vector nearly parallel to the last direction gives a cross product too
                // short to normalize; the shake then just reverses.
                if (glm::dot(axis, axis) > 1e-8f)
                    dir = glm::angleAxis(glm::radians(scatter), glm::normalize(axis)) * dir;
            }
            d = dir;
        }
        // With 5 steps the inner points get 0.8, 0.6, 0.4 and 0.2 of the strength.
        const float amplitude = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(points) : 1.0f;
        out[static_cast<std::size_t>(i)] = strength * d * amplitude;
    }
}

glm::vec3 ShakeOffset(const std::vector<glm::vec3>& path, float e) {
    if (path.size() < 2 || e <= 0.0f || e >= 1.0f) return glm::vec3(0.0f);
    const float x = e * static_cast<float>(path.size() - 1);
    // Stops at the last segment so that path[i + 1] exists even if x rounds up to the last index.
    const std::size_t i = std::min(static_cast<std::size_t>(x), path.size() - 2);
    const float f = x - static_cast<float>(i);
    return path[i] * (1.0f - f) + path[i + 1] * f;
}

}  // namespace mower::detail
