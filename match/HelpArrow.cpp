// The edge arrow: screen placement, band clamping, rotation and the badge.
#include "match/HelpArrow.h"

#include <algorithm>
#include <cmath>

#include "match/Enemy.h"
#include "match/PlayerControl.h"
#include "platform/camera.h"
#include "platform/gameobject.h"
#include "platform/screen.h"

namespace mower {

// Points from the edge of the HUD to an object in the world. Start caches the camera, the player
// and the screen size; then each fixed step turns the offset from player to target into a screen
// point, moves it into the edge band and rotates the arrow there. ShowBadge decides last whether
// arrow and badge are visible, from the world distance and the levels. The creator has to set
// `target` before Start, which looks up the bot component only once.
MOWER_REGISTER(HelpArrow)

void HelpArrow::Reflect(TypeBuilder<HelpArrow>& t) {
    t.Field(MOWER_MEMBER(target))
        .Field(MOWER_MEMBER(imgArrow))
        .Field(MOWER_MEMBER(imgSkull))
        .Field(MOWER_MEMBER(player))
        .Field(MOWER_MEMBER(_transform))
        .Field(MOWER_MEMBER(arrowParentRect))
        .Field(MOWER_MEMBER(centr))
        .Field(MOWER_MEMBER(_camera))
        .Field(MOWER_MEMBER(targetScript))
        .Field(MOWER_MEMBER(playerScript))
        .Field(MOWER_MEMBER(screenWidth))
        .Field(MOWER_MEMBER(screenHeight))
        .Field(MOWER_MEMBER(coeff))
        .Field(MOWER_MEMBER(offset))
        .Field(MOWER_MEMBER(forScreen))
        .Field(MOWER_MEMBER(newEulerAngles))
        .Field(MOWER_MEMBER(arrowClampPos));
}

namespace {

// The outermost canvas above the arrow: UI space is its local space.
Canvas* CanvasOf(GameObject* go) {
    Canvas* found = nullptr;
    // The walk does not stop at the first canvas: a higher one replaces it, and null comes back if
    // there is none.
    for (GameObject* g = go; g; g = g->parent())
        if (Canvas* c = g->GetComponent<Canvas>()) found = c;
    return found;
}

}  // namespace

void HelpArrow::Start() {
    if (Camera* cam = Camera::main()) _camera = cam->gameObject();
    _transform = gameObject();
    if (GameObject* parent = gameObject()->parent()) arrowParentRect = parent->GetComponent<RectTransform>();
    playerScript = PlayerControl::Instance;
    // The tag lookup supplies only an object to measure from; `playerScript` stays empty then, and
    // ShowBadge takes the player's level as 0.
    if (PlayerControl* p = playerScript.Get())
        player = p->gameObject();
    else
        player = FindWithTag("Player");
    screenWidth = Screen::width();
    screenHeight = Screen::height();
    centr = {static_cast<float>(screenWidth / 2), static_cast<float>(screenHeight / 2), 0.0f};
    if (GameObject* t = target.Get()) targetScript = t->GetComponent<Enemy>();
}

glm::vec2 HelpArrow::ClampToBand(glm::vec2 p, float X, float Y, float coeff, float offset) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With X = 20 and offset 30 the bounds would be 10 and -10; both become 10.
    float x = std::clamp(p.x, offset - X, std::max(offset - X, X - offset));
    float y = std::clamp(p.y, 5.0f * offset - Y, std::max(5.0f * offset - Y, Y - offset));
    // With X = 500, Y = 900, coeff 100 and offset 30, the point (50, 200) is in neither band, so x
    // is pushed to 400 and the result is (400, 200). The point (50, 2000) is clamped to y = 870,
    // already in the top band, and keeps x = 50.
    if (!(y >= Y - coeff || y <= coeff - Y)) {
        if (x > 0 && x < X - coeff)
            x = X - coeff;
        else if (x < 0 && x > coeff - X)
            x = coeff - X;
    }
    // Tests x after the sideways push, so an off-centre point is not pushed twice. What remains is
    // x exactly 0: (0, 200) becomes (0, 800) with the numbers above.
    if (!(x >= X - coeff || x <= coeff - X)) {
        if (y > 0 && y < Y - coeff)
            y = Y - coeff;
        else if (y < 0 && y > coeff - Y)
            y = coeff - Y;
    }
    return {x, y};
}

