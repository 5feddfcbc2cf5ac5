// Sits on a floating name label (the bot's nickname over its mower) and keeps it from showing
// through or beside the HUD panels: as the label's rectangle on screen comes within `fadeDistance`
// of a panel it fades, and where it would touch the panel it is gone. So a label never covers the
// leaderboard, the clock, the level row or the back button, and it does not blink as a bot drives
// along a panel's edge: how much shows follows the gap, not a timer.
//
// The fade scales the alpha of the label's colour; a fully faded label stops drawing. A label
// behind the camera keeps its state. Main thread only.
#pragma once

#include "platform/camera.h"
#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace mower {

class KeepOffHud : public Component {
    MOWER_COMPONENT(KeepOffHud, Component)
public:
    // The gap to the nearest panel over which the label fades, in pixels of a 1920-pixel-high
    // screen (scaled to the real one).
    float fadeDistance = 48.0f;
    float shown = 1.0f;  // 0 hidden .. 1 fully shown

    static void Reflect(TypeBuilder<KeepOffHud>& t);

    void Awake() override;
    void LateUpdate() override;

    // The label's rectangle on screen as the renderer draws it for `camera`; false when it has
    // no text or lies behind the camera.
    bool LabelScreenRect(const Camera& camera, Rect& out) const;
    // Screen pixels from a rectangle to the nearest live HUD panel (with its margin); 0 where
    // they touch or overlap, a large number when there is no panel.
    static float GapToPanels(const Rect& label);

private:
    Ref<TextMesh> label_;
    float base_ = 1.0f;      // the label's own alpha
    float written_ = -1.0f;  // the alpha set here last
};

}  // namespace mower
