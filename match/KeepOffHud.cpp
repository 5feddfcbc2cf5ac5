// Name labels that fade away from the HUD panels.
#include "match/KeepOffHud.h"

#include <algorithm>
#include <cmath>

#include "match/HudPanel.h"
#include "platform/gameobject.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace mower {

MOWER_REGISTER(KeepOffHud)

namespace {

// Width of one code point as a share of the line height: a little above the UI face's average,
// so a label fades just before its widest names would touch a panel, never after.
constexpr float kAdvance = 0.5f;

bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

}  // namespace

void KeepOffHud::Reflect(TypeBuilder<KeepOffHud>& t) {
    t.Field(MOWER_MEMBER(fadeTime)).Field(MOWER_MEMBER(shown));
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

bool KeepOffHud::TouchesPanel(const Rect& label) {
    for (const Ref<HudPanel>& panel : HudPanel::Live()) {
        Rect r;
        if (panel->ScreenRect(r) && Overlap(label, r)) return true;
    }
    return false;
}

void KeepOffHud::LateUpdate() {
    TextMesh* label = label_.Get();
    const Camera* camera = Camera::main();
    Rect mine;
    if (!label || !camera || !LabelScreenRect(*camera, mine)) return;
    const float target = TouchesPanel(mine) ? 0.0f : 1.0f;
    const float step = fadeTime > 0 ? Time::unscaledDeltaTime() / fadeTime : 1.0f;
    shown = target < shown ? std::max(target, shown - step) : std::min(target, shown + step);
    // Whoever colours the label (the bot at set-up) sets its alpha; the fade scales it.
    if (label->color.a != written_) base_ = label->color.a;
    label->color.a = base_ * shown;
    written_ = label->color.a;
    if (label->enabled() != (shown > 0.0f)) label->SetEnabled(shown > 0.0f);
}

}  // namespace mower
