// Rectangles of UI objects: anchors in the parent's rectangle, pivot, size, anchored position.
#include <cmath>

#include "engine/core/world.h"
#include "platform/gameobject.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {

MOWER_REGISTER(RectTransform)

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field(MOWER_MEMBER(anchorMin))
        .Field(MOWER_MEMBER(anchorMax))
        .Field(MOWER_MEMBER(pivot))
        .Field(MOWER_MEMBER(sizeDelta));
    ReflectAnchored(t);
}

void RectTransform::ReflectAnchored(TypeBuilder<RectTransform>& t) {
    t.Field("anchoredPosition", &RectTransform::anchored_);
}

void RectTransform::Awake() {
    Sync();
}

const RectTransform::Links& RectTransform::links() {
    const std::uint64_t stamp = World::Get().structureStamp();
    if (links_.stamp == stamp) return links_;
    links_.stamp = stamp;
    GameObject* p = gameObject()->parent();
    links_.parent = p ? p->GetComponent<RectTransform>() : nullptr;
    links_.canvas = GetComponent<Canvas>();
    links_.rootCanvas = nullptr;
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (g->GetComponent<Canvas>()) links_.rootCanvas = &g->transform();
    return links_;
}

namespace {
// The rectangle a widget is anchored in: its parent's, or the canvas (the screen without one).
Rect Outer(RectTransform* parent, const Canvas* canvas) {
    if (parent) return parent->rect();
    // A top-level rectangle (the canvas's own) spans the canvas.
    glm::vec2 size{float(Screen::width()), float(Screen::height())};
    if (canvas) size = canvas->size();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}
}  // namespace

Rect RectTransform::parentRect() {
    const Links& l = links();
    return Outer(l.parent, l.canvas);
}

Rect RectTransform::rect() {
    if (layoutPass_ != 0 && rectPass_ == layoutPass_) return rect_;
    const Links& l = links();
    Rect r;
    if (l.canvas) {
        const glm::vec2 size = l.canvas->size();  // a canvas is always the whole screen
        r = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    } else {
        r = RectIn(Outer(l.parent, l.canvas));
    }
    if (layoutPass_ != 0) {
        rectPass_ = layoutPass_;
        rect_ = r;
    }
    return r;
}

glm::vec2 RectTransform::AnchorReference() {
    const Links& l = links();
    if (l.canvas) return {0.0f, 0.0f};
    return AnchorIn(Outer(l.parent, l.canvas));
}

void RectTransform::Sync() {
    Place(transform(), AnchorReference());
}

glm::vec2 RectTransform::anchoredPosition() {
    Sync();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
    Sync();
    anchored_ = p;
    synced_ = false;  // the next sync places the transform without adopting its old position
    Sync();
}

const glm::mat4& RectTransform::CanvasInverse(const Transform& canvas) {
    const std::uint64_t stamp = canvas.worldStamp();
    if (canvasInverseOf_ != &canvas || canvasInverseStamp_ != stamp) {
        canvasInverse_ = canvas.worldToLocal();
        canvasInverseStamp_ = stamp;
        canvasInverseOf_ = &canvas;
    }
    return canvasInverse_;
}

void RectTransform::GetWorldCorners(glm::vec2 out[4]) {
    Rect r = rect();
    const glm::vec2 local[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    // UI space is the space of the canvas the widget belongs to.
    Transform* canvasTransform = links().rootCanvas;
    glm::mat4 toWorld = transform().localToWorld();
    glm::mat4 toCanvas = canvasTransform ? CanvasInverse(*canvasTransform) * toWorld : toWorld;
    for (int i = 0; i < 4; ++i) {
        glm::vec4 p = toCanvas * glm::vec4(local[i], 0.0f, 1.0f);
        out[i] = {p.x, p.y};
    }
}

}  // namespace mower
