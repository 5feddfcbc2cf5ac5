// Planar shape geometry. Circles against circles, boxes and stadiums take short exact paths;
// every other pair goes through the general core test (closest points, else separating axes).
#include "engine/core/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mower::physics {

namespace {

constexpr float kTiny = 1e-6f;

// A shape's convex core: 1, 2 or 4 vertices, the axes it can separate along, and its radius.
struct Core {
    glm::vec2 v[4];
    int n = 1;
    glm::vec2 axes[2];
    int axisCount = 0;
    float radius = 0.0f;
};

Core CoreOf(const Shape& s) {
    Core c;
    switch (s.kind) {
        case ShapeKind::Circle:
            c.v[0] = s.center;
            c.radius = s.radius;
            break;
        case ShapeKind::Stadium:
            c.v[0] = s.center - s.axis * s.half.x;
            c.v[1] = s.center + s.axis * s.half.x;
            c.n = 2;
            // The direction matters only for segments lying on one line.
            c.axes[0] = Perp(s.axis);
            c.axes[1] = s.axis;
            c.axisCount = 2;
            c.radius = s.radius;
            break;
        case ShapeKind::Box: {
            glm::vec2 ax = s.axis * s.half.x, az = Perp(s.axis) * s.half.y;
            c.v[0] = s.center - ax - az;
            c.v[1] = s.center + ax - az;
            c.v[2] = s.center + ax + az;
            c.v[3] = s.center - ax + az;
            c.n = 4;
            c.axes[0] = s.axis;
            c.axes[1] = Perp(s.axis);
            c.axisCount = 2;
            break;
        }
    }
    return c;
}

void Project(const Core& c, glm::vec2 u, float& lo, float& hi) {
    lo = hi = glm::dot(c.v[0], u);
    for (int i = 1; i < c.n; ++i) {
        float p = glm::dot(c.v[i], u);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
}

glm::vec2 ClosestOnSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 < kTiny * kTiny) return a;
    float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

int EdgeCount(const Core& c) {
    return c.n == 4 ? 4 : 1;
}
void Edge(const Core& c, int i, glm::vec2& a, glm::vec2& b) {
    a = c.v[i];
    b = c.n == 1 ? c.v[0] : c.v[(i + 1) % c.n];
}

// Closest points of two disjoint convex cores: the best vertex-to-edge pair either way.
float ClosestPoints(const Core& a, const Core& b, glm::vec2& pa, glm::vec2& pb) {
    float best = std::numeric_limits<float>::max();
    for (int pass = 0; pass < 2; ++pass) {
        const Core& from = pass == 0 ? a : b;
        const Core& to = pass == 0 ? b : a;
        for (int i = 0; i < from.n; ++i) {
            for (int e = 0; e < EdgeCount(to); ++e) {
                glm::vec2 e0, e1;
                Edge(to, e, e0, e1);
                glm::vec2 q = ClosestOnSegment(from.v[i], e0, e1);
                glm::vec2 d = from.v[i] - q;
                float d2 = glm::dot(d, d);
                if (d2 < best) {
                    best = d2;
                    pa = pass == 0 ? from.v[i] : q;
                    pb = pass == 0 ? q : from.v[i];
                }
            }
        }
    }
    return std::sqrt(best);
}

bool OverlapCores(const Core& a, const Core& b, Separation* sep) {
    const float reach = a.radius + b.radius;
    const glm::vec2* axes[4];
    int count = 0;
    for (int i = 0; i < a.axisCount; ++i) axes[count++] = &a.axes[i];
    for (int i = 0; i < b.axisCount; ++i) axes[count++] = &b.axes[i];

    bool coresApart = false;
    for (int i = 0; i < count && !coresApart; ++i) {
        float a0, a1, b0, b1;
        Project(a, *axes[i], a0, a1);
        Project(b, *axes[i], b0, b1);
        coresApart = a1 < b0 || b1 < a0;
    }
    if (coresApart && reach <= 0.0f) return false;
    if (coresApart) {
        glm::vec2 pa = a.v[0], pb = b.v[0];
        float d = ClosestPoints(a, b, pa, pb);
        if (d >= reach) return false;
        if (d > kTiny) {
            if (sep) *sep = {(pa - pb) / d, reach - d};
            return true;
        }
        // Cores touching: fall through to the axes for a direction.
    }
    float best = std::numeric_limits<float>::max();
    glm::vec2 normal{1.0f, 0.0f};
    for (int i = 0; i < count; ++i) {
        glm::vec2 u = *axes[i];
        float a0, a1, b0, b1;
        Project(a, u, a0, a1);
        Project(b, u, b0, b1);
        float plus = b1 - a0 + reach;   // move a along +u
        float minus = a1 - b0 + reach;  // move a along -u
        if (plus < best) {
            best = plus;
            normal = u;
        }
        if (minus < best) {
            best = minus;
            normal = -u;
        }
    }
    if (best <= 0.0f) return false;
    if (sep) *sep = {normal, best};
    return true;
}

bool CircleCircle(glm::vec2 ca, float ra, glm::vec2 cb, float rb, Separation* sep) {
    glm::vec2 d = ca - cb;
    float reach = ra + rb;
    float d2 = glm::dot(d, d);
    if (d2 >= reach * reach) return false;
    if (sep) {
        float len = std::sqrt(d2);
        sep->normal = len > kTiny ? d / len : glm::vec2(1.0f, 0.0f);
        sep->depth = reach - len;
    }
    return true;
}

// Circle `a` against box `b`.
bool CircleBox(glm::vec2 c, float r, const Shape& b, Separation* sep) {
    glm::vec2 rel = c - b.center;
    glm::vec2 ax = b.axis, az = Perp(b.axis);
    glm::vec2 local{glm::dot(rel, ax), glm::dot(rel, az)};
    glm::vec2 q = glm::clamp(local, -b.half, b.half);
    glm::vec2 d = local - q;
    float d2 = glm::dot(d, d);
    if (d2 > kTiny * kTiny) {
        if (d2 >= r * r) return false;
        if (sep) {
            float len = std::sqrt(d2);
            glm::vec2 n = d / len;
            sep->normal = ax * n.x + az * n.y;
            sep->depth = r - len;
        }
        return true;
    }
    // Centre inside (or on) the box: out through the nearest face.
    float gx = b.half.x - std::abs(local.x), gz = b.half.y - std::abs(local.y);
    if (r <= 0.0f && std::min(gx, gz) <= 0.0f) return false;
    if (sep) {
        if (gx <= gz)
            *sep = {ax * (local.x >= 0 ? 1.0f : -1.0f), gx + r};
        else
            *sep = {az * (local.y >= 0 ? 1.0f : -1.0f), gz + r};
    }
    return true;
}

Separation Flip(Separation s) {
    return {-s.normal, s.depth};
}

// Distance between the segment p0-p1 and the rectangle [-h, h] (box-local coordinates); 0 when
// they cross. Two disjoint convex shapes are closest at a vertex of one of them, so the endpoints
// against the rectangle and the corners against the segment cover every case.
float SegmentRectDistance(glm::vec2 p0, glm::vec2 p1, glm::vec2 h) {
    const glm::vec2 d = p1 - p0;
    float t0 = 0.0f, t1 = 1.0f;
    bool crosses = true;
    for (int i = 0; i < 2 && crosses; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            crosses = p0[i] >= -h[i] && p0[i] <= h[i];
            continue;
        }
        float a = (-h[i] - p0[i]) / d[i], b = (h[i] - p0[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        crosses = t0 <= t1;
    }
    if (crosses) return 0.0f;
    auto toRect = [&](glm::vec2 p) { return glm::length(p - glm::clamp(p, -h, h)); };
    float best = std::min(toRect(p0), toRect(p1));
    const glm::vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (const glm::vec2& c : corners) best = std::min(best, glm::length(c - ClosestOnSegment(c, p0, p1)));
    return best;
}

// A quick answer for a stadium against a box when no separation is wanted (contact checks):
// 1 overlap, 0 apart, -1 too close to call (the general test decides). The distance between the
// stadium's segment and the box is compared with the stadium's radius; the margin, far above the
// rounding of either test, keeps it from ever disagreeing with the general test.
int QuickStadiumBox(const Shape& stadium, const Shape& box) {
    const float scale = 1.0f + std::abs(box.center.x) + std::abs(box.center.y) + std::abs(stadium.center.x) +
                        std::abs(stadium.center.y) + stadium.half.x + stadium.radius + box.half.x +
                        box.half.y;
    const float margin = 1e-4f * scale;
    const glm::vec2 s0 = stadium.center - stadium.axis * stadium.half.x;
    const glm::vec2 s1 = stadium.center + stadium.axis * stadium.half.x;
    // First from the box's centre alone: inside the stadium (a shared point), or farther from
    // it than the box's half diagonal reaches. A box deep inside or far outside a big stadium (a
    // region under the camera's activation capsule) is the common case.
    const float toCentre = glm::length(box.center - ClosestOnSegment(box.center, s0, s1));
    if (toCentre + margin < stadium.radius) return 1;
    if (toCentre - glm::length(box.half) - margin > stadium.radius) return 0;
    const glm::vec2 ax = box.axis, az = Perp(box.axis);
    auto local = [&](glm::vec2 p) {
        const glm::vec2 rel = p - box.center;
        return glm::vec2(glm::dot(rel, ax), glm::dot(rel, az));
    };
    const glm::vec2 p0 = local(s0);
    const glm::vec2 p1 = local(s1);
    const float dist = SegmentRectDistance(p0, p1, box.half);
    if (dist + margin < stadium.radius) return 1;
    if (dist - margin > stadium.radius) return 0;
    return -1;
}

// A quick answer for two boxes when no separation is wanted, as QuickStadiumBox: 1 when either
// centre lies inside the other box (a shared point), 0 when the centres are farther apart than
// the two half diagonals, -1 otherwise. A small box inside a big one (a bumper on a grass region)
// is the common case.
int QuickBoxBox(const Shape& a, const Shape& b) {
    const float scale = 1.0f + std::abs(a.center.x) + std::abs(a.center.y) + std::abs(b.center.x) +
                        std::abs(b.center.y) + a.half.x + a.half.y + b.half.x + b.half.y;
    const float margin = 1e-4f * scale;
    auto inside = [margin](const Shape& box, glm::vec2 p) {
        const glm::vec2 rel = p - box.center;
        const float x = glm::dot(rel, box.axis), z = glm::dot(rel, Perp(box.axis));
        return std::abs(x) + margin < box.half.x && std::abs(z) + margin < box.half.y;
    };
    if (inside(a, b.center) || inside(b, a.center)) return 1;
    if (glm::length(a.center - b.center) - margin > glm::length(a.half) + glm::length(b.half)) return 0;
    return -1;
}

}  // namespace

Aabb BoundsOf(const Shape& s) {
    glm::vec2 ext;
    switch (s.kind) {
        case ShapeKind::Circle:
            ext = glm::vec2(s.radius);
            break;
        case ShapeKind::Box:
            ext = {std::abs(s.axis.x) * s.half.x + std::abs(s.axis.y) * s.half.y,
                   std::abs(s.axis.y) * s.half.x + std::abs(s.axis.x) * s.half.y};
            break;
        case ShapeKind::Stadium:
            ext = glm::abs(s.axis) * s.half.x + glm::vec2(s.radius);
            break;
    }
    return {s.center - ext, s.center + ext};
}

bool Overlap(const Shape& a, const Shape& b, Separation* sep) {
    const bool ac = a.kind == ShapeKind::Circle, bc = b.kind == ShapeKind::Circle;
    if (ac && bc) return CircleCircle(a.center, a.radius, b.center, b.radius, sep);
    if (ac && b.kind == ShapeKind::Box) return CircleBox(a.center, a.radius, b, sep);
    if (bc && a.kind == ShapeKind::Box) {
        Separation s;
        if (!CircleBox(b.center, b.radius, a, sep ? &s : nullptr)) return false;
        if (sep) *sep = Flip(s);
        return true;
    }
    if (ac && b.kind == ShapeKind::Stadium) {
        glm::vec2 q = ClosestOnSegment(a.center, b.center - b.axis * b.half.x, b.center + b.axis * b.half.x);
        return CircleCircle(a.center, a.radius, q, b.radius, sep);
    }
    if (bc && a.kind == ShapeKind::Stadium) {
        glm::vec2 q = ClosestOnSegment(b.center, a.center - a.axis * a.half.x, a.center + a.axis * a.half.x);
        return CircleCircle(q, a.radius, b.center, b.radius, sep);
    }
    if (!sep) {
        int quick = -1;
        if (a.kind == ShapeKind::Stadium && b.kind == ShapeKind::Box) quick = QuickStadiumBox(a, b);
        if (b.kind == ShapeKind::Stadium && a.kind == ShapeKind::Box) quick = QuickStadiumBox(b, a);
        if (a.kind == ShapeKind::Box && b.kind == ShapeKind::Box) quick = QuickBoxBox(a, b);
        if (quick >= 0) return quick == 1;
    }
    return OverlapCores(CoreOf(a), CoreOf(b), sep);
}

namespace {

// A margin far above the rounding of any test on these shapes: they hold coordinates of this size.
float Margin(const Shape& a, const Shape& b) {
    const float scale = 1.0f + std::abs(a.center.x) + std::abs(a.center.y) + std::abs(b.center.x) +
                        std::abs(b.center.y) + a.half.x + a.half.y + a.radius + b.half.x + b.half.y +
                        b.radius;
    return 1e-4f * scale;
}

// The distance left before `distance` crosses `edge` (either way), when the answer it gives
// agrees with `overlap` (inside: distance below the edge); 0 otherwise or when too close.
float Clearance(float distance, float edge, bool overlap, float margin) {
    const float left = overlap ? edge - distance : distance - edge;
    return left > 3.0f * margin ? left - 2.0f * margin : 0.0f;
}

float SlackOrdered(const Shape& a, const Shape& b, bool overlap, float margin) {
    if (a.kind == ShapeKind::Stadium && b.kind == ShapeKind::Box) {
        // The box's centre deep inside the stadium, or the whole box far outside it.
        const glm::vec2 s0 = a.center - a.axis * a.half.x, s1 = a.center + a.axis * a.half.x;
        const float d = glm::length(b.center - ClosestOnSegment(b.center, s0, s1));
        return overlap ? Clearance(d, a.radius, true, margin)
                       : Clearance(d - glm::length(b.half), a.radius, false, margin);
    }
    if (a.kind == ShapeKind::Stadium && b.kind == ShapeKind::Circle) {
        const glm::vec2 s0 = a.center - a.axis * a.half.x, s1 = a.center + a.axis * a.half.x;
        const float d = glm::length(b.center - ClosestOnSegment(b.center, s0, s1));
        return Clearance(d, a.radius + b.radius, overlap, margin);
    }
    if (a.kind == ShapeKind::Circle && b.kind == ShapeKind::Circle)
        return Clearance(glm::length(a.center - b.center), a.radius + b.radius, overlap, margin);
    if (a.kind == ShapeKind::Circle && b.kind == ShapeKind::Box) {
        const glm::vec2 rel = a.center - b.center;
        const glm::vec2 local{glm::dot(rel, b.axis), glm::dot(rel, Perp(b.axis))};
        const glm::vec2 out = glm::abs(local) - b.half;
        if (out.x < 0.0f && out.y < 0.0f)  // the centre inside: overlapping while it stays in
            return overlap ? Clearance(std::max(out.x, out.y), a.radius, true, margin) : 0.0f;
        return Clearance(glm::length(glm::max(out, glm::vec2(0.0f))), a.radius, overlap, margin);
    }
    return 0.0f;
}

}  // namespace

float OverlapSlack(const Shape& a, const Shape& b, bool overlap) {
    const float margin = Margin(a, b);
    // The distance between the shapes is the same either way round.
    const float slack = SlackOrdered(a, b, overlap, margin);
    return slack > 0.0f ? slack : SlackOrdered(b, a, overlap, margin);
}

namespace {

bool RayCircle(glm::vec2 c, float r, glm::vec2 o, glm::vec2 d, float maxT, float& t, glm::vec2& n) {
    glm::vec2 oc = o - c;
    float b = glm::dot(oc, d);
    float cq = glm::dot(oc, oc) - r * r;
    if (cq <= 0.0f) return false;
    float disc = b * b - cq;
    if (disc < 0.0f) return false;
    float hit = -b - std::sqrt(disc);
    if (hit < 0.0f || hit > maxT) return false;
    t = hit;
    n = r > kTiny ? (o + d * hit - c) / r : -d;
    return true;
}

// A rectangle given by centre, unit axis and half sizes.
bool RayRect(glm::vec2 c, glm::vec2 axis, glm::vec2 half, glm::vec2 o, glm::vec2 d, float maxT, float& t,
             glm::vec2& n) {
    glm::vec2 axes[2] = {axis, Perp(axis)};
    glm::vec2 rel = o - c;
    float lo = -std::numeric_limits<float>::infinity(), hi = std::numeric_limits<float>::infinity();
    glm::vec2 enterNormal{0.0f};
    bool inside = true;
    for (int i = 0; i < 2; ++i) {
        float p = glm::dot(rel, axes[i]), v = glm::dot(d, axes[i]);
        if (std::abs(p) >= half[i]) inside = false;
        if (std::abs(v) < 1e-12f) {
            if (std::abs(p) > half[i]) return false;
            continue;
        }
        float t1 = (-half[i] - p) / v, t2 = (half[i] - p) / v;
        glm::vec2 n1 = -axes[i];
        if (t1 > t2) {
            std::swap(t1, t2);
            n1 = axes[i];
        }
        if (t1 > lo) {
            lo = t1;
            enterNormal = n1;
        }
        hi = std::min(hi, t2);
    }
    if (inside || lo > hi || lo < 0.0f || lo > maxT) return false;
    t = lo;
    n = enterNormal;
    return true;
}

}  // namespace

bool RayHit(const Shape& s, glm::vec2 o, glm::vec2 d, float maxT, float& t, glm::vec2& n) {
    switch (s.kind) {
        case ShapeKind::Circle:
            return RayCircle(s.center, s.radius, o, d, maxT, t, n);
        case ShapeKind::Box:
            return RayRect(s.center, s.axis, s.half, o, d, maxT, t, n);
        case ShapeKind::Stadium: {
            glm::vec2 a = s.center - s.axis * s.half.x, b = s.center + s.axis * s.half.x;
            glm::vec2 q = ClosestOnSegment(o, a, b);
            if (glm::dot(o - q, o - q) <= s.radius * s.radius) return false;
            bool any = false;
            float best = maxT;
            glm::vec2 bestN{0.0f};
            float ht;
            glm::vec2 hn;
            if (RayRect(s.center, s.axis, {s.half.x, s.radius}, o, d, best, ht, hn)) {
                any = true;
                best = ht;
                bestN = hn;
            }
            for (glm::vec2 end : {a, b}) {
                if (RayCircle(end, s.radius, o, d, best, ht, hn)) {
                    any = true;
                    best = ht;
                    bestN = hn;
                }
            }
            if (!any) return false;
            t = best;
            n = bestN;
            return true;
        }
    }
    return false;
}

}  // namespace mower::physics
