// The UI half of a frame on the CPU: every active canvas in sortingOrder (equal orders in scene
// order), its active, enabled images and texts in hierarchy order (later siblings in front), as
// screen-pixel quads. Consecutive graphics share a batch until the sprite picture changes;
// plain images and text never break one. Sliders, buttons, toggles and input fields need nothing
// of their own here: their looks are their Images and Texts.
// Text on an unturned, unscaled widget is laid out at the screen's pixel size and snapped to whole
// pixels, so it is crisp; a scaled or turned widget scales the text it laid out at rest, so a
// pulsing button does not rasterize a new size every frame.
// Limits: screen-space canvases only; a canvas below another canvas draws as part of it.
#pragma once

#include <vector>

#include "engine/backends/gles/draw_list.h"

namespace mower {

class Canvas;
class GameObject;
class Image;
class ImageLibrary;
class Text;
class TextCache;
class UiMeshBuilder;

class UiPass {
public:
    UiPass(ImageLibrary& images, TextCache& text) : images_(images), text_(text) {}

    // Fills the UI part of `out` for a framebuffer of width x height pixels.
    void Build(DrawList& out, int width, int height);

private:
    struct Place;  // a widget's rectangle in screen pixels

    void FindCanvases(GameObject* go);
    void DrawTree(GameObject* go, const glm::mat4& canvasFromWorld, UiMeshBuilder& mesh, DrawList& out);
    void DrawImage(Image& image, const Place& place, UiMeshBuilder& mesh, DrawList& out);
    void DrawText(Text& text, const Place& place, UiMeshBuilder& mesh, DrawList& out);
    // Starts a new batch when `sprite` differs from the current batch's picture.
    void UseSprite(int sprite, DrawList& out);
    void CloseBatch(DrawList& out);

    ImageLibrary& images_;
    TextCache& text_;
    std::vector<Canvas*> canvases_;
    float scale_ = 1;               // screen pixels per canvas unit
    glm::vec2 screenCentre_{0.0f};  // pixels
    glm::vec2 pixelsPerScreenPoint_{1.0f};
    int batchSprite_ = kWhiteTexture;
    bool batchHasSprite_ = false;
};

}  // namespace mower
