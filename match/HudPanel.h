// Marks a HUD panel (leaderboard, clock, level row, back button) as ground that the match's
// floating name labels keep clear of. Each live panel is listed while it is enabled; its screen
// rectangle is what the UI laid out at the end of the last frame, grown by `margin`.
//
// Main thread only. A panel that is not under a canvas has no rectangle and is skipped.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/ui.h"

namespace mower {

class HudPanel : public Component {
    MOWER_COMPONENT(HudPanel, Component)
public:
    float margin = 12.0f;  // canvas units kept clear round the panel

    static void Reflect(TypeBuilder<HudPanel>& t);

    void OnEnable() override;
    void OnDisable() override;

    // The panel's rectangle in screen pixels (origin bottom-left) with its margin; false when it
    // has none (no RectTransform or canvas, or not shown).
    bool ScreenRect(Rect& out) const;

    // The enabled panels of the loaded scenes. No allocation once the list has grown.
    static const std::vector<Ref<HudPanel>>& Live();

    // The rectangle as last measured, and the frame it was measured in; false when the panel
    // had none then, or was never measured. Costs nothing: for callers that can tell from it
    // that they need no fresh one.
    bool LastRect(Rect& out, std::uint64_t& frame) const {
        out = cachedRect_;
        frame = cachedFrame_;
        return cachedOk_ && cachedFrame_ != ~std::uint64_t(0);
    }

private:
    bool Measure(Rect& out) const;
    mutable std::uint64_t cachedFrame_ = ~std::uint64_t(0);
    mutable Rect cachedRect_;
    mutable bool cachedOk_ = false;
};

}  // namespace mower
