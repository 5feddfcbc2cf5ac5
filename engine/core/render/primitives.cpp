// Low-poly primitives. Vertices are not shared between faces so every face keeps its own
// normal: the flat look of the game's models.
#include "engine/core/render/primitives.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace mower {

namespace {

constexpr int kSegments = 12;  // around the cylinder, cone and sphere
constexpr int kRings = 6;      // pole to pole on the sphere

struct Builder {
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> t;

    void Tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec2 ua, glm::vec2 ub, glm::vec2 uc) {
        glm::vec3 normal = glm::cross(b - a, c - a);
        float len = glm::length(normal);
        if (len < 1e-9f) return;  // a pole's collapsed corner
        normal /= len;
        auto base = static_cast<std::uint32_t>(v.size());
        v.insert(v.end(), {a, b, c});
        n.insert(n.end(), {normal, normal, normal});
        uv.insert(uv.end(), {ua, ub, uc});
        t.insert(t.end(), {base, base + 1, base + 2});
    }
    // Corners clockwise seen from the front.
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        Tri(a, b, c, {0, 0}, {0, 1}, {1, 1});
        Tri(a, c, d, {0, 0}, {1, 1}, {1, 0});
    }
    std::unique_ptr<Mesh> Finish(std::string_view name) {
        auto m = std::make_unique<Mesh>();
        m->name = name;
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUV(std::move(uv));
        m->SetTriangles(std::move(t));
        return m;
    }
};

// A face of the cube around `c`: cross(V, U) is the outward normal, so the corner order below is
// clockwise from outside.
void CubeFace(Builder& b, glm::vec3 c, glm::vec3 u, glm::vec3 v) {
    b.Quad(c - u - v, c - u + v, c + u + v, c + u - v);
}

glm::vec3 Rim(float theta, float y, float r = 0.5f) {
    return {r * std::cos(theta), y, r * std::sin(theta)};
}

std::unique_ptr<Mesh> Cube() {
    Builder b;
    const float h = 0.5f;
    glm::vec3 x{h, 0, 0}, y{0, h, 0}, z{0, 0, h};
    CubeFace(b, y, x, z);
    CubeFace(b, -y, z, x);
    CubeFace(b, x, z, y);
    CubeFace(b, -x, y, z);
    CubeFace(b, z, -x, y);
    CubeFace(b, -z, x, y);
    return b.Finish("cube");
}

std::unique_ptr<Mesh> Plane() {
    Builder b;
    CubeFace(b, glm::vec3(0.0f), {0.5f, 0, 0}, {0, 0, 0.5f});
    return b.Finish("plane");
}

std::unique_ptr<Mesh> Cylinder() {
    Builder b;
    const float step = glm::two_pi<float>() / kSegments;
    glm::vec3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
    for (int i = 0; i < kSegments; ++i) {
        float t0 = i * step, t1 = (i + 1) * step;
        b.Quad(Rim(t0, -0.5f), Rim(t0, 0.5f), Rim(t1, 0.5f), Rim(t1, -0.5f));
        b.Tri(top, Rim(t1, 0.5f), Rim(t0, 0.5f), {0.5f, 0.5f}, {1, 1}, {0, 1});
        b.Tri(bottom, Rim(t0, -0.5f), Rim(t1, -0.5f), {0.5f, 0.5f}, {0, 0}, {1, 0});
    }
    return b.Finish("cylinder");
}

std::unique_ptr<Mesh> Cone() {
    Builder b;
    const float step = glm::two_pi<float>() / kSegments;
    glm::vec3 apex{0, 0.5f, 0}, bottom{0, -0.5f, 0};
    for (int i = 0; i < kSegments; ++i) {
        float t0 = i * step, t1 = (i + 1) * step;
        b.Tri(Rim(t0, -0.5f), apex, Rim(t1, -0.5f), {0, 0}, {0.5f, 1}, {1, 0});
        b.Tri(bottom, Rim(t0, -0.5f), Rim(t1, -0.5f), {0.5f, 0.5f}, {0, 0}, {1, 0});
    }
    return b.Finish("cone");
}

