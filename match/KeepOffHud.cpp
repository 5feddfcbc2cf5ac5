// Name labels that fade away from the HUD panels.
#include "match/KeepOffHud.h"

#include <algorithm>
#include <cmath>

#include "match/HudPanel.h"
#include "platform/gameobject.h"
#include "platform/screen.h"
#include "platform/transform.h"

namespace mower {

MOWER_REGISTER(KeepOffHud)

namespace {

// Width of one code point as a share of the line height: a little above the UI face's average,
// so the rectangle holds the widest bot nicknames as drawn (checked against the renderer).
constexpr float kAdvance = 0.5f;

}  // namespace

void KeepOffHud::Reflect(TypeBuilder<KeepOffHud>& t) {
    t.Field(MOWER_MEMBER(fadeDistance)).Field(MOWER_MEMBER(shown));
}

void KeepOffHud::Awake() {
    label_ = GetComponent<TextMesh>();
}

bool KeepOffHud::LabelScreenRect(const Camera& camera, Rect& out) const {
    const TextMesh* label = label_.Get();
    if (!label || label->text.empty()) return false;
    const glm::vec3 centre = label->transform().position();
    const glm::vec3 at = camera.WorldToScreenPoint(centre);
    if (!(at.z > camera.nearClipPlane)) return false;
    // Line height in pixels, as the renderer sizes it: perspective, but never under the label's
    // least screen height.
    const glm::vec3 scale = glm::abs(label->transform().lossyScale());
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f));
    const float perUnit = float(camera.pixelHeight()) * 0.5f / std::tan(fov * 0.5f);
    float line = label->characterSize * scale.y * perUnit / at.z;
    line = std::max(line, label->minScreenHeight * float(Screen::height()) / 1920.0f);
    int points = 0, widest = 0;
    for (unsigned char ch : label->text) {
        if (ch == '\n') {
            points = 0;
            continue;
        }
        if ((ch & 0xC0) != 0x80) widest = std::max(widest, ++points);
    }
    int lines = 1 + static_cast<int>(std::count(label->text.begin(), label->text.end(), '\n'));
    const float rim = label->outlineColor.a > 0 ? label->outlineWidth * line : 0.0f;
    const float w = widest * kAdvance * line * (scale.x / std::max(scale.y, 1e-6f)) + 2 * rim;
    const float h = lines * line + 2 * rim;
    float x = at.x - w * 0.5f;
    if (label->alignment == TextMesh::Alignment::Left) x = at.x - rim;
    if (label->alignment == TextMesh::Alignment::Right) x = at.x - w + rim;
    out = Rect{x, at.y - h * 0.5f, w, h};
    return true;
}

float KeepOffHud::GapToPanels(const Rect& label) {
    float gap = 1e9f;
    for (const Ref<HudPanel>& panel : HudPanel::Live()) {
        Rect r;
        if (!panel->ScreenRect(r)) continue;
        const float dx = std::max({r.xMin() - label.xMax(), label.xMin() - r.xMax(), 0.0f});
        const float dy = std::max({r.yMin() - label.yMax(), label.yMin() - r.yMax(), 0.0f});
        gap = std::min(gap, std::sqrt(dx * dx + dy * dy));
    }
    return gap;
}

void KeepOffHud::LateUpdate() {
    TextMesh* label = label_.Get();
    const Camera* camera = Camera::main();
    Rect mine;
    if (!label || !camera || !LabelScreenRect(*camera, mine)) return;
    const float reach = fadeDistance * float(Screen::height()) / 1920.0f;
    const float gap = GapToPanels(mine);
    shown = reach > 0 ? std::clamp(gap / reach, 0.0f, 1.0f) : (gap > 0 ? 1.0f : 0.0f);
    // Whoever colours the label (the bot at set-up) sets its alpha; the fade scales it.
    if (label->color.a != written_) base_ = label->color.a;
    label->color.a = base_ * shown;
    written_ = label->color.a;
    if (label->enabled() != (shown > 0.0f)) label->SetEnabled(shown > 0.0f);
}

}  // namespace mower
