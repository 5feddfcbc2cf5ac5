// UI quads from the canvases, in drawing order.
#include "engine/backends/gles/ui_pass.h"

#include <algorithm>
#include <cmath>

#include "engine/backends/gles/image_library.h"
#include "engine/backends/gles/text_cache.h"
#include "engine/backends/gles/ui_mesh_builder.h"
#include "engine/core/text/rich_tags.h"
#include "engine/core/world.h"
#include "platform/gameobject.h"
#include "platform/screen.h"
#include "platform/ui.h"

namespace mower {

struct UiPass::Place {
    Rect rect;                // the widget's rectangle in its own units
    glm::vec2 origin{0.0f};   // the widget's pivot point, pixels
    glm::vec2 right{1, 0};    // pixels per unit along the widget's x
    glm::vec2 up{0, 1};       // pixels per unit along its y
    float pixelsPerUnit = 1;  // the canvas's pixels per unit at rest

    UiFrame Frame() const {
        return {origin + rect.x * right + rect.y * up, right * rect.width, up * rect.height};
    }
    glm::vec2 TopLeft() const { return origin + rect.x * right + rect.yMax() * up; }
    // Neither turned nor scaled: one layout pixel is one screen pixel.
    bool AtRest() const {
        const float k = pixelsPerUnit, eps = 1e-3f * k;
        return std::abs(right.x - k) < eps && std::abs(right.y) < eps && std::abs(up.x) < eps &&
               std::abs(up.y - k) < eps;
    }
};

namespace {

std::pair<TextAlignH, TextAlignV> AlignOf(Text::Align a) {
    const int i = int(a);
    const TextAlignH h[3] = {TextAlignH::Left, TextAlignH::Center, TextAlignH::Right};
    const TextAlignV v[3] = {TextAlignV::Top, TextAlignV::Middle, TextAlignV::Bottom};
    return {h[std::clamp(i, 0, 8) % 3], v[std::clamp(i, 0, 8) / 3]};
}

}  // namespace

void UiPass::FindCanvases(GameObject* go) {
    if (!go->activeInHierarchy()) return;
    if (auto* canvas = go->GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) {
        canvases_.push_back(canvas);
        return;
    }
    for (GameObject* child : go->children()) FindCanvases(child);
}

void UiPass::UseSprite(int sprite, DrawList& out) {
    if (batchHasSprite_ && sprite != batchSprite_) {
        CloseBatch(out);
        out.ui.push_back({sprite, std::uint32_t(out.uiIndices.size()), 0});
    }
    batchSprite_ = sprite;
    batchHasSprite_ = true;
    out.ui.back().sprite = sprite;
}

void UiPass::CloseBatch(DrawList& out) {
    UiBatch& b = out.ui.back();
    b.indexCount = std::uint32_t(out.uiIndices.size()) - b.firstIndex;
    batchHasSprite_ = false;
}

void UiPass::Build(DrawList& out, int width, int height) {
    canvases_.clear();
    for (GameObject* root : World::Get().Roots()) FindCanvases(root);
    // Back to front; equal orders keep scene order, later in front.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    if (canvases_.empty()) return;

    // Canvases measure in screen points; the framebuffer may be denser.
    pixelsPerScreenPoint_ = {float(width) / float(std::max(1, Screen::width())),
                             float(height) / float(std::max(1, Screen::height()))};
    screenCentre_ = {width * 0.5f, height * 0.5f};
    UiMeshBuilder mesh(out.uiVertices, out.uiIndices);
    out.ui.push_back({kWhiteTexture, std::uint32_t(out.uiIndices.size()), 0});
    batchHasSprite_ = false;
    for (Canvas* canvas : canvases_) {
        scale_ = canvas->scaleFactor();
        DrawTree(canvas->gameObject(), canvas->transform().worldToLocal(), mesh, out);
    }
    CloseBatch(out);
    std::erase_if(out.ui, [](const UiBatch& b) { return b.indexCount == 0; });
}

void UiPass::DrawTree(GameObject* go, const glm::mat4& canvasFromWorld, UiMeshBuilder& mesh, DrawList& out) {
    if (!go->activeInHierarchy()) return;
    auto* rt = go->GetComponent<RectTransform>();
    if (rt) {
        bool placed = false;
        Place place;
        for (const auto& c : go->components()) {
            if (!c->typeInfo().IsA(Graphic::StaticType()) || !c->isActiveAndEnabled() || c->PendingDestroy())
                continue;
            if (!placed) {
                const glm::mat4 m = canvasFromWorld * go->transform().localToWorld();
                const glm::vec2 k = scale_ * pixelsPerScreenPoint_;
                place.rect = rt->rect();
                place.origin = glm::vec2(m[3]) * k + screenCentre_;
                place.right = glm::vec2(m[0]) * k;
                place.up = glm::vec2(m[1]) * k;
                place.pixelsPerUnit = k.y;
                placed = true;
            }
            if (c->typeInfo().IsA(Image::StaticType()))
                DrawImage(static_cast<Image&>(*c), place, mesh, out);
            else if (c->typeInfo().IsA(Text::StaticType()))
                DrawText(static_cast<Text&>(*c), place, mesh, out);
        }
    }
    for (GameObject* child : go->children()) DrawTree(child, canvasFromWorld, mesh, out);
}

void UiPass::DrawImage(Image& image, const Place& place, UiMeshBuilder& mesh, DrawList& out) {
    if (!(image.color.a > 0)) return;  // invisible hit areas cost nothing
    // A widget that cannot be pressed shows it: its own picture is drawn greyed and half clear.
    Color tint = image.color;
    if (const Selectable* widget = image.gameObject()->GetComponent<Selectable>();
        widget && !widget->interactable)
        tint = Color{tint.r * 0.78f, tint.g * 0.78f, tint.b * 0.78f, tint.a * 0.5f};
    const std::uint32_t color = PackColor(tint);
    int sprite = images_.Find(image.sprite);
    const ImageLibrary::Picture& picture = images_.Get(sprite);
    UiMode mode = UiMode::Plain;
    if (sprite != kWhiteTexture && !picture.standIn) {
        mode = UiMode::Sprite;
        UseSprite(sprite, out);
    }
    UiFrame frame = place.Frame();
    const glm::vec2 size{picture.width, picture.height};
    switch (image.imageType) {
        case Image::Type::Simple:
            if (image.preserveAspect && mode == UiMode::Sprite)
                frame = UiMeshBuilder::FitAspect(frame, size.x / size.y);
            mesh.Simple(frame, color, mode);
            break;
        case Image::Type::Sliced: {
            glm::vec4 border = image.border != glm::vec4(0.0f) ? image.border : picture.border;
            if (mode != UiMode::Sprite || border == glm::vec4(0.0f))
                mesh.Simple(frame, color, mode);
            else
                mesh.Sliced(frame, {place.rect.width, place.rect.height}, border, size, color, mode);
            break;
        }
        case Image::Type::Filled:
            mesh.Filled(frame, image.fillMethod, image.fillOrigin, image.fillAmount, color, mode);
            break;
    }
}

void UiPass::DrawText(Text& text, const Place& place, UiMeshBuilder& mesh, DrawList& out) {
    (void)out;
    if (text.text.empty() || !(text.color.a > 0) || !text_.Ready()) return;
    const float k = place.pixelsPerUnit;
    const bool atRest = place.AtRest();
    TextStyle style;
    style.role = text.bold ? FontRole::Bold : FontRole::Ui;
    // Whole pixels: glyphs are then drawn texel for texel. Laid out at the widget's rest size
    // and snapped in its own space even while it is scaled, so a pulse reuses the layout.
    style.fontSize = std::max(1.0f, std::round(text.fontSize * k));
    std::tie(style.alignH, style.alignV) = AlignOf(text.alignment);
    style.wrap = text.wrap;
    style.upperCase = text.upperCase;
    style.lineSpacing = text.lineSpacing;
    style.snapToPixels = true;
    style.language = text.language.empty() ? text_.DefaultLanguage() : NormalizeLanguage(text.language);
    style.richText = text.richText;
    const glm::vec2 rect{place.rect.width * k, place.rect.height * k};
    // Tags stay in the label's text (what game code and the runner read) but are never drawn:
    // with rich text on, the layout reads them (bold spans draw bold); off, they are taken out.
    const bool strip = !style.richText && HasRichTags(text.text);
    const TextLayoutResult& layout =
        text_.Layout(&text, strip ? StripRichTags(text.text) : text.text, style, rect);
    if (layout.quads.empty()) return;

    GlyphFrame frame;
    if (atRest) {
        const glm::vec2 tl = place.TopLeft();
        frame.topLeft = {std::round(tl.x), std::round(tl.y)};
    } else {
        frame.topLeft = place.TopLeft();
        frame.right = place.right / k;
        frame.down = -place.up / k;
    }
    if (text.outlineColor.a > 0 && text.outlineWidth > 0) {
        // The rim: the glyphs again in the outline colour at eight offsets round each one, under
        // the text and in the same draw.
        Color rim = text.outlineColor;
        rim.a *= text.color.a;
        const std::uint32_t rimColor = PackColor(rim);
        const float w = std::max(1.0f, std::round(text.outlineWidth * k));
        const glm::vec2 offsets[8] = {{-w, 0}, {w, 0}, {0, -w}, {0, w}, {-w, -w}, {w, -w}, {-w, w}, {w, w}};
        for (const glm::vec2& o : offsets) {
            GlyphFrame shifted = frame;
            shifted.topLeft += o.x * frame.right - o.y * frame.down;
            for (const GlyphQuad& q : layout.quads) mesh.Glyph(shifted, q, rimColor);
        }
    }
    const std::uint32_t color = PackColor(text.color);
    for (const GlyphQuad& q : layout.quads) mesh.Glyph(frame, q, color);
}

}  // namespace mower
