// Reading render data (materials, models) from JSON: colours and vectors as our scene data
// writes them. Internal to the render folder.
#pragma once

#include <charconv>
#include <string>

#include <glm/glm.hpp>

#include "platform/json.h"
#include "platform/reflect.h"

namespace mower::render_json {

// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
inline bool ReadColor(const JsonValue& v, Color& out) {
    if (v.IsString()) {
        std::string s = v.AsString();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        unsigned value = 0;
        auto [p, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), value, 16);
        if (ec != std::errc() || p != s.data() + s.size()) return false;
        if (s.size() == 7) value = (value << 8) | 0xffu;
        out = {((value >> 24) & 0xff) / 255.0f, ((value >> 16) & 0xff) / 255.0f,
               ((value >> 8) & 0xff) / 255.0f, (value & 0xff) / 255.0f};
        return true;
    }
    if (!v.IsArray() || v.Size() < 3 || v.Size() > 4) return false;
    float f[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.Size(); ++i) {
        if (!v[i].IsNumber()) return false;
        f[i] = static_cast<float>(v[i].AsNumber());
    }
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

template <int N>
bool ReadVec(const JsonValue& v, glm::vec<N, float>& out) {
    if (!v.IsArray() || v.Size() != N) return false;
    for (int i = 0; i < N; ++i) {
        if (!v[i].IsNumber()) return false;
        out[i] = static_cast<float>(v[i].AsNumber());
    }
    return true;
}

}  // namespace mower::render_json
