// Sits on a floating name label (the bot's nickname over its mower) and keeps it readable:
// - Clear of the HUD panels: as the label's rectangle on screen comes within `fadeDistance` of a
//   panel it fades, and where it would touch the panel it is gone. So a label never covers the
//   leaderboard, the clock, the level row or the back button, and it does not blink as a bot
//   drives along a panel's edge: how much shows follows the gap, not a timer.
// - Clear of each other: where two labels overlap on screen the nearer bot's label wins and the
//   farther one fades out over `giveWayTime`. Who wins holds until the other bot is clearly
//   nearer, and a label that gave way comes back only once it is clear by a margin, so bunched
//   bots do not make their labels flicker.
//
// One pass a frame does the work for every label (the first label's LateUpdate runs it): the
// camera's projection is worked out once, each label is projected once, panels are measured
// once, and labels that are behind the camera or off screen are passed over early. No
// allocation once the lists have grown.
//
// The fade scales the alpha of the label's colour; a fully faded label stops drawing. A label
// behind the camera or off screen keeps its state. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/camera.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace mower {

class KeepOffHud : public Component {
    MOWER_COMPONENT(KeepOffHud, Component)
public:
    // The gap to the nearest panel over which the label fades, in pixels of the 1080 x 1920
    // reference screen (scaled to the real one as the labels and the HUD are).
    float fadeDistance = 48.0f;
    float giveWayTime = 0.2f;  // real seconds a label takes to fade out (or back in) for another
    float shown = 1.0f;        // 0 hidden .. 1 fully shown: the panel fade times the give-way fade

    static void Reflect(TypeBuilder<KeepOffHud>& t);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    // The label's rectangle on screen as the renderer draws it for `camera`; false when it has
    // no text or lies behind the camera.
    bool LabelScreenRect(const Camera& camera, Rect& out) const;
    // Screen pixels from a rectangle to the nearest live HUD panel (with its margin); 0 where
    // they touch or overlap, a large number when there is no panel.
    static float GapToPanels(const Rect& label);
    // Whether another label's overlap made this one give way at the last pass.
    bool givenWay() const { return !wins_; }

    // What a pass needs of the camera, worked out once per frame.
    struct View {
        glm::mat4 viewProjection{1.0f};
        glm::vec2 origin{0.0f}, size{1.0f};
        float nearPlane = 0.0f;
        float pixelsPerUnitAtOne = 1.0f;  // screen pixels of one world unit at depth 1
        float unit = 1.0f;                // screen pixels per reference pixel
    };
    static View ViewOf(const Camera& camera);

private:
    // The label's rectangle and depth for `view`; false when there is nothing to place.
    bool Place(const View& view, Rect& out, float& depth) const;
    static void Pass();

    Ref<TextMesh> label_;
    float base_ = 1.0f;      // the label's own alpha
    float written_ = -1.0f;  // the alpha set here last
    float giveWay_ = 1.0f;   // 1 shown .. 0 faded out for a nearer label
    bool wins_ = true;       // the label held its ground at the last pass
    // The text measured last: code points on the widest line, and lines.
    mutable std::string measured_;
    mutable int widest_ = 0, lines_ = 1;
    mutable bool measuredOnce_ = false;
};

}  // namespace mower
