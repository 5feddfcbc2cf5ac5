// Canvas, images, text, and the pressable widgets.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/text/utf8.h"
#include "platform/gameobject.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {

// Registers the UI components and implements their scaling, state changes and events. Canvas
// derives one scale from the screen size, and its size and point conversions all rest on it.
// Slider taps go through SetValue and typed text goes through SetText; both store the new value
// before raising the change event, and LateUpdate then copies the state to the linked visuals.
// Toggle instead updates its graphic directly in SetIsOn, and once in Start. Type and Backspace do
// nothing unless the field is focused, which OnTap sets.
MOWER_REGISTER(Canvas)
MOWER_REGISTER(Graphic)
MOWER_REGISTER(Image)
MOWER_REGISTER(Text)
MOWER_REGISTER(Selectable)
MOWER_REGISTER(Button)
MOWER_REGISTER(Toggle)
MOWER_REGISTER(Slider)
MOWER_REGISTER(InputField)

void RegisterCanvas(Canvas* canvas);  // ui_system.cpp

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field(MOWER_MEMBER(referenceResolution))
        .Field(MOWER_MEMBER(matchWidthOrHeight))
        .Field(MOWER_MEMBER(sortingOrder));
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
    RegisterCanvas(this);
}

float Canvas::scaleFactor() const {
    const ScaleFrom from{Screen::width(), Screen::height(), referenceResolution, matchWidthOrHeight};
    // A scale_ of zero counts as not yet computed. The inputs are compared bytewise, so ScaleFrom
    // must have no padding, or stray bytes would defeat the cache.
    if (scale_ != 0.0f && std::memcmp(&from, &scaleFrom_, sizeof from) == 0) return scale_;
    scaleFrom_ = from;
    // Sides below 1 are raised to 1 so that the divisions and logarithms stay finite.
    float w = float(std::max(1, Screen::width())), h = float(std::max(1, Screen::height()));
    float rw = std::max(1.0f, referenceResolution.x), rh = std::max(1.0f, referenceResolution.y);
    // Blend in log space so that halving one side and doubling the other cancels out.
    float lw = std::log2(w / rw), lh = std::log2(h / rh);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With a 1920x1080 reference and a 960x1080 screen, lw is -1 and lh is 0: m = 0 gives 0.5, m =
    // 1 gives 1, and m = 0.5 gives about 0.71.
    scale_ = std::exp2(lw + (lh - lw) * m);
    return scale_;
}

glm::vec2 Canvas::size() const {
    float s = scaleFactor();
    return {Screen::width() / s, Screen::height() / s};
}

// Canvas coordinates have their origin at the screen's centre. On a 1920x1080 screen at scale 2,
// (960, 540) maps to (0, 0) and (1920, 1080) to (480, 270).
glm::vec2 Canvas::ScreenToCanvas(glm::vec2 p) const {
    float s = scaleFactor();
    return {(p.x - Screen::width() * 0.5f) / s, (p.y - Screen::height() * 0.5f) / s};
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 ui) const {
    float s = scaleFactor();
    return {ui.x * s + Screen::width() * 0.5f, ui.y * s + Screen::height() * 0.5f};
}

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field(MOWER_MEMBER(color)).Field(MOWER_MEMBER(raycastTarget));
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    Canvas* found = nullptr;
    // The walk goes on to the root and overwrites found, so with nested canvases the outermost one
    // wins; null means there is none.
    for (GameObject* g = gameObject(); g; g = g->parent())
        if (auto* c = g->GetComponent<Canvas>()) found = c;
    return found;
}

void Image::Reflect(TypeBuilder<Image>& t) {
    // FormatValue indexes enum names by the stored integer, so each list must follow its enum's
    // numeric order.
    t.Field(MOWER_MEMBER(sprite))
        .Field(MOWER_MEMBER(imageType), {"Simple", "Sliced", "Filled"})
        .Field(MOWER_MEMBER(fillMethod), {"Horizontal", "Vertical", "Radial360"})
        .Field(MOWER_MEMBER(fillOrigin))
        .Field(MOWER_MEMBER(fillAmount))
        .Field(MOWER_MEMBER(preserveAspect));
}

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field(MOWER_MEMBER(text))
        .Field(MOWER_MEMBER(fontSize))
        .Field(MOWER_MEMBER(alignment),
               {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                "LowerLeft", "LowerCenter", "LowerRight"})
        .Field(MOWER_MEMBER(wrap))
        .Field(MOWER_MEMBER(upperCase))
        .Field(MOWER_MEMBER(bold))
        .Field(MOWER_MEMBER(language))
        .Field(MOWER_MEMBER(richText))
        .Field(MOWER_MEMBER(lineSpacing))
        .Field(MOWER_MEMBER(outlineColor))
        .Field(MOWER_MEMBER(outlineWidth));
}

