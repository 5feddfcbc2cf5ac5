// A HUD pointer towards a bot or a pickup, kept in a band along the edges of its parent rectangle
// (the HUD's "Arrows"), turned away from the screen centre, with a badge: a skull for a bot that
// is bigger than the player, the pickup's icon for a pickup.
//
// The world offset from the player to the target, scaled by `coeff` and flattened onto the
// camera's view plane, gives a screen point; that point is clamped inside the parent less
// `offset` (five times that at the bottom), then pushed into the band `coeff` wide along the
// edges, the left and right sides first. Limits: `coeff` and `offset` are in canvas units; the
// arrow picture points down (its -Y), so the rotation that turns its top to the centre aims it
// outwards. Once its target or the player is destroyed the arrow hides and stops updating.
#pragma once

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class PlayerControl;

class HelpArrow : public Component {
    MOWER_COMPONENT(HelpArrow, Component)
public:
    Ref<GameObject> target;              // set by the creator: a bot or a pickup
    Ref<Image> imgArrow;                 // template
    Ref<Image> imgSkull;                 // template: the badge
    Ref<GameObject> player;              // the player's mower
    Ref<GameObject> _transform;          // the arrow's own object
    Ref<RectTransform> arrowParentRect;  // the parent's rectangle ("Arrows")
    glm::vec3 centr{0.0f};               // the screen centre in pixels, integer halves
    Ref<GameObject> _camera;             // the main camera
    Ref<Component> targetScript;         // the target's bot component; none for a pickup
    Ref<PlayerControl> playerScript;
    int screenWidth = 0, screenHeight = 0;
    float coeff = 100.0f;            // template: world offset to pixels, and the band's width
    float offset = 30.0f;            // template: outer margin from the parent's edges
    glm::vec3 forScreen{0.0f};       // unclamped screen position
    glm::vec3 newEulerAngles{0.0f};  // the arrow's rotation
    glm::vec2 arrowClampPos{0.0f};   // clamped local position

    static void Reflect(TypeBuilder<HelpArrow>& t);

    void Start() override;
    void FixedUpdate() override;

    // Steps 5 to 7 of the placement: the clamp inside the parent, then the push into the band.
    // `X` and `Y` are the parent's right and top edges measured from its centre.
    static glm::vec2 ClampToBand(glm::vec2 p, float X, float Y, float coeff, float offset);

private:
    void Place(GameObject* arrow, GameObject* targetObject, GameObject* playerObject);
    void ShowBadge(float distance);
};

}  // namespace mower