std::unique_ptr<Mesh> Sphere() {
    Builder b;
    const float step = glm::two_pi<float>() / kSegments;
    auto at = [](float phi, float theta) {
        // Exact poles, so the collapsed corners are recognised as such.
        float r = std::sin(phi);
        if (std::abs(r) < 1e-5f) r = 0;
        return Rim(theta, 0.5f * std::cos(phi), 0.5f * r);
    };
    for (int j = 0; j < kRings; ++j) {
        float p0 = glm::pi<float>() * j / kRings, p1 = glm::pi<float>() * (j + 1) / kRings;
        for (int i = 0; i < kSegments; ++i) {
            float t0 = i * step, t1 = (i + 1) * step;
            // Quads like the cylinder's sides; at the poles one corner collapses and Tri skips it.
            b.Quad(at(p1, t0), at(p0, t0), at(p0, t1), at(p1, t1));
        }
    }
    return b.Finish("sphere");
}

}  // namespace

bool IsPrimitiveName(std::string_view name) {
    return name == "cube" || name == "cylinder" || name == "sphere" || name == "plane" || name == "cone";
}

std::unique_ptr<Mesh> MakePrimitive(std::string_view name) {
    if (name == "cube") return Cube();
    if (name == "cylinder") return Cylinder();
    if (name == "sphere") return Sphere();
    if (name == "plane") return Plane();
    if (name == "cone") return Cone();
    return nullptr;
}

void MeshLists::MoveInto(Mesh& mesh) {
    mesh.SetVertices(std::move(vertices));
    mesh.SetNormals(std::move(normals));
    mesh.SetUV(std::move(uv));
    mesh.SetColors(std::move(colors));
    mesh.SetTriangles(std::move(triangles));
    *this = {};
}

void AppendMesh(MeshLists& into, const Mesh& part, const glm::mat4& m, const Color& tint) {
    const std::size_t had = into.vertices.size();
    const std::size_t firstIndex = into.triangles.size();
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    for (std::size_t i = 0; i < part.vertices().size(); ++i) {
        into.vertices.push_back(glm::vec3(m * glm::vec4(part.vertices()[i], 1.0f)));
        glm::vec3 pn = i < part.normals().size() ? part.normals()[i] : glm::vec3(0, 1, 0);
        glm::vec3 wn = normalMatrix * pn;
        float len = glm::length(wn);
        into.normals.push_back(len > 1e-12f ? wn / len : glm::vec3(0, 1, 0));
        into.uv.push_back(i < part.uv().size() ? part.uv()[i] : glm::vec2(0.0f));
        Color c = i < part.colors().size() ? part.colors()[i] : Color{};
        into.colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
    }
    for (std::uint32_t idx : part.triangles())
        into.triangles.push_back(static_cast<std::uint32_t>(had) + idx);
    // A mirroring scale turns faces inside out; swap the winding back.
    if (glm::determinant(glm::mat3(m)) < 0)
        for (std::size_t i = firstIndex; i + 2 < into.triangles.size(); i += 3)
            std::swap(into.triangles[i + 1], into.triangles[i + 2]);
}

void AppendMesh(Mesh& into, const Mesh& part, const glm::mat4& m, const Color& tint) {
    MeshLists lists{into.vertices(), into.normals(), into.uv(), into.colors(), into.triangles()};
    // Lists the mesh so far lacks are filled with neutral values so every list keeps its length.
    const std::size_t had = lists.vertices.size();
    lists.normals.resize(had, glm::vec3(0, 1, 0));
    lists.uv.resize(had, glm::vec2(0.0f));
    lists.colors.resize(had, Color{});
    AppendMesh(lists, part, m, tint);
    lists.MoveInto(into);
}

}  // namespace mower
