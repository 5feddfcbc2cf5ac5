// A pickup that a level-up of the player drops on the field: speed (a 5 s boost) or experience
// (a score bonus). It gets an edge arrow in the HUD with its icon and a pulsing colour, spins
// while a camera sees it, and on contact goes up and away in 1 s: the player's contact applies
// the effect first (once: `accessOn`), a bot's contact only takes the pickup away.
//
// Limits: the spin follows the visibility of the pickup's model, which may sit on a child
// object. Contacts count only while the match runs. A bot touching it again restarts the
// fly-away, and the player may still collect it during that second. Main thread only.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/physics.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace mower {

class HelpArrow;

class Boost : public Component {
    MOWER_COMPONENT(Boost, Component)
public:
    enum class TypeBoost : int { SPEED = 0, EXP = 1 };
    static const std::vector<std::string>& TypeBoostNames();

    TypeBoost boostType = TypeBoost::SPEED;
    std::string imgBoost;          // the arrow's icon (a picture resource)
    TemplateRef goArrow;           // the help-arrow template
    glm::vec3 direction{0, 1, 0};  // spin axis, degrees per fixed step at speed 1
    bool accessOn = true;          // the player may still take it
    bool isRotate = false;
    int speed = 1;  // spin multiplier
    Ref<GameObject> _transform;
    Ref<HelpArrow> arrow;
    Sequence mySequence;  // the fly-away

    // The fly-away: this high (world units) and down to nothing, over this long (game seconds).
    static constexpr float kFlyHeight = 5.0f;
    static constexpr float kFlySeconds = 1.0f;
    static constexpr int kFlySpeed = 50;

    static void Reflect(TypeBuilder<Boost>& t);

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;

    // A help arrow from `tmpl` under the HUD's "Arrows", pointed at `target`, with `icon` as its
    // badge and its arrow pulsing to black and back, 1 s each way. Nullptr without a match
    // controller, and with a log line when the HUD or the template gives no arrow.
    static HelpArrow* MakeArrow(const TemplateRef& tmpl, GameObject* target, const std::string& icon);
    // For a pickup made ahead of time: its arrow is made now, hidden, and shown by Start.
    void PrepareArrow();
    // Rises to kFlyHeight and shrinks to nothing over kFlySeconds (flash ease), then `done`.
    // Restarts from where it stands when called again.
    static void FlyAway(Component* owner, Sequence& sequence, std::function<void()> done);

private:
    // A new arrow object from `tmpl` under the HUD's "Arrows" (nullptr, logged, without one).
    static GameObject* MakeArrowObject(const TemplateRef& tmpl);
    static HelpArrow* PointArrow(GameObject* go, const TemplateRef& tmpl, GameObject* target,
                                 const std::string& icon);

    Ref<Renderer> view_;          // whose visibility drives the spin
    Ref<GameObject> readyArrow_;  // made by PrepareArrow, hidden until Start
};

}  // namespace mower
