// The UI object model: a canvas with a reference resolution, rectangles with anchors and pivot,
// images, text labels, sliders, buttons, toggles and text input fields, and tap routing to the
// front-most widget. UI space is in canvas units (reference pixels), y up, the canvas centre at 0.
// Widgets draw in hierarchy order (later siblings in front); canvases by sortingOrder.
#pragma once

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "platform/component.h"
#include "platform/reflect.h"
#include "platform/transform.h"

namespace mower {

class Canvas;

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: the lower-left corner
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
};

// The rectangle of a UI object inside its parent's rectangle. The anchored position is kept in
// step with the transform's local position (a tween may move either).
class RectTransform : public Component {
    MOWER_COMPONENT(RectTransform, Component)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 sizeDelta{100.0f, 100.0f};
    static void Reflect(TypeBuilder<RectTransform>& t);

    glm::vec2 anchoredPosition();
    void SetAnchoredPosition(glm::vec2 p);
    // The rectangle in the object's own space, relative to its pivot.
    Rect rect();
    // The parent's rectangle in the parent's space (the canvas's for a top-level widget).
    Rect parentRect();
    // Corners in UI space: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(glm::vec2 out[4]);
    // Re-applies anchors after the parent's rectangle or the anchored position changed.
    void Sync();

    void Awake() override;

private:
    // What the rectangle depends on, looked up again only when the world's objects changed
    // (World::structureStamp): the parent's rectangle, a canvas on this object, and the
    // outermost canvas above (whose space the corners are given in).
    struct Links {
        RectTransform* parent = nullptr;
        Canvas* canvas = nullptr;
        Transform* rootCanvas = nullptr;
        std::uint64_t stamp = 0;
    };
    const Links& links();
    Links links_;
    // The outermost canvas's world-to-local matrix, kept while that transform's world stamp holds.
    const glm::mat4& CanvasInverse(const Transform& canvas);
    glm::mat4 canvasInverse_{1.0f};
    std::uint64_t canvasInverseStamp_ = 0;
    const Transform* canvasInverseOf_ = nullptr;
    glm::vec2 AnchorReference();
    // The pieces of rect() and Sync() given the rectangle it is anchored in (not for a canvas).
    // (Inline: the layout pass runs them for every widget every frame.)
    Rect RectIn(const Rect& outer) const {
        const glm::vec2 size = sizeDelta + (anchorMax - anchorMin) * glm::vec2(outer.width, outer.height);
        return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    }
    glm::vec2 AnchorIn(const Rect& pr) const {
        glm::vec2 lo{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
        glm::vec2 hi{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
        return lo + (hi - lo) * pivot;
    }
    // Adopts a move of the transform (this object's), then places it at ref + anchored.
    void Place(Transform& t, glm::vec2 ref) {
        const glm::vec3& local = t.localPosition();
        const glm::vec2 now{local.x, local.y};
        // Someone (a tween, game code) moved the transform since the last sync: adopt it.
        if (synced_ && (now.x != lastLocal_.x || now.y != lastLocal_.y)) anchored_ = now - ref;
        const glm::vec2 placed = ref + anchored_;
        // Written only when it moves, so a settled widget's transform reads as unchanged.
        if (placed.x != now.x || placed.y != now.y || std::signbit(placed.x) != std::signbit(now.x) ||
            std::signbit(placed.y) != std::signbit(now.y))
            t.SetLocalPosition({placed.x, placed.y, local.z});
        lastLocal_ = placed;
        synced_ = true;
    }
    glm::vec2 anchored_{0.0f};
    glm::vec2 lastLocal_{0.0f};
    bool synced_ = false;
    // While the UI system syncs its trees nothing changes a rectangle (syncing moves positions
    // only), so each one is worked out once per pass instead of once per descendant asking.
    static inline std::uint64_t layoutPass_ = 0;  // the pass under way, 0 outside one
    static inline std::uint64_t lastLayoutPass_ = 0;
    std::uint64_t rectPass_ = 0;
    Rect rect_{};
    friend class UiSystem;
    static void ReflectAnchored(TypeBuilder<RectTransform>& t);
};

// The root of a UI tree. Its rectangle is the screen in canvas units.
class Canvas : public Component {
    MOWER_COMPONENT(Canvas, Component)
public:
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.5f;  // 0 = scale by width, 1 = by height (log-blended between)
    int sortingOrder = 0;
    static void Reflect(TypeBuilder<Canvas>& t);

    float scaleFactor() const;                               // screen pixels per canvas unit
    glm::vec2 size() const;                                  // the canvas in canvas units
    glm::vec2 ScreenToCanvas(glm::vec2 screenPixels) const;  // origin bottom-left -> UI space
    glm::vec2 CanvasToScreen(glm::vec2 ui) const;
    void Awake() override;

private:
    // The last scale worked out and what it was worked out from (the screen and the fields above,
    // compared bit for bit).
    struct ScaleFrom {
        int width = 0, height = 0;
        glm::vec2 reference{0.0f};
        float match = 0.0f;
    };
    mutable ScaleFrom scaleFrom_;
    mutable float scale_ = 0.0f;
};

// Anything drawn on a canvas.
class Graphic : public Component {
    MOWER_COMPONENT(Graphic, Component)
public:
    Color color;
    bool raycastTarget = true;
    static void Reflect(TypeBuilder<Graphic>& t);
    RectTransform* rectTransform() const;
    Canvas* canvas() const;
};

class Image : public Graphic {
    MOWER_COMPONENT(Image, Graphic)
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    std::string sprite;  // picture by resource name ("" = plain colour)
    Type imageType = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;       // 0 = left/bottom, 1 = right/top
    float fillAmount = 1.0f;  // 0..1, used when the type is Filled
    bool preserveAspect = false;
    glm::vec4 border{0.0f};  // sliced borders in pixels: left, bottom, right, top
    static void Reflect(TypeBuilder<Image>& t);
};

class Text : public Graphic {
    MOWER_COMPONENT(Text, Graphic)
public:
    enum class Align {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    std::string text;
    float fontSize = 40.0f;  // canvas units
    Align alignment = Align::MiddleCenter;
    bool wrap = true;
    bool upperCase = false;
    bool bold = false;
    float lineSpacing = 1.0f;
    // The language of the text ("ja", "zh-Hans", "cn", "ar", ...) when it is not the device's:
    // picks the face for Han characters and the local shaping and line-breaking rules. A text
    // the dictionary handed out reversed is drawn in its logical order whatever this says.
    std::string language;
    // Rich-text tags (<b>, and <i>, <color=...>, <size=...> taken out) are read, not shown.
    bool richText = true;
    // A dark rim round every glyph so coloured text reads on any panel: drawn in outlineColor
    // (off while its alpha is 0), outlineWidth canvas units out, under the glyphs themselves.
    Color outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float outlineWidth = 2.0f;
    static void Reflect(TypeBuilder<Text>& t);
    Text() { raycastTarget = false; }
};

// Widgets the player can press.
class Selectable : public Component {
    MOWER_COMPONENT(Selectable, Component)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    static void Reflect(TypeBuilder<Selectable>& t);
    // A tap released over the widget (already checked: active, interactable, front-most).
    virtual void OnTap(glm::vec2 /*uiPoint*/) {}
    bool IsInteractable() const;
};

class Button : public Selectable {
    MOWER_COMPONENT(Button, Selectable)
public:
    UiEvent onClick;
    static void Reflect(TypeBuilder<Button>& t);
    void OnTap(glm::vec2) override { onClick.Invoke(); }
};

class Toggle : public Selectable {
    MOWER_COMPONENT(Toggle, Selectable)
public:
    bool isOn = false;
    Ref<Graphic> graphic;    // the check mark: shown while on
    UiEvent onValueChanged;  // passes the new state
    static void Reflect(TypeBuilder<Toggle>& t);
    void SetIsOn(bool on, bool notify = true);
    void OnTap(glm::vec2) override { SetIsOn(!isOn); }
    void Start() override;
};

class Slider : public Selectable {
    MOWER_COMPONENT(Slider, Selectable)
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;    // stretched to the value along x
    Ref<RectTransform> handleRect;  // placed at the value
    UiEvent onValueChanged;
    static void Reflect(TypeBuilder<Slider>& t);
    void SetValue(float v, bool notify = true);
    float normalizedValue() const;
    void OnTap(glm::vec2 uiPoint) override;
    void LateUpdate() override;  // keeps the fill and handle where the value says
};

class InputField : public Selectable {
    MOWER_COMPONENT(InputField, Selectable)
public:
    std::string text;
    int characterLimit = 0;  // 0 = no limit (counted in characters, not bytes)
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;  // shown while the text is empty
    UiEvent onValueChanged;    // passes the text
    UiEvent onEndEdit;         // passes the text
    static void Reflect(TypeBuilder<InputField>& t);

    bool isFocused() const { return focused_; }
    void SetText(const std::string& value);
    // Typing, as the keyboard delivers it (UTF-8); respects the limit.
    void Type(const std::string& utf8);
    void Backspace();
    void EndEdit();
    void OnTap(glm::vec2) override;
    void LateUpdate() override;

private:
    bool focused_ = false;
};

// Routing of taps and keyboard text to widgets.
class UI {
public:
    // A tap at a screen point (pixels, origin bottom-left). Returns the widget that took it
    // (nullptr when the front-most thing hit is not an interactable widget, or nothing is hit).
    static Selectable* Tap(glm::vec2 screenPixels);
    // The front-most raycast-target graphic at a screen point.
    static Graphic* HitTest(glm::vec2 screenPixels);
    // Whether a screen point lies on a pressable widget (the joystick leaves such fingers alone).
    static bool IsOverWidget(glm::vec2 screenPixels);
    // Screen centre of a UI object's rectangle (what `click PATH` taps).
    static bool ScreenCenterOf(GameObject* go, glm::vec2& out);
    // The focused text field, if any; keyboard text goes there.
    static InputField* Focused();
    static void SetFocus(InputField* field);
};

}  // namespace mower
