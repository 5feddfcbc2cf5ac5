// The simulator's player: it looks at the match the way a person looks at the screen (where the
// grass still stands, which objects its mower can take, which bots are bigger or smaller) and
// plays only through the input feed, as a finger would: the finger stays down while the match
// runs and the joystick is pointed in the chosen direction. It never moves the mower itself.
//
// What it does, in order of urgency: turns away from bigger bots that come close (breaking
// sideways, since a bot turns slowly), hunts a smaller bot that is near, heads for pickups and
// objects its level can take when they pay more than mowing, and otherwise mows: it drives the
// way that runs longest through uncut grass, a little in favour of going straight on, and when
// little is left round it drives to the thickest patch still standing. It keeps off the field's
// edge and turns well away when it finds itself stuck against something solid.
// Limits: it decides ten times a second and reads the grass twice a second (see GrassView); its
// own random draws come from its own generator, so the game's draws are what they would be with
// a person's finger. Main thread only; one autopilot per match (a new one for every scene load).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "app/grass_view.h"

namespace mower {

class GameObject;
class objScore;

class Autopilot {
public:
    explicit Autopilot(std::uint64_t seed);

    // Looks and steers; call once before every frame of the match scene.
    void Step();
    // Lifts the finger and lets go of the joystick (the match is over or the run stops).
    void Release();

    bool fingerDown() const { return down_; }

    static constexpr int kDecideFrames = 6;        // a decision every 0.1 s
    static constexpr int kReadFrames = 30;         // the grass is read every 0.5 s
    static constexpr float kDangerRadius = 13.0f;  // bigger bots inside this are fled from
    static constexpr float kHuntRadius = 15.0f;    // smaller bots inside this are hunted
    static constexpr float kEdgeMargin = 3.0f;     // the field's edge pushes back inside this

private:
    struct Bot {
        glm::vec2 pos{0.0f};
        glm::vec2 vel{0.0f};
        int level = 0;
        bool harmful = false;  // may eliminate the player on contact
        bool prey = false;     // the player may eliminate it on contact
    };

    bool MatchRunning(glm::vec2& me, int& level) const;
    void ReadBots(int level);
    glm::vec2 Decide(const glm::vec2& me, int level);
    glm::vec2 EdgePush(const glm::vec2& me) const;
    bool NearThreat(const glm::vec2& point, float radius) const;
    float Heading(const glm::vec2& me, const glm::vec2& point) const;
    float NextUnit();  // a draw in [0, 1) from the autopilot's own generator
    void TapPastTutorial();
    // The objects with a score component, in the order a tag search meets objects, active or
    // not, whatever their tag; made again only when the world's objects change.
    void KeepObjectList();

    std::uint64_t rng_;
    bool tapping_ = false;
    std::uint64_t frame_ = 0;
    bool down_ = false;
    bool surveyed_ = false;
    GrassView grass_;

    std::vector<Bot> bots_;
    std::vector<glm::vec2> botLast_;
    std::vector<bool> botSeen_;

    struct Target {
        GameObject* go = nullptr;
        objScore* score = nullptr;
    };
    std::vector<Target> objects_;
    std::uint64_t objectsStamp_ = 0;

    glm::vec2 heading_{0.0f, 1.0f};
    glm::vec2 lastCheck_{0.0f};
    std::uint64_t lastCheckFrame_ = 0;
    int escapeFrames_ = 0;
    glm::vec2 escape_{0.0f};
};

}  // namespace mower
