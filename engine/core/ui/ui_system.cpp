// UI upkeep each frame (rectangles re-anchored after the frame's moves), hit testing front to
// back, tap routing and the keyboard focus.
#include <algorithm>
#include <cstring>

#include "engine/core/system.h"
#include "engine/core/world.h"
#include "platform/gameobject.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {

namespace {
struct ScreenState {
    int width = 1080, height = 1920;
    float dpi = 160.0f;
};
ScreenState& ScreenData() {
    static ScreenState s;
    return s;
}
}  // namespace

int Screen::width() {
    return ScreenData().width;
}
int Screen::height() {
    return ScreenData().height;
}
float Screen::dpi() {
    return ScreenData().dpi;
}
void Screen::SetSize(int width, int height, float dpi) {
    ScreenData() = {std::max(1, width), std::max(1, height), dpi > 0 ? dpi : 160.0f};
}

class UiSystem final : public ISystem {
public:
    static UiSystem& Get() {
        static UiSystem system;
        static bool added = (World::Get().AddSystem(&system), true);
        (void)added;
        return system;
    }

    int Order() const override { return 100; }  // after tweens and game code moved things

    // A finger lifted close to where it went down is a tap on the UI.
    void Update() override {
        const float slop = 40.0f * float(Screen::height()) / 1920.0f;
        for (const Touch& t : Input::touches())
            if (t.phase == TouchPhase::Ended && glm::distance(t.position, t.startPosition) <= slop)
                UI::Tap(t.position);
    }

    void LateUpdate() override {
        RectTransform::layoutPass_ = ++RectTransform::lastLayoutPass_;
        for (Canvas* canvas : LiveCanvases()) SyncKept(canvas);  // syncing never asks again
        RectTransform::layoutPass_ = 0;
    }
    void Reset() override {
        canvases.clear();
        trees.clear();
        focus.Reset();
    }
    void OnComponentDestroyed(Component* c) override {
        if (focus.Get() == c) focus.Reset();
    }

    // The list is rebuilt in place each call (no allocation once it has grown), so a caller
    // that may call this again while walking it takes a copy.
    const std::vector<Canvas*>& LiveCanvases() {
        std::erase_if(canvases, [](const Ref<Canvas>& c) { return !c; });
        std::vector<Canvas*>& out = live;
        out.clear();
        for (auto& c : canvases)
            if (c->isActiveAndEnabled()) out.push_back(c.Get());
        // Back to front; equal orders keep creation order (later in front). An insertion sort:
        // stable, and a handful of canvases needs no scratch buffer.
        for (std::size_t i = 1; i < out.size(); ++i) {
            Canvas* c = out[i];
            std::size_t j = i;
            for (; j > 0 && c->sortingOrder < out[j - 1]->sortingOrder; --j) out[j] = out[j - 1];
            out[j] = c;
        }
        return out;
    }

    static void SyncTree(GameObject* go) {
        if (!go->activeInHierarchy()) return;
        if (auto* rt = go->GetComponent<RectTransform>()) rt->Sync();
        for (GameObject* child : go->children()) SyncTree(child);
    }

    // A canvas's objects in the order SyncTree visits them, each with its rectangle, a canvas on
    // it, its parent's place in the list and the end of its subtree (an inactive object is passed
    // over with what lies below it). Made again when the world's objects change; activation is
    // read as the list is walked.
    struct KeptTree {
        struct Node {
            GameObject* go;
            RectTransform* rt;
            Transform* transform;
            const Canvas* canvas;  // on this object
            std::uint32_t parent;  // kNone for the canvas's own object
            std::uint32_t end;
        };
        static constexpr std::uint32_t kNone = ~0u;
        const Canvas* canvas = nullptr;
        std::uint64_t stamp = 0;
        std::vector<Node> nodes;
        std::vector<Rect> rects;  // this pass's rectangle of each node that has one
        // What a widget's rectangle and place were worked out from in the last pass, as it stood
        // after it: the same bits again mean the same rectangle and nothing to move.
        struct Inputs {
            Rect outer;
            glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored, local;
        };
        static_assert(sizeof(Inputs) == 16 * sizeof(float));
        std::vector<Inputs> inputs;
        std::vector<unsigned char> known;  // inputs[i] holds a pass's
    };

