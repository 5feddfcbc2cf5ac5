// The offsets a shake passes through, made once when the shake starts. Equally spaced in time;
// the first and last are zero so a shake ends exactly where it began. Each offset turns about
// 180° from the last, scattered by up to `randomness` degrees, so the shake rattles back and
// forth rather than drifting. Limits: the pattern is a polyline (no curve through the points),
// and there are at most kMaxPoints of them however long the shake.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace mower::detail {

// A small seeded generator for shakes, kept apart from the game's random service.
class ShakeRandom {
public:
    explicit ShakeRandom(std::uint64_t seed) : state_(seed) {}
    float Next01();  // [0, 1)
    float Range(float lo, float hi) { return lo + (hi - lo) * Next01(); }

private:
    std::uint64_t state_;
};

inline constexpr int kMaxShakePoints = 4096;

// Fills `out` with the offsets. `strength` per axis; a zero z shakes in the x-y plane only.
void BuildShakePath(std::vector<glm::vec3>& out, std::uint64_t seed, float duration, glm::vec3 strength,
                    int vibrato, float randomness, bool fadeOut);

// The offset at progress e (0..1) along the path, blending the two points around it.
glm::vec3 ShakeOffset(const std::vector<glm::vec3>& path, float e);

}  // namespace mower::detail
