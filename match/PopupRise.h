// The look of a popup each time it comes up: it rises by `rise` (canvas units on the HUD, world
// units in the field) over `duration` game seconds, optionally popping from a smaller scale and
// fading its label out towards the end. A pooled popup starts again from its resting place each
// time it is activated.
//
// Limits: the resting place and scale are those at creation, so whoever places a fresh copy
// (a skull at a mower) does it after the copy is made, as the pool's callers do; the rise is
// relative to where the object stands at the tween's first update. Main thread only.
#pragma once

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/reflect.h"

namespace mower {

class PopupRise : public Component {
    MOWER_COMPONENT(PopupRise, Component)
public:
    float rise = 200.0f;     // how far it climbs
    float duration = 1.2f;   // game seconds
    bool pop = false;        // grows from 60 % of its scale at the start
    bool fade = true;        // fades the label on its object out
    float fadeDelay = 0.6f;  // game seconds before the fade starts
    // Popups shown while others of the same parent are still up start this far apart (local
    // units per popup already up, three steps and round again), so a run of scores reads as a
    // stack rather than one smudge.
    glm::vec2 stagger{0.0f};

    static void Reflect(TypeBuilder<PopupRise>& t);

    void Awake() override;
    void OnEnable() override;

private:
    glm::vec3 restPosition_{0.0f};
    glm::vec3 restScale_{1.0f};
    float restAlpha_ = 1.0f;
};

}  // namespace mower
