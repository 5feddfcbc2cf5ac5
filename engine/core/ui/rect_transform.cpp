// Rectangles of UI objects: anchors in the parent's rectangle, pivot, size, anchored position.
#include <cmath>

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

Rect RectTransform::parentRect() {
    GameObject* p = gameObject()->parent();
    if (p) {
        if (auto* prt = p->GetComponent<RectTransform>()) return prt->rect();
    }
    // A top-level rectangle (the canvas's own) spans the canvas.
    glm::vec2 size{float(Screen::width()), float(Screen::height())};
    if (auto* canvas = GetComponent<Canvas>()) size = canvas->size();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

Rect RectTransform::rect() {
    if (layoutPass_ != 0 && rectPass_ == layoutPass_) return rect_;
    glm::vec2 size = sizeDelta;
    if (auto* canvas = GetComponent<Canvas>()) {
        size = canvas->size();  // a canvas is always the whole screen
    } else {
        Rect pr = parentRect();
        size += (anchorMax - anchorMin) * glm::vec2(pr.width, pr.height);
    }
    const Rect r{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    if (layoutPass_ != 0) {
        rectPass_ = layoutPass_;
        rect_ = r;
    }
    return r;
}

glm::vec2 RectTransform::AnchorReference() {
    if (GetComponent<Canvas>()) return {0.0f, 0.0f};
    Rect pr = parentRect();
    glm::vec2 lo{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
    glm::vec2 hi{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
    return lo + (hi - lo) * pivot;
}

void RectTransform::Sync() {
    glm::vec2 ref = AnchorReference();
    const glm::vec3 local = transform().localPosition();
    glm::vec2 now{local.x, local.y};
    // Someone (a tween, game code) moved the transform since the last sync: adopt it.
    if (synced_ && (now.x != lastLocal_.x || now.y != lastLocal_.y)) anchored_ = now - ref;
    glm::vec2 placed = ref + anchored_;
    transform().SetLocalPosition({placed.x, placed.y, local.z});
    lastLocal_ = placed;
    synced_ = true;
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

void RectTransform::GetWorldCorners(glm::vec2 out[4]) {
    Rect r = rect();
    const glm::vec2 local[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    // UI space is the space of the canvas the widget belongs to.
    Transform* canvasTransform = nullptr;
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (g->GetComponent<Canvas>()) canvasTransform = &g->transform();
    glm::mat4 toWorld = transform().localToWorld();
    glm::mat4 toCanvas = canvasTransform ? canvasTransform->worldToLocal() * toWorld : toWorld;
    for (int i = 0; i < 4; ++i) {
        glm::vec4 p = toCanvas * glm::vec4(local[i], 0.0f, 1.0f);
        out[i] = {p.x, p.y};
    }
}

}  // namespace mower