    static void Flatten(GameObject* go, std::uint32_t parent, std::vector<KeptTree::Node>& out) {
        const auto at = static_cast<std::uint32_t>(out.size());
        out.push_back(
            {go, go->GetComponent<RectTransform>(), &go->transform(), go->GetComponent<Canvas>(), parent, 0});
        for (GameObject* child : go->children()) Flatten(child, at, out);
        out[at].end = static_cast<std::uint32_t>(out.size());
    }

    KeptTree& TreeOf(Canvas* canvas) {
        for (KeptTree& t : trees)
            if (t.canvas == canvas) return t;
        // A canvas made since: a slot of a canvas no longer live, or a new one. (A new canvas
        // moves the stamp, so a slot found by a reused address is made again as well.)
        for (KeptTree& t : trees)
            if (std::find(live.begin(), live.end(), t.canvas) == live.end()) {
                t.canvas = canvas;
                t.stamp = 0;
                return t;
            }
        trees.emplace_back().canvas = canvas;
        return trees.back();
    }

    // SyncTree over the kept list: each rectangle worked out once from its parent's, as
    // RectTransform::rect() and Sync() would, without asking the objects for their components.
    void SyncKept(Canvas* canvas) {
        KeptTree& tree = TreeOf(canvas);
        const std::uint64_t stamp = World::Get().structureStamp();
        if (tree.stamp != stamp) {
            tree.stamp = stamp;
            tree.nodes.clear();
            Flatten(canvas->gameObject(), KeptTree::kNone, tree.nodes);
            tree.rects.resize(tree.nodes.size());
            tree.inputs.resize(tree.nodes.size());
            tree.known.assign(tree.nodes.size(), 0);
        }
        const std::vector<KeptTree::Node>& nodes = tree.nodes;
        const std::uint64_t pass = RectTransform::layoutPass_;
        const Rect screen{-float(Screen::width()) * 0.5f, -float(Screen::height()) * 0.5f,
                          float(Screen::width()), float(Screen::height())};
        for (std::size_t i = 0; i < nodes.size();) {
            const KeptTree::Node& n = nodes[i];
            if (!n.go->activeInHierarchy()) {
                i = n.end;
                continue;
            }
            if (RectTransform* rt = n.rt) {
                Rect r;
                if (rt->rectPass_ == pass) {
                    r = rt->rect_;  // laid out already in this pass (a canvas inside another)
                    rt->Sync();
                } else if (n.canvas) {
                    const glm::vec2 size = n.canvas->size();
                    r = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
                    rt->Place(*n.transform, {0.0f, 0.0f});
                } else {
                    Rect outer;
                    if (n.parent == KeptTree::kNone)
                        outer = rt->parentRect();
                    else if (nodes[n.parent].rt)
                        outer = tree.rects[n.parent];
                    else
                        outer = screen;
                    const glm::vec3& local = n.transform->localPosition();
                    KeptTree::Inputs in{outer,         rt->anchorMin, rt->anchorMax,     rt->pivot,
                                        rt->sizeDelta, rt->anchored_, {local.x, local.y}};
                    if (tree.known[i] && rt->synced_ && std::memcmp(&in, &tree.inputs[i], sizeof in) == 0) {
                        r = tree.rects[i];  // nothing it depends on changed: Place would leave it be
                    } else {
                        r = rt->RectIn(outer);
                        rt->Place(*n.transform, rt->AnchorIn(outer));
                        in.anchored = rt->anchored_;
                        in.local = {local.x, local.y};  // read again: Place may have moved it
                        tree.inputs[i] = in;
                        tree.known[i] = 1;
                    }
                }
                rt->rect_ = r;
                rt->rectPass_ = pass;
                tree.rects[i] = r;
            }
            ++i;
        }
    }

