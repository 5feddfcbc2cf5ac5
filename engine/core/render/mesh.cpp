// Mesh data and boxes. Checks live here so that a bad list from a generator is one log line and
// an unchanged mesh, never an index past the end in a backend.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/log.h"
#include "platform/render.h"

namespace mower {

// ---------------------------------------------------------------------------------------------
// Bounds

void Bounds::Encapsulate(const glm::vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
}

// An empty box is skipped because its min lies above its max; taking those two in as points would
// blow this box up instead of leaving it unchanged.
void Bounds::Encapsulate(const Bounds& b) {
    if (b.IsEmpty()) return;
    Encapsulate(b.min);
    Encapsulate(b.max);
}

// `amount` is the growth of the whole side, half of it at each end: 1 turns 0..2 into -0.5..2.5.
// An empty box stays empty.
void Bounds::Expand(float amount) {
    if (IsEmpty()) return;
    min -= glm::vec3(amount * 0.5f);
    max += glm::vec3(amount * 0.5f);
}

bool Bounds::Contains(const glm::vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

// Boxes that only touch count as meeting, since the comparisons include equality.
bool Bounds::Intersects(const Bounds& b) const {
    if (IsEmpty() || b.IsEmpty()) return false;
    return min.x <= b.max.x && max.x >= b.min.x && min.y <= b.max.y && max.y >= b.min.y && min.z <= b.max.z &&
           max.z >= b.min.z;
}

// The result is the axis-aligned box around the eight moved corners, so a rotation can make it
// larger than the shape: a unit cube turned 45 degrees about Y becomes about 1.41 wide on X and Z.
// There is no divide by w, so `m` has to be affine.
Bounds Bounds::Transformed(const glm::mat4& m) const {
    Bounds out;
    if (IsEmpty()) return out;
    for (int i = 0; i < 8; ++i) {
        // The bits of `i` choose the corner: 5 is binary 101, which takes max.x, min.y and max.z.
        glm::vec3 corner{(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
        out.Encapsulate(glm::vec3(m * glm::vec4(corner, 1.0f)));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Mesh

namespace {
// The counter is atomic, so meshes made on different threads still get different ids.
std::uint64_t NextMeshId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}
}  // namespace

Mesh::Mesh() : id_(NextMeshId()) {}

// A copy is a new mesh to a backend: it gets its own id.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      drawMerged(o.drawMerged),
      vertices_(o.vertices_),
      normals_(o.normals_),
      uv_(o.uv_),
      colors_(o.colors_),
      triangles_(o.triangles_),
      bounds_(o.bounds_),
      id_(NextMeshId()) {}

Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    name = o.name;
    drawMerged = o.drawMerged;
    vertices_ = o.vertices_;
    normals_ = o.normals_;
    uv_ = o.uv_;
    colors_ = o.colors_;
    triangles_ = o.triangles_;
    bounds_ = o.bounds_;
    // Assignment keeps this mesh's id, so an id comparison alone cannot show that the content was
    // replaced.
    Changed();
    return *this;
}

// Set the vertices before the other lists, whose setters check against this count. Lists of
// another length are dropped, and one index out of range drops all the triangles. With an equal
// count the old normals stay, even if the shape has moved.
void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    vertices_ = std::move(vertices);
    const std::size_t n = vertices_.size();
    if (normals_.size() != n) normals_.clear();
    if (uv_.size() != n) uv_.clear();
    if (colors_.size() != n) colors_.clear();
    if (std::any_of(triangles_.begin(), triangles_.end(), [n](std::uint32_t i) { return i >= n; }))
        triangles_.clear();
    RecalculateBounds();
    Changed();
}

namespace {
template <class T>
bool FitsVertices(const Mesh& mesh, const std::vector<T>& list, const char* what) {
    if (list.size() == mesh.vertices().size()) return true;
    Log::Error("mesh " + mesh.name + ": " + std::to_string(list.size()) + " " + what + " for " +
               std::to_string(mesh.vertices().size()) + " vertices; kept the old ones");
    return false;
}
}  // namespace

void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    // An empty list skips the length check and so removes the normals.
    if (!normals.empty() && !FitsVertices(*this, normals, "normals")) return;
    normals_ = std::move(normals);
    Changed();
}

void Mesh::SetUV(std::vector<glm::vec2> uv) {
    if (!uv.empty() && !FitsVertices(*this, uv, "texture coordinates")) return;
    uv_ = std::move(uv);
    Changed();
}

void Mesh::SetColors(std::vector<Color> colors) {
    if (!colors.empty() && !FitsVertices(*this, colors, "colours")) return;
    colors_ = std::move(colors);
    Changed();
}

void Mesh::SetTriangles(std::vector<std::uint32_t> triangles) {
    if (triangles.size() % 3 != 0) {
        Log::Error("mesh " + name + ": " + std::to_string(triangles.size()) +
                   " triangle indices is not a whole number of triangles; kept the old ones");
        return;
    }
    const std::size_t n = vertices_.size();
    // One bad index rejects the whole list, so the stored triangles never mix old and new. With no
    // vertices yet, any index is bad.
    auto bad = std::find_if(triangles.begin(), triangles.end(), [n](std::uint32_t i) { return i >= n; });
    if (bad != triangles.end()) {
        Log::Error("mesh " + name + ": triangle index " + std::to_string(*bad) + " past the " +
                   std::to_string(n) + " vertices; kept the old triangles");
        return;
    }
    triangles_ = std::move(triangles);
    Changed();
}

// Nothing is checked here: the caller must pass lists of matching length and indices below the
// vertex count. It gets the previous lists back and can reuse their storage.
void Mesh::SwapLists(std::vector<glm::vec3>& vertices, std::vector<glm::vec3>& normals,
                     std::vector<glm::vec2>& uv, std::vector<std::uint32_t>& triangles) {
    vertices_.swap(vertices);
    normals_.swap(normals);
    uv_.swap(uv);
    triangles_.swap(triangles);
    // No colours are passed in, and the old ones may not match the new vertex count.
    colors_.clear();
    RecalculateBounds();
    Changed();
}

// `box` is stored as given and must enclose the vertices; visibility is decided from it, so one
// too small can hide a mesh that is in view.
void Mesh::SwapLists(std::vector<glm::vec3>& vertices, std::vector<glm::vec3>& normals,
                     std::vector<glm::vec2>& uv, std::vector<std::uint32_t>& triangles, const Bounds& box) {
    vertices_.swap(vertices);
    normals_.swap(normals);
    uv_.swap(uv);
    triangles_.swap(triangles);
    colors_.clear();
    bounds_ = box;
    Changed();
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    colors_.clear();
    triangles_.clear();
    bounds_ = {};
    Changed();
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> acc(vertices_.size(), glm::vec3(0.0f));
    // Written as `t + 2 < size` because `size - 2` would wrap around on an empty list.
    for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
        std::uint32_t a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
        // Unnormalised cross product: larger faces weigh more. Clockwise seen from the front,
        // as our primitives are wound.
        glm::vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        acc[a] += n;
        acc[b] += n;
        acc[c] += n;
    }
    for (glm::vec3& n : acc) {
        float len = glm::length(n);
        // Vertices used by no triangle, or whose faces cancel out, point up instead of dividing by
        // zero.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
    normals_ = std::move(acc);
    Changed();
}

// Does not call Changed(); the methods here that use it do so afterwards.
void Mesh::RecalculateBounds() {
    bounds_ = {};
    // The same as encapsulating each point (a NaN coordinate is passed over), without the calls.
    glm::vec3 lo = bounds_.min, hi = bounds_.max;
    for (const glm::vec3& v : vertices_) {
        // The running value goes first: glm::min keeps its first argument when the comparison with
        // a NaN fails.
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.min = lo;
    bounds_.max = hi;
}

}  // namespace mower
