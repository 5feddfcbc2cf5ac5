// The renderer's GLSL ES 3.00 sources (they run unchanged on WebGL2). Two programs:
// "world" draws meshes (instanced: model and normal matrices and tint per instance) and the
// per-frame geometry (the instance attributes then hold constants), lit by one directional sun
// with ambient fill, per vertex: the game's models are flat-shaded, so a face has one normal and
// lighting it per pixel would buy nothing. "ui" draws screen-space quads; a per-vertex mode picks
// plain colour, the sprite, or glyph coverage from the atlas, so they batch together.
#pragma once

#include <string_view>

namespace mower::shaders {

// Attribute locations shared by the sources and the vertex array set-up.
enum WorldAttribute : unsigned {
    kPosition = 0,
    kNormal = 1,
    kUV = 2,
    kColor = 3,
    kModel0 = 4,   // four columns: 4..7
    kNormal0 = 8,  // three columns: 8..10
    kInstanceColor = 11,
};
enum UiAttribute : unsigned { kUiPosition = 0, kUiUV = 1, kUiColor = 2, kUiMode = 3 };

inline constexpr std::string_view kWorldVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uLit;
uniform vec2 uTexScale;
out vec4 vColor;
out vec2 vUV;
out highp vec3 vWorld;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
    vWorld = world.xyz;
    vec3 n = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    float len = length(n);
    float diffuse = len > 0.0 ? max(dot(n / len, -uLightDirection), 0.0) : 1.0;
    vec3 light = mix(vec3(1.0), uAmbient + uLightColor * diffuse, uLit);
    vec4 base = aColor * iColor;
    vColor = vec4(base.rgb * light, base.a);
    vUV = aUV * uTexScale;
}
)";

inline constexpr std::string_view kWorldFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
uniform float uCoverage;
uniform float uPattern;
uniform vec3 uFogColor;
uniform highp vec3 uEye;
uniform vec2 uFog;
in vec4 vColor;
in vec2 vUV;
in highp vec3 vWorld;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUV);
    // The glyph atlas holds coverage in its one channel.
    t = mix(t, vec4(1.0, 1.0, 1.0, t.r), uCoverage);
    vec4 c = vColor * t;
    if (uPattern > 0.5) {
        // Grass looks in world space, so they run on unbroken across region seams.
        highp vec2 p = vWorld.xz;
        float patches = sin(p.x * 0.23 + sin(p.y * 0.19) * 1.7) * sin(p.y * 0.27 + sin(p.x * 0.15) * 1.3);
        float shade;
        if (uPattern < 1.5) {
            // Uncut lawn: broad mowing stripes along the field, soft-edged, over patchy colour.
            float stripe = smoothstep(-0.35, 0.35, sin(p.x * 0.6283));
            shade = 0.88 + 0.18 * stripe + 0.07 * patches;
        } else {
            // Fresh cut: short, light, with the fine cross-grain a mower's rollers leave.
            float grain = smoothstep(-0.5, 0.5, sin(p.y * 2.1)) * smoothstep(-0.8, 0.8, sin(p.x * 1.3 + 1.0));
            shade = 0.96 + 0.06 * grain + 0.04 * patches;
        }
        c.rgb *= shade;
    }
    // Distance fog, per pixel (the land beyond the hedge is a few huge quads): the far land melts
    // into the sky instead of ending.
    if (uFog.y > uFog.x) c.rgb = mix(c.rgb, uFogColor, clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0));
    fragColor = c;
}
)";

inline constexpr std::string_view kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
uniform vec2 uScreen;
out vec4 vColor;
out vec2 vUV;
flat out int vMode;
void main() {
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
    vColor = aColor;
    vUV = aUV;
    vMode = int(aMode + 0.5);
}
)";

inline constexpr std::string_view kUiFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uSprite;
uniform sampler2D uAtlas;
in vec4 vColor;
in vec2 vUV;
flat in int vMode;
out vec4 fragColor;
void main() {
    vec4 t = vec4(1.0);
    if (vMode == 1) t = texture(uSprite, vUV);
    else if (vMode == 2) t = vec4(1.0, 1.0, 1.0, texture(uAtlas, vUV).r);
    fragColor = vColor * t;
}
)";

}  // namespace mower::shaders