    static void CollectGraphics(GameObject* go, std::vector<Graphic*>& out) {
        if (!go->activeInHierarchy()) return;
        for (auto& c : go->components())
            if (c->typeInfo().IsA(Graphic::StaticType())) out.push_back(static_cast<Graphic*>(c.get()));
        for (GameObject* child : go->children()) CollectGraphics(child, out);
    }

    std::vector<Ref<Canvas>> canvases;
    std::vector<Canvas*> live;  // LiveCanvases' list, kept for its storage
    std::vector<KeptTree> trees;
    Ref<InputField> focus;
};

void RegisterCanvas(Canvas* canvas) {
    UiSystem::Get().canvases.push_back(Ref<Canvas>(canvas));
}

namespace {
bool GraphicContains(Graphic* g, Canvas* canvas, glm::vec2 screen) {
    RectTransform* rt = g->rectTransform();
    if (!rt) return false;
    glm::vec2 ui = canvas->ScreenToCanvas(screen);
    // Into the widget's own space, through the canvas's transform and the widget's chain.
    glm::vec3 world = canvas->transform().TransformPoint(glm::vec3(ui, 0.0f));
    glm::vec3 local = g->transform().InverseTransformPoint(world);
    return rt->rect().Contains({local.x, local.y});
}

Selectable* SelectableOf(GameObject* go) {
    for (GameObject* g = go; g; g = g->parent())
        if (auto* s = g->GetComponent<Selectable>(); s && s->isActiveAndEnabled()) return s;
    return nullptr;
}
}  // namespace

Graphic* UI::HitTest(glm::vec2 screen) {
    // A copy: syncing below must not see the list rebuilt under it.
    const std::vector<Canvas*> canvases = UiSystem::Get().LiveCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        UiSystem::SyncTree((*it)->gameObject());
        std::vector<Graphic*> graphics;
        UiSystem::CollectGraphics((*it)->gameObject(), graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            if (!(*g)->raycastTarget || !(*g)->isActiveAndEnabled()) continue;
            if (GraphicContains(*g, *it, screen)) return *g;
        }
    }
    return nullptr;
}

Selectable* UI::Tap(glm::vec2 screen) {
    Graphic* hit = HitTest(screen);
    InputField* focused = Focused();
    Selectable* target = hit ? SelectableOf(hit->gameObject()) : nullptr;
    // A tap anywhere else ends the edit of the focused field first.
    if (focused && focused != target) focused->EndEdit();
    if (!target || !target->IsInteractable()) return nullptr;
    Canvas* canvas = hit->canvas();
    glm::vec2 ui = canvas ? canvas->ScreenToCanvas(screen) : screen;
    target->OnTap(ui);
    return target;
}

bool UI::ScreenCenterOf(GameObject* go, glm::vec2& out) {
    auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
    if (!rt) return false;
    Canvas* canvas = nullptr;
    for (GameObject* g = go; g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) canvas = c;
    if (!canvas) return false;
    UiSystem::SyncTree(canvas->gameObject());
    glm::vec2 corners[4];
    rt->GetWorldCorners(corners);
    glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
    glm::vec3 ui =
        canvas->transform().InverseTransformPoint(canvas->transform().TransformPoint(glm::vec3(centre, 0)));
    out = canvas->CanvasToScreen({ui.x, ui.y});
    return true;
}

bool UI::IsOverWidget(glm::vec2 screen) {
    Graphic* hit = HitTest(screen);
    return hit && SelectableOf(hit->gameObject());
}

InputField* UI::Focused() {
    return UiSystem::Get().focus.Get();
}
void UI::SetFocus(InputField* field) {
    UiSystem::Get().focus = Ref<InputField>(field);
}

}  // namespace mower
