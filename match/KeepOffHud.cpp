// Name labels that fade away from the HUD panels and give way to nearer bots' labels.
#include "match/KeepOffHud.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "match/HudPanel.h"
#include "platform/gameobject.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace mower {

MOWER_REGISTER(KeepOffHud)

namespace {

// Width of one code point as a share of the line height: a little above the UI face's average,
// so the rectangle holds the widest bot nicknames as drawn (checked against the renderer).
constexpr float kAdvance = 0.5f;
// A label that holds its ground keeps it until the other bot is this share nearer the camera (a
// bot's length or so at the match camera's distance), so two bots side by side do not swap.
constexpr float kNearerBy = 0.03f;
// Reference pixels two labels must overlap by before the farther gives way, and must be clear by
// before it comes back.
constexpr float kClear = 6.0f;

std::vector<Ref<KeepOffHud>>& Labels() {
    static std::vector<Ref<KeepOffHud>> labels;
    return labels;
}

struct Placed {
    KeepOffHud* label;
    Rect rect;
    float key;    // depth, less for a label that held its ground
    float panel;  // the panel fade, 0..1
};

// Kept across frames for their storage.
std::vector<Placed>& PlacedScratch() {
    static std::vector<Placed> placed;
    return placed;
}
std::vector<Rect>& PanelScratch() {
    static std::vector<Rect> panels;
    return panels;
}
std::uint64_t& LastPass() {
    static std::uint64_t frame = ~std::uint64_t(0);
    return frame;
}

float GapTo(const std::vector<Rect>& panels, const Rect& label) {
    float gap2 = 1e18f;
    for (const Rect& r : panels) {
        const float dx = std::max({r.xMin() - label.xMax(), label.xMin() - r.xMax(), 0.0f});
        const float dy = std::max({r.yMin() - label.yMax(), label.yMin() - r.yMax(), 0.0f});
        gap2 = std::min(gap2, dx * dx + dy * dy);
    }
    return gap2 >= 1e18f ? 1e9f : std::sqrt(gap2);
}

float Gap(const Rect& a, const Rect& b) {
    const float dx = std::max({b.xMin() - a.xMax(), a.xMin() - b.xMax(), 0.0f});
    const float dy = std::max({b.yMin() - a.yMax(), a.yMin() - b.yMax(), 0.0f});
    return std::sqrt(dx * dx + dy * dy);
}

void MeasurePanels(std::vector<Rect>& out) {
    out.clear();
    for (const Ref<HudPanel>& panel : HudPanel::Live()) {
        Rect r;
        if (panel->ScreenRect(r)) out.push_back(r);
    }
}

// The panels that may reach a label inside `labels` (the box round every label's rectangle).
// Measuring a panel's layout is the dear part of the pass, and HUD panels stand still: one
// measured lately that lay more than `slack` clear of every label is passed over, so only those
// near a label (and any not shown at the last look, which may have just come up) are measured.
void MeasurePanelsNear(std::vector<Rect>& out, const Rect& labels, float slack, glm::vec2 screen) {
    constexpr std::uint64_t kRecheck = 30;  // frames a far panel may go unmeasured
    static glm::vec2 lastScreen{0.0f};
    const bool resized = screen != lastScreen;  // a new size or turn moves every panel
    lastScreen = screen;
    const std::uint64_t now = Time::frameCount();
    out.clear();
    for (const Ref<HudPanel>& panel : HudPanel::Live()) {
        Rect r;
        std::uint64_t when = 0;
        if (!resized && panel->LastRect(r, when) && now - when < kRecheck && Gap(r, labels) > slack) continue;
        if (panel->ScreenRect(r)) out.push_back(r);
    }
}

// Whether a and b overlap by more than `by` pixels both across and up (a negative `by` asks for
// a gap of that much).
bool Overlap(const Rect& a, const Rect& b, float by) {
    const float across = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    const float up = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    return across > by && up > by;
}

}  // namespace

void KeepOffHud::Reflect(TypeBuilder<KeepOffHud>& t) {
    t.Field(MOWER_MEMBER(fadeDistance)).Field(MOWER_MEMBER(giveWayTime)).Field(MOWER_MEMBER(shown));
}

void KeepOffHud::Awake() {
    label_ = GetComponent<TextMesh>();
}

void KeepOffHud::OnEnable() {
    std::vector<Ref<KeepOffHud>>& labels = Labels();
    std::erase_if(labels, [this](const Ref<KeepOffHud>& l) { return !l || l.Get() == this; });
    labels.emplace_back(this);
    PlacedScratch().reserve(labels.capacity());
}

void KeepOffHud::OnDisable() {
    std::erase_if(Labels(), [this](const Ref<KeepOffHud>& l) { return !l || l.Get() == this; });
}

KeepOffHud::View KeepOffHud::ViewOf(const Camera& camera) {
    View v;
    v.viewProjection = camera.viewProjection();
    v.origin = camera.pixelOrigin();
    v.size = {float(camera.pixelWidth()), float(camera.pixelHeight())};
    v.nearPlane = camera.nearClipPlane;
    // As the renderer sizes text: perspective, over the camera's own viewport.
    const float fov = glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f));
    v.pixelsPerUnitAtOne = v.size.y * 0.5f / std::tan(fov * 0.5f);
    v.unit = TextMesh::ScreenUnit(v.size.x, v.size.y);
    return v;
}