void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Field(MOWER_MEMBER(interactable)).Field(MOWER_MEMBER(targetGraphic));
}

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // A non-interactable widget above (a disabled panel of buttons) switches its children off too.
    for (GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (auto* s = g->GetComponent<Selectable>(); s && !s->interactable) return false;
    return true;
}

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field(MOWER_MEMBER(onClick));
}

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Field(MOWER_MEMBER(isOn)).Field(MOWER_MEMBER(graphic)).Field(MOWER_MEMBER(onValueChanged));
}

void Toggle::SetIsOn(bool on, bool notify) {
    bool changed = on != isOn;
    isOn = on;
    // Applied even when the value is unchanged, which brings a graphic that was switched
    // separately back in step.
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
    if (changed && notify) onValueChanged.Invoke(EventArg::Bool(isOn));
}

void Toggle::Start() {
    // Shows the initial isOn without raising onValueChanged.
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

void Slider::Reflect(TypeBuilder<Slider>& t) {
    t.Field(MOWER_MEMBER(minValue))
        .Field(MOWER_MEMBER(maxValue))
        .Field(MOWER_MEMBER(value))
        .Field(MOWER_MEMBER(wholeNumbers))
        .Field(MOWER_MEMBER(fillRect))
        .Field(MOWER_MEMBER(handleRect))
        .Field(MOWER_MEMBER(onValueChanged));
}

void Slider::SetValue(float v, bool notify) {
    // The bounds may be given in reverse, but std::clamp needs them in order.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value;
    value = v;
    if (changed && notify) onValueChanged.Invoke(EventArg::Float(value));
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // A reversed range works too: from 10 to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::OnTap(glm::vec2 uiPoint) {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    glm::vec2 corners[4];
    rt->GetWorldCorners(corners);
    float left = corners[0].x, right = corners[2].x;
    if (right <= left) return;
    // With edges at 100 and 300, a tap at 150 gives 0.25, which on a 0 to 10 range asks for 2.5.
    float t = std::clamp((uiPoint.x - left) / (right - left), 0.0f, 1.0f);
    SetValue(minValue + t * (maxValue - minValue));
}

// Only the x anchors are written, so the vertical layout of the fill and handle is left alone.
void Slider::LateUpdate() {
    float t = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin.x = 0.0f;
        fill->anchorMax.x = t;
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin.x = t;
        handle->anchorMax.x = t;
    }
}

void InputField::Reflect(TypeBuilder<InputField>& t) {
    t.Field(MOWER_MEMBER(text))
        .Field(MOWER_MEMBER(characterLimit))
        .Field(MOWER_MEMBER(textComponent))
        .Field(MOWER_MEMBER(placeholder))
        .Field(MOWER_MEMBER(onValueChanged))
        .Field(MOWER_MEMBER(onEndEdit));
}

void InputField::SetText(const std::string& value) {
    std::string v = value;
    if (characterLimit > 0) {
        // The limit counts code points, not bytes, so the cut cannot split a multi-byte character.
        // A limit of zero or less means no limit.
        auto cps = DecodeUtf8(v);
        if (static_cast<int>(cps.size()) > characterLimit) {
            cps.resize(characterLimit);
            v = EncodeUtf8(cps);
        }
    }
    // Compared after the cut: with a limit of 3, typing "d" after "abc" yields "abc" again and
    // raises no event.
    if (v == text) return;
    text = v;
    onValueChanged.Invoke(EventArg::String(text));
}

void InputField::Type(const std::string& utf8) {
    if (!focused_) return;
    SetText(text + utf8);
}

void InputField::Backspace() {
    if (!focused_ || text.empty()) return;
    // Removes a whole code point; dropping one byte could leave broken UTF-8.
    auto cps = DecodeUtf8(text);
    cps.pop_back();
    SetText(EncodeUtf8(cps));
}

void InputField::EndEdit() {
    if (!focused_) return;
    // Cleared before the calls below, so a nested EndEdit returns early and onEndEdit is not
    // raised twice.
    focused_ = false;
    // Focus may already belong to another widget, which must keep it.
    if (UI::Focused() == this) UI::SetFocus(nullptr);
    onEndEdit.Invoke(EventArg::String(text));
}

void InputField::OnTap(glm::vec2) {
    focused_ = true;
    UI::SetFocus(this);
}

void InputField::LateUpdate() {
    if (Text* t = textComponent.Get()) t->text = text;
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text.empty());
}

}  // namespace mower
