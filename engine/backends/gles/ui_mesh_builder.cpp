// UI quads. Fills are cut geometrically rather than by alpha tests, so a fill bar costs the same
// few triangles at any amount and its edge stays crisp.
#include "engine/backends/gles/ui_mesh_builder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace mower {

std::uint32_t UiMeshBuilder::Vertex(glm::vec2 p, glm::vec2 uv, std::uint32_t color, UiMode mode) {
    vertices_.push_back({p, uv, color, float(mode)});
    return std::uint32_t(vertices_.size() - 1);
}

void UiMeshBuilder::Quad(const UiFrame& f, glm::vec4 part, glm::vec4 st, std::uint32_t color, UiMode mode) {
    if (part.x >= part.z || part.y >= part.w) return;
    // Corners bottom-left, top-left, top-right, bottom-right; t runs down the picture.
    std::uint32_t a = Vertex(f.At(part.x, part.y), {st.x, st.w}, color, mode);
    std::uint32_t b = Vertex(f.At(part.x, part.w), {st.x, st.y}, color, mode);
    std::uint32_t c = Vertex(f.At(part.z, part.w), {st.z, st.y}, color, mode);
    std::uint32_t d = Vertex(f.At(part.z, part.y), {st.z, st.w}, color, mode);
    indices_.insert(indices_.end(), {a, b, c, a, c, d});
}

void UiMeshBuilder::Simple(const UiFrame& f, std::uint32_t color, UiMode mode) {
    Quad(f, {0, 0, 1, 1}, {0, 0, 1, 1}, color, mode);
}

void UiMeshBuilder::Sliced(const UiFrame& f, glm::vec2 size, glm::vec4 border, glm::vec2 picture,
                           std::uint32_t color, UiMode mode) {
    if (size.x <= 0 || size.y <= 0 || picture.x <= 0 || picture.y <= 0) return;
    border = glm::max(border, glm::vec4(0.0f));
    // Borders never overlap: a button smaller than its corners shrinks them evenly.
    float kx = border.x + border.z > size.x ? size.x / (border.x + border.z) : 1.0f;
    float ky = border.y + border.w > size.y ? size.y / (border.y + border.w) : 1.0f;
    // Rectangle fractions (u across, v up) and picture fractions (s across, t down).
    const float u[4] = {0, border.x * kx / size.x, 1 - border.z * kx / size.x, 1};
    const float v[4] = {0, border.y * ky / size.y, 1 - border.w * ky / size.y, 1};
    const float s[4] = {0, border.x / picture.x, 1 - border.z / picture.x, 1};
    const float t[4] = {1, 1 - border.y / picture.y, border.w / picture.y, 0};  // bottom row first
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            Quad(f, {u[i], v[j], u[i + 1], v[j + 1]}, {s[i], t[j + 1], s[i + 1], t[j]}, color, mode);
}

void UiMeshBuilder::Filled(const UiFrame& f, Image::FillMethod method, int origin, float amount,
                           std::uint32_t color, UiMode mode) {
    if (!(amount > 0)) return;  // NaN too
    amount = std::min(amount, 1.0f);
    if (method == Image::FillMethod::Horizontal) {
        float a = origin == 1 ? 1 - amount : 0, b = origin == 1 ? 1 : amount;
        Quad(f, {a, 0, b, 1}, {a, 0, b, 1}, color, mode);
        return;
    }
    if (method == Image::FillMethod::Vertical) {
        float a = origin == 1 ? 1 - amount : 0, b = origin == 1 ? 1 : amount;
        Quad(f, {0, a, 1, b}, {0, 1 - b, 1, 1 - a}, color, mode);
        return;
    }
    // Radial: a fan from the centre to the rectangle's edge. Between the corners (at 45 degrees
    // in the unit square) the edge is straight, so the corners and both ends are all it needs.
    constexpr float kStart[4] = {-90, 0, 90, 180};
    const float start = glm::radians(kStart[std::clamp(origin, 0, 3)]);
    const float end = start - amount * glm::two_pi<float>();
    auto edge = [](float angle) {
        glm::vec2 d{std::cos(angle), std::sin(angle)};
        return d / std::max(std::abs(d.x), std::abs(d.y));
    };
    auto vertexAt = [&](glm::vec2 sq) {
        glm::vec2 uv = (sq + 1.0f) * 0.5f;
        return Vertex(f.At(uv.x, uv.y), {uv.x, 1 - uv.y}, color, mode);
    };
    const std::uint32_t centre = vertexAt({0, 0});
    std::uint32_t prev = vertexAt(edge(start));
    const float quarter = glm::half_pi<float>();
    // The first corner clockwise after the start: corners sit at 45 + 90k degrees.
    float corner = std::floor((start - quarter * 0.5f) / quarter) * quarter + quarter * 0.5f;
    if (corner >= start - 1e-6f) corner -= quarter;
    for (; corner > end + 1e-6f; corner -= quarter) {
        std::uint32_t next = vertexAt(edge(corner));
        indices_.insert(indices_.end(), {centre, prev, next});
        prev = next;
    }
    std::uint32_t last = vertexAt(edge(end));
    indices_.insert(indices_.end(), {centre, prev, last});
}

void UiMeshBuilder::Glyph(const GlyphFrame& f, const GlyphQuad& q, std::uint32_t color) {
    auto at = [&](float x, float y) { return f.topLeft + x * f.right + y * f.down; };
    std::uint32_t a = Vertex(at(q.x0, q.y1), {q.u0, q.v1}, color, UiMode::Glyph);
    std::uint32_t b = Vertex(at(q.x0, q.y0), {q.u0, q.v0}, color, UiMode::Glyph);
    std::uint32_t c = Vertex(at(q.x1, q.y0), {q.u1, q.v0}, color, UiMode::Glyph);
    std::uint32_t d = Vertex(at(q.x1, q.y1), {q.u1, q.v1}, color, UiMode::Glyph);
    indices_.insert(indices_.end(), {a, b, c, a, c, d});
}

UiFrame UiMeshBuilder::FitAspect(const UiFrame& f, float pictureAspect) {
    float w = glm::length(f.ex), h = glm::length(f.ey);
    if (w <= 0 || h <= 0 || !(pictureAspect > 0)) return f;
    float frameAspect = w / h;
    if (frameAspect > pictureAspect) {
        float k = pictureAspect / frameAspect;  // narrower: trim both sides
        return f.Sub(0.5f - k * 0.5f, 0, 0.5f + k * 0.5f, 1);
    }
    float k = frameAspect / pictureAspect;  // shorter: trim top and bottom
    return f.Sub(0, 0.5f - k * 0.5f, 1, 0.5f + k * 0.5f);
}

}  // namespace mower
