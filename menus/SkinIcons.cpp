// Tile pictures from the preview models.
#include "menus/SkinIcons.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "menus/SkinModel.h"
#include "platform/log.h"

namespace mower {

namespace {

// A small software renderer behind a cache of picture names. On a miss Get calls Draw, which
// gathers lit triangles in view space, measures their bounds and fits them to a grid of kFine x
// kFine samples, where Raster settles visibility with a depth buffer. The grid is then averaged
// down to kSize x kSize pixels with coverage as alpha. The cache and the counter are shared
// statics without a lock.
constexpr int kSuper = 2;  // samples per pixel along each axis
constexpr int kFine = SkinIcons::kSize * kSuper;

std::map<std::string, std::string>& Cache() {
    static std::map<std::string, std::string> cache;
    return cache;
}
int drawnCount = 0;

struct Tri {
    glm::vec3 a, b, c;  // view space: x right, y up, z away from the viewer
    glm::vec3 colour;   // lit, 0..1
};

// The view: the model turned so its front-left shows, seen slightly from above.
glm::mat4 ViewOf() {
    glm::mat4 v(1.0f);
    v = glm::rotate(v, glm::radians(-22.0f), glm::vec3(1, 0, 0));
    // glm::rotate multiplies on the right, so this later call acts on the vertices first: the
    // model turns about its upright axis, then the line above tilts the result towards the
    // viewer's axes. Swapped, the tilt would follow the model's own side axis and the mower would
    // lean in the picture.
    v = glm::rotate(v, glm::radians(-145.0f), glm::vec3(0, 1, 0));
    return v;
}

void Raster(const Tri& t, std::vector<float>& depth, std::vector<glm::vec3>& colour, const glm::vec2& offset,
            float scale) {
    auto px = [&](const glm::vec3& p) {
        return glm::vec3((p.x - offset.x) * scale, (p.y - offset.y) * scale, p.z);
    };
    const glm::vec3 a = px(t.a), b = px(t.b), c = px(t.c);
    // Twice the signed area. The weights below are divided by it, which cancels the sign, so
    // triangles of either winding are drawn. Near 0 the triangle is seen edge-on and is dropped
    // before that division.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::abs(area) < 1e-9f) return;
    const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(kFine - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(kFine - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float sx = float(x) + 0.5f, sy = float(y) + 0.5f;
            // Barycentric weights at the sample's centre; a negative one means outside. For
            // corners (0,0), (4,0), (0,4) the area is 16, and pixel (1,0) with centre (1.5,0.5)
            // gets 0.5, 0.375 and 0.125, so it is inside.
            const float w0 = ((b.x - sx) * (c.y - sy) - (b.y - sy) * (c.x - sx)) / area;
            const float w1 = ((c.x - sx) * (a.y - sy) - (c.y - sy) * (a.x - sx)) / area;
            const float w2 = 1.0f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const float z = w0 * a.z + w1 * b.z + w2 * c.z;
            const std::size_t i = std::size_t(kFine - 1 - y) * kFine + std::size_t(x);  // rows top first
            // Smaller z is nearer. On a tie the triangle drawn first stays.
            if (z >= depth[i]) continue;
            depth[i] = z;
            colour[i] = t.colour;
        }
}

}  // namespace

int SkinIcons::drawn() {
    return drawnCount;
}

std::string SkinIcons::Get(const SkinModel& preview, int skin) {
    if (skin < 0 || skin >= static_cast<int>(preview.skin.size())) {
        Log::Error("SkinIcons: no skin " + std::to_string(skin) + " on " + preview.gameObject()->name());
        return "";
    }
    const Material& material = preview.skin[skin];
    // Built from names only: previews with the same object name and material name share one
    // picture.
    const std::string key = preview.gameObject()->name() + "|" + material.name;
    auto& cache = Cache();
    // A cached name counts only while RuntimePictures still finds it; otherwise the picture is
    // drawn again and the entry replaced.
    if (auto it = cache.find(key); it != cache.end() && RuntimePictures::Find(it->second)) return it->second;
    Picture picture = Draw(preview, material);
    // An empty result is not cached, so the next request draws again and raises drawn() again.
    if (picture.rgba.empty()) return "";
    std::string name = RuntimePictures::Add("skin-icon", std::move(picture));
    cache[key] = name;
    return name;
}

Picture SkinIcons::Draw(const SkinModel& preview, const Material& skin) {
    ++drawnCount;
    const GameObject* root = preview.gameObject();
    // Going through the root's local space removes the preview's own position and turn, so a mower
    // rotating on its stand gives the same picture at any moment.
    const glm::mat4 toRoot = root->transform().worldToLocal();
    const glm::mat4 view = ViewOf();
    // Light from the upper left and in front of the viewer; the colours are the scene's.
    const glm::vec3 toLight = glm::normalize(glm::vec3(-0.45f, 0.75f, -0.5f));
    glm::vec3 sun(1.0f), fill(0.45f, 0.45f, 0.5f);
    if (const Light* light = Light::main()) {
        sun = glm::vec3(light->color.r, light->color.g, light->color.b) * std::max(light->intensity, 0.0f);
        fill = glm::vec3(light->ambientColor.r, light->ambientColor.g, light->ambientColor.b);
    }

    std::vector<Tri> tris;
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        const std::shared_ptr<Mesh>& mesh = filter ? filter->sharedMesh() : nullptr;
        if (!mesh) continue;
        bool wearsSkin = false;
        for (const Ref<MeshRenderer>& part : preview.RendererDetail) wearsSkin = wearsSkin || part.Get() == r;
        const Material m = wearsSkin ? skin : (r->materials.empty() ? Material{} : r->materials.front());
        const glm::mat4 toView = view * toRoot * r->transform().localToWorld();
        const auto& v = mesh->vertices();
        const auto& colours = mesh->colors();
        const auto& idx = mesh->triangles();
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            Tri t;
            t.a = glm::vec3(toView * glm::vec4(v[idx[i]], 1.0f));
            t.b = glm::vec3(toView * glm::vec4(v[idx[i + 1]], 1.0f));
            t.c = glm::vec3(toView * glm::vec4(v[idx[i + 2]], 1.0f));
            glm::vec3 n = glm::cross(t.b - t.a, t.c - t.a);
            const float len = glm::length(n);
            // The length is twice the triangle's area. A collapsed triangle has no usable normal,
            // and it is skipped before it can widen the bounds.
            if (len < 1e-9f) continue;
            n /= len;
            if (n.z > 0) n = -n;  // the side facing the viewer (z grows away from it)
            glm::vec3 albedo(m.color.r, m.color.g, m.color.b);
            if (!colours.empty()) {
                // The first corner's colour stands for the whole triangle, in keeping with its
                // single flat normal.
                const Color& c = colours[idx[i]];
                albedo *= glm::vec3(c.r, c.g, c.b);
            }
            const float lambert = std::max(0.0f, glm::dot(n, toLight));
            t.colour = glm::clamp(albedo * (m.unlit ? glm::vec3(1.0f) : fill + sun * lambert), 0.0f, 1.0f);
            for (const glm::vec3& p : {t.a, t.b, t.c}) {
                lo = glm::min(lo, glm::vec2(p));
                hi = glm::max(hi, glm::vec2(p));
            }
            tris.push_back(t);
        }
    }
    Picture out;
    if (tris.empty()) return out;