void HelpArrow::FixedUpdate() {
    GameObject* targetObject = target.Get();
    GameObject* playerObject = player.Get();
    if (!targetObject || !playerObject) {
        // Reached for a destroyed target and also for a gift that was picked up, since GiftGame
        // clears `target`.
        if (Image* arrow = imgArrow.Get(); arrow && arrow->enabled()) {
            arrow->SetEnabled(false);
            if (Image* badge = imgSkull.Get()) badge->SetEnabled(false);
            SetEnabled(false);
        }
        return;
    }
    if (GameObject* arrow = _transform.Get()) Place(arrow, targetObject, playerObject);
    ShowBadge(glm::distance(targetObject->transform().position(), playerObject->transform().position()));
}

void HelpArrow::Place(GameObject* arrow, GameObject* targetObject, GameObject* playerObject) {
    glm::vec3 v = (targetObject->transform().position() - playerObject->transform().position()) * coeff;
    if (GameObject* cam = _camera.Get()) {
        const glm::vec3 f = cam->transform().forward();
        // For v = (0, 0, 300) and f = (0, -0.8, 0.6) the dot product is 180, which leaves (0, 144,
        // 192): the more the camera tilts, the shorter the depth offset gets.
        v -= glm::dot(v, f) * f;  // onto the camera's view plane
    }
    // World x is read as screen right and z as screen up, so this relies on a camera that is not
    // turned about the vertical.
    forScreen = {v.x + static_cast<float>(screenWidth / 2), v.z + static_cast<float>(screenHeight / 2), 0.0f};

    // Screen pixels to the canvas's space, and from there to the arrow's place in the world.
    Canvas* canvas = CanvasOf(arrow);
    Transform* canvasTransform = canvas ? &canvas->transform() : nullptr;
    const glm::vec2 half{static_cast<float>(screenWidth) * 0.5f, static_cast<float>(screenHeight) * 0.5f};
    const glm::vec2 ui =
        canvas ? canvas->ScreenToCanvas({forScreen.x, forScreen.y}) : glm::vec2(forScreen) - half;
    const glm::vec3 uiPoint{ui, 0.0f};
    arrow->transform().SetPosition(canvasTransform ? canvasTransform->TransformPoint(uiPoint) : uiPoint);

    // Setting the world position and reading back the local one converts the point to the parent's
    // space, where ClampToBand works.
    arrowClampPos = {arrow->transform().localPosition().x, arrow->transform().localPosition().y};
    if (RectTransform* parent = arrowParentRect.Get()) {
        const Rect r = parent->rect();
        arrowClampPos = ClampToBand(arrowClampPos, r.xMax(), r.yMax(), coeff, offset);
    }
    arrow->transform().SetLocalPosition({arrowClampPos.x, arrowClampPos.y, 0.0f});

    // Turned so that its top faces the centre: the picture's point then faces the target.
    const glm::vec3 world = arrow->transform().position();
    const glm::vec3 local = canvasTransform ? canvasTransform->InverseTransformPoint(world) : world;
    const glm::vec2 screen = canvas ? canvas->CanvasToScreen({local.x, local.y}) : glm::vec2(local) + half;
    const glm::vec2 toCentre = glm::vec2(centr) - screen;
    float a = 0.0f;
    // The angle is measured from straight up. The length check avoids dividing by zero at the
    // exact centre, and the clamp keeps rounding errors out of acos.
    if (const float len = glm::length(toCentre); len > 0.0f)
        a = glm::degrees(std::acos(std::clamp(toCentre.y / len, -1.0f, 1.0f)));
    // acos gives no side. An arrow at mid-height on the right edge needs +90 to turn its top left
    // towards the centre, one on the left edge -90.
    if (screen.x < centr.x) a = -a;
    newEulerAngles = {0.0f, 0.0f, a};
    arrow->transform().SetEulerAngles(newEulerAngles);
}

void HelpArrow::ShowBadge(float distance) {
    const bool show = distance > 2.5f;
    if (Image* arrow = imgArrow.Get()) arrow->SetEnabled(show);
    Image* badge = imgSkull.Get();
    if (!badge) return;
    badge->SetEnabled(imgArrow ? imgArrow->enabled() : show);
    // A pickup has no bot component and leaves here, its badge shown whenever the arrow is.
    if (!show || !targetScript) return;
    const int playerLevel = playerScript ? playerScript->scoreLevel : 0;
    // Equal levels hide the skull: against a player at level 2, a bot at 2 shows none and a bot at
    // 3 does. The cast relies on Start storing only an Enemy in `targetScript`.
    badge->SetEnabled(playerLevel < static_cast<Enemy*>(targetScript.Get())->scoreLevel);
}

}  // namespace mower