bool KeepOffHud::Place(const View& view, Rect& out, float& depth) const {
    const TextMesh* label = label_.Get();
    if (!label || label->text.empty()) return false;
    const Transform& t = label->transform();
    const glm::vec4 clip = view.viewProjection * glm::vec4(t.position(), 1.0f);
    if (!(clip.w > view.nearPlane)) return false;
    depth = clip.w;
    const float sx = view.origin.x + (clip.x / clip.w + 1.0f) * 0.5f * view.size.x;
    const float sy = view.origin.y + (clip.y / clip.w + 1.0f) * 0.5f * view.size.y;

    if (!measuredOnce_ || label->text != measured_) {
        measured_ = label->text;
        measuredOnce_ = true;
        int points = 0;
        widest_ = 0;
        lines_ = 1;
        for (unsigned char ch : measured_) {
            if (ch == '\n') {
                points = 0;
                ++lines_;
                continue;
            }
            if ((ch & 0xC0) != 0x80) widest_ = std::max(widest_, ++points);
        }
    }
    // Line height in pixels, as the renderer sizes it: perspective, but never under the label's
    // least screen height.
    const glm::vec3 scale = glm::abs(t.lossyScale());
    float line = label->characterSize * scale.y * view.pixelsPerUnitAtOne / depth;
    line = std::max(line, label->minScreenHeight * view.unit);
    const float rim = label->outlineColor.a > 0 ? label->outlineWidth * line : 0.0f;
    const float w = float(widest_) * kAdvance * line * (scale.x / std::max(scale.y, 1e-6f)) + 2 * rim;
    const float h = float(lines_) * line + 2 * rim;
    float x = sx - w * 0.5f;
    if (label->alignment == TextMesh::Alignment::Left) x = sx - rim;
    if (label->alignment == TextMesh::Alignment::Right) x = sx - w + rim;
    out = Rect{x, sy - h * 0.5f, w, h};
    return true;
}

bool KeepOffHud::LabelScreenRect(const Camera& camera, Rect& out) const {
    float depth = 0;
    return Place(ViewOf(camera), out, depth);
}

float KeepOffHud::GapToPanels(const Rect& label) {
    std::vector<Rect>& panels = PanelScratch();
    MeasurePanels(panels);
    return GapTo(panels, label);
}

void KeepOffHud::LateUpdate() {
    // The label that ran the last pass being called again means a new frame even if the count
    // reads the same (a world started over, as tests do).
    static const KeepOffHud* ranLast = nullptr;
    if (LastPass() == Time::frameCount() && ranLast != this) return;
    LastPass() = Time::frameCount();
    ranLast = this;
    Pass();
}

void KeepOffHud::Pass() {
    const Camera* camera = Camera::main();
    if (!camera) return;
    const View view = ViewOf(*camera);
    std::vector<Placed>& placed = PlacedScratch();
    placed.clear();

    const float screenX0 = view.origin.x, screenX1 = view.origin.x + view.size.x;
    const float screenY0 = view.origin.y, screenY1 = view.origin.y + view.size.y;
    for (const Ref<KeepOffHud>& ref : Labels()) {
        KeepOffHud* k = ref.Get();
        if (!k || !k->label_) continue;
        Rect r;
        float depth = 0;
        // Behind the camera or wholly off screen: nothing to draw, nothing to decide.
        if (!k->Place(view, r, depth)) continue;
        if (r.xMax() < screenX0 || r.xMin() > screenX1 || r.yMax() < screenY0 || r.yMin() > screenY1)
            continue;
        placed.push_back({k, r, k->wins_ ? depth * (1.0f - kNearerBy) : depth, 1.0f});
    }
    if (placed.empty()) return;

    // Then the panels near them, and each label's fade by its gap to the nearest.
    Rect all = placed.front().rect;
    float reachMost = 0;
    for (const Placed& p : placed) {
        const float x0 = std::min(all.xMin(), p.rect.xMin()), y0 = std::min(all.yMin(), p.rect.yMin());
        all =
            Rect{x0, y0, std::max(all.xMax(), p.rect.xMax()) - x0, std::max(all.yMax(), p.rect.yMax()) - y0};
        reachMost = std::max(reachMost, p.label->fadeDistance * view.unit);
    }
    std::vector<Rect>& panels = PanelScratch();
    MeasurePanelsNear(panels, all, reachMost + 0.1f * view.size.y, view.size);
    for (Placed& p : placed) {
        const float reach = p.label->fadeDistance * view.unit;
        const float gap = GapTo(panels, p.rect);
        p.panel = reach > 0 ? std::clamp(gap / reach, 0.0f, 1.0f) : (gap > 0 ? 1.0f : 0.0f);
    }

    // Nearest first; then each label gives way to any nearer one still showing that it overlaps.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.key < b.key; });
    const float clear = kClear * view.unit;
    const float step = Time::unscaledDeltaTime();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        Placed& p = placed[i];
        KeepOffHud* k = p.label;
        bool wins = p.panel > 0.0f;
        for (std::size_t j = 0; wins && j < i; ++j)
            if (placed[j].panel > 0.0f && placed[j].label->wins_ &&
                Overlap(p.rect, placed[j].rect, k->wins_ ? clear : -clear))
                wins = false;
        // A label under a panel does not hold its ground for when it comes out.
        k->wins_ = wins;
        const float fade = k->giveWayTime > 0 ? step / k->giveWayTime : 1.0f;
        if (p.panel > 0.0f) k->giveWay_ = std::clamp(k->giveWay_ + (wins ? fade : -fade), 0.0f, 1.0f);

        TextMesh* label = k->label_.Get();
        k->shown = p.panel * k->giveWay_;
        // Whoever colours the label (the bot at set-up) sets its alpha; the fade scales it.
        if (label->color.a != k->written_) k->base_ = label->color.a;
        label->color.a = k->base_ * k->shown;
        k->written_ = label->color.a;
        if (label->enabled() != (k->shown > 0.0f)) label->SetEnabled(k->shown > 0.0f);
    }
}

}  // namespace mower