    // Fit the model into the square with a margin, centred.
    const float span = std::max(hi.x - lo.x, hi.y - lo.y) * 1.08f;
    // A model 2 units wide and 1 high has a span of 2.16 and a scale of about 118.5, so it fills
    // some 237 of the 256 samples across, with 4% of its width free on either side.
    const float scale = float(kFine) / std::max(span, 1e-4f);
    const glm::vec2 centre = (lo + hi) * 0.5f;
    const glm::vec2 offset = centre - glm::vec2(span * 0.5f);
    // The largest float also marks a sample that no triangle covered; the averaging below tests
    // for it.
    std::vector<float> depth(std::size_t(kFine) * kFine, std::numeric_limits<float>::max());
    std::vector<glm::vec3> colour(depth.size(), glm::vec3(0.0f));
    for (const Tri& t : tris) Raster(t, depth, colour, offset, scale);

    out.width = out.height = kSize;
    out.rgba.assign(std::size_t(kSize) * kSize * 4, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            glm::vec3 sum(0.0f);
            int covered = 0;
            for (int dy = 0; dy < kSuper; ++dy)
                for (int dx = 0; dx < kSuper; ++dx) {
                    const std::size_t i = std::size_t(y * kSuper + dy) * kFine + std::size_t(x * kSuper + dx);
                    if (depth[i] == std::numeric_limits<float>::max()) continue;
                    sum += colour[i];
                    ++covered;
                }
            if (covered == 0) continue;
            // Premultiplied edges would darken; colour is the mean of covered samples, alpha the coverage.
            const glm::vec3 c = sum / float(covered);
            std::uint8_t* p = &out.rgba[(std::size_t(y) * kSize + std::size_t(x)) * 4];
            p[0] = std::uint8_t(std::lround(c.x * 255.0f));
            p[1] = std::uint8_t(std::lround(c.y * 255.0f));
            p[2] = std::uint8_t(std::lround(c.z * 255.0f));
            // Three covered samples of four give 3 * 255 / 4 = 191. Pixels with none keep the
            // zeros from assign and stay fully transparent.
            p[3] = std::uint8_t(covered * 255 / (kSuper * kSuper));
        }
    return out;
}

}  // namespace mower
