// HUD panels that name labels keep clear of.
#include "match/HudPanel.h"

#include <algorithm>

#include "platform/gameobject.h"
#include "platform/time.h"

namespace mower {

MOWER_REGISTER(HudPanel)

namespace {

// Built on first use, so the list does not depend on the order in which statics of different files
// are set up.
std::vector<Ref<HudPanel>>& Panels() {
    static std::vector<Ref<HudPanel>> panels;
    return panels;
}

}  // namespace

void HudPanel::Reflect(TypeBuilder<HudPanel>& t) {
    t.Field(MOWER_MEMBER(margin));
}

void HudPanel::OnEnable() {
    std::vector<Ref<HudPanel>>& panels = Panels();
    // Dropping this panel's own entry before adding it keeps one entry per panel; dead references
    // go in the same sweep.
    std::erase_if(panels, [this](const Ref<HudPanel>& p) { return !p || p.Get() == this; });
    panels.emplace_back(this);
}

void HudPanel::OnDisable() {
    std::erase_if(Panels(), [this](const Ref<HudPanel>& p) { return !p || p.Get() == this; });
}

// Dead entries are removed first, so callers may dereference each one unchecked. The result is the
// shared list itself: enabling or disabling a panel while looping over it would invalidate the
// loop.
const std::vector<Ref<HudPanel>>& HudPanel::Live() {
    std::vector<Ref<HudPanel>>& panels = Panels();
    std::erase_if(panels, [](const Ref<HudPanel>& p) { return !p; });
    return panels;
}

bool HudPanel::ScreenRect(Rect& out) const {
    // Every label asks every panel each frame; the layout is worked out once per frame.
    const std::uint64_t frame = Time::frameCount();
    if (frame != cachedFrame_) {
        // Stamped whether or not measuring succeeds, so a failure also stands for the rest of the
        // frame.
        cachedFrame_ = frame;
        cachedOk_ = Measure(cachedRect_);
    }
    // Filled even on false, when it holds the last rectangle that was measured, because Measure
    // leaves its output alone on failure.
    out = cachedRect_;
    return cachedOk_;
}

bool HudPanel::Measure(Rect& out) const {
    if (!gameObject()->activeInHierarchy()) return false;
    RectTransform* rt = GetComponent<RectTransform>();
    Canvas* canvas = nullptr;
    // The walk goes on to the root without stopping, so the outermost canvas wins over nested
    // ones.
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (Canvas* c = g->GetComponent<Canvas>()) canvas = c;
    if (!rt || !canvas) return false;
    glm::vec2 corners[4];
    rt->GetWorldCorners(corners);
    // The margin is added before the conversion, so it scales with the canvas: at 12, a panel 100
    // units wide takes up 124.
    const glm::vec2 a = canvas->CanvasToScreen(corners[0] - glm::vec2(margin));
    const glm::vec2 b = canvas->CanvasToScreen(corners[2] + glm::vec2(margin));
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    out = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}

}  // namespace mower
