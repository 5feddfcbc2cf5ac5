// Sits on a floating name label (the bot's nickname over its mower) and keeps it from showing
// through or beside the HUD panels: while the label's rectangle on screen touches a panel it
// fades out, and it fades back in once it is clear. A label never covers the leaderboard, the
// clock or the level row, and does not blink as a bot drives along a panel's edge.
//
// The fade runs on real time and scales the alpha of the label's colour; a fully faded label
// stops drawing. A label behind the camera keeps its state. Main thread only.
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
    float fadeTime = 0.15f;  // real seconds from shown to hidden and back
    float shown = 1.0f;      // 0 hidden .. 1 fully shown

    static void Reflect(TypeBuilder<KeepOffHud>& t);

    void Awake() override;
    void LateUpdate() override;

    // The label's rectangle on screen as the renderer draws it for `camera`; false when it has
    // no text or lies behind the camera.
    bool LabelScreenRect(const Camera& camera, Rect& out) const;
    // Whether a screen rectangle touches any live HUD panel.
    static bool TouchesPanel(const Rect& label);

private:
    Ref<TextMesh> label_;
    float base_ = 1.0f;      // the label's own alpha
    float written_ = -1.0f;  // the alpha set here last
};

}  // namespace mower
