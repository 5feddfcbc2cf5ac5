// The GLES renderer: the frame builder makes the draw list on the CPU; this submits it. Opaque 3D
// batches with depth writes, then transparent ones blended without depth writes, then the UI on
// top with no depth test. GL state is set only when a batch needs it different.
// Limits: one GL context for the renderer's life (no context-loss recovery yet).
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>

#include "engine/backends/gles/frame_builder.h"
#include "engine/backends/gles/gl_program.h"
#include "engine/backends/gles/gpu_mesh_cache.h"
#include "engine/backends/gles/gpu_textures.h"
#include "engine/backends/gles/renderer.h"
#include "engine/backends/gles/shaders.h"
#include "engine/backends/gles/stream_buffer.h"
#include "platform/log.h"
#include "platform/reflect.h"

namespace mower {

// Submits one frame's DrawList to GL and counts what was drawn. Init builds the two programs and
// the vertex arrays, and must come before Render, with the same context current. Render has the
// builder make the list, clears the framebuffer, then runs the sky, the world and the UI in that
// order, so each pass lands over the one before. World batches go through ApplyState, which
// compares them with current_ and changes only what differs; current_ must therefore be reset once
// other code has touched the same GL state. Draw and triangle counts gather in stats_ on the way.
const TypeInfo& DemoSpinnerType();  // engine/core/render/demo_spinner.cpp

namespace {

// With a buffer bound, GL reads the pointer argument as a byte offset into it, so the number is
// passed in pointer form.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// The UI vertex layout on the buffer bound to GL_ARRAY_BUFFER (the sky quad uses it too); set again
// after each upload, since a stream buffer may have moved to a fresh store.
void BindUiVertexLayout() {
    const auto stride = GLsizei(sizeof(UiVertex));
    glEnableVertexAttribArray(shaders::kUiPosition);
    glEnableVertexAttribArray(shaders::kUiUV);
    glEnableVertexAttribArray(shaders::kUiColor);
    glEnableVertexAttribArray(shaders::kUiMode);
    glVertexAttribPointer(shaders::kUiPosition, 2, GL_FLOAT, GL_FALSE, stride,
                          Offset(offsetof(UiVertex, position)));
    glVertexAttribPointer(shaders::kUiUV, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, uv)));
    // Normalised: the four bytes 0..255 arrive in the shader as 0..1, so 128 reads as about 0.502.
    glVertexAttribPointer(shaders::kUiColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          Offset(offsetof(UiVertex, color)));
    glVertexAttribPointer(shaders::kUiMode, 1, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, mode)));
}

// The world vertex layout on the buffer bound to GL_ARRAY_BUFFER: the frame's stream and the
// kept geometry's store share it.
void BindWorldVertexLayout() {
    // Each pointer call records the buffer bound at that moment in the vertex array bound at that
    // moment, so the caller must bind both before this runs.
    const auto stride = GLsizei(sizeof(WorldVertex));
    glEnableVertexAttribArray(shaders::kPosition);
    glEnableVertexAttribArray(shaders::kNormal);
    glEnableVertexAttribArray(shaders::kUV);
    glEnableVertexAttribArray(shaders::kColor);
    glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                          Offset(offsetof(WorldVertex, position)));
    glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          Offset(offsetof(WorldVertex, normal)));
    glVertexAttribPointer(shaders::kUV, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(WorldVertex, uv)));
    glVertexAttribPointer(shaders::kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          Offset(offsetof(WorldVertex, color)));
}

class GlesRenderer final : public IRenderer {
public:
    // builder_ is declared ahead of textures_, so its image library exists by the time textures_
    // is given it.
    GlesRenderer() : textures_(builder_.images()) {}
    ~GlesRenderer() override {
        // These names are plain numbers, so they are deleted by hand. The programs free themselves
        // after this body, so the context must stay current until the whole object is gone.
        if (worldVao_) glDeleteVertexArrays(1, &worldVao_);
        if (keptVao_) glDeleteVertexArrays(1, &keptVao_);
        if (keptBuffer_) glDeleteBuffers(1, &keptBuffer_);
        if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
    }

    bool Init() override;
    void Render(int width, int height) override;
    FrameStats LastFrame() const override { return stats_; }

private:
    // A location left at -1 is harmless to set, since GL ignores a uniform call on it.
    struct WorldUniforms {
        int viewProjection = -1, lightDirection = -1, lightColor = -1, ambient = -1, lit = -1, texScale = -1,
            texture = -1, coverage = -1, eye = -1, fog = -1, fogColor = -1, pattern = -1;
    };
    // What the last world batch left set, so the next sets only what differs.
    struct Current {
        // -1 already means the atlas, so "nothing bound yet" has to be -2. The -1 of the fields
        // below equals neither 0 nor 1, so the first batch sets them whatever its values are.
        int texture = -2;
        int cull = -1, flip = -1, lit = -1, coverage = -1, pattern = -1;
        glm::vec2 texScale{-1.0f};
    };

    void DrawSky(const DrawList& list);
    void DrawWorld(const DrawList& list);
    void DrawWorldBatch(const WorldBatch& batch);
    // Brings the GPU copy of the scene pass's kept vertices up to date: only the changed range
    // when this copy is the version the list was changed from, else all of it.
    void UploadKept(const DrawList& list);
    void ApplyState(const WorldState& s);
    void DrawUi(const DrawList& list);
    void CheckErrors();

    FrameBuilder builder_;
    GpuMeshCache meshes_;
    GpuTextures textures_;
    GlProgram world_, ui_;
    WorldUniforms wu_;
    int uiScreen_ = -1;
    unsigned worldVao_ = 0, uiVao_ = 0;
    unsigned keptVao_ = 0, keptBuffer_ = 0;
    std::size_t keptCapacity_ = 0;    // bytes of keptBuffer_'s storage
    std::uint64_t keptUploaded_ = 0;  // the kept version keptBuffer_ holds (0: none)
    StreamBuffer instanceBuffer_{GL_ARRAY_BUFFER};
    StreamBuffer worldVertices_{GL_ARRAY_BUFFER}, worldIndices_{GL_ELEMENT_ARRAY_BUFFER};
    StreamBuffer uiVertices_{GL_ARRAY_BUFFER}, uiIndices_{GL_ELEMENT_ARRAY_BUFFER};
    StreamBuffer skyVertices_{GL_ARRAY_BUFFER};
    Current current_;
    FrameStats stats_;
    std::uint64_t frame_ = 0;
    bool reportedError_ = false;
};

bool GlesRenderer::Init() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    Log::Info(std::string("renderer: ") + (version ? version : "unknown GL"));
    const bool worldOk = world_.Build("world", shaders::kWorldVertex, shaders::kWorldFragment);
    const bool uiOk = ui_.Build("ui", shaders::kUiVertex, shaders::kUiFragment);
    if (worldOk) {
        wu_.viewProjection = world_.Uniform("uViewProjection");
        wu_.lightDirection = world_.Uniform("uLightDirection");
        wu_.lightColor = world_.Uniform("uLightColor");
        wu_.ambient = world_.Uniform("uAmbient");
        wu_.lit = world_.Uniform("uLit");
        wu_.texScale = world_.Uniform("uTexScale");
        wu_.texture = world_.Uniform("uTexture");
        wu_.coverage = world_.Uniform("uCoverage");
        wu_.eye = world_.Uniform("uEye");
        wu_.fog = world_.Uniform("uFog");
        wu_.fogColor = world_.Uniform("uFogColor");
        wu_.pattern = world_.Uniform("uPattern");
        // glUniform writes to the program in use, so Use comes first. The value stays with the
        // program, so setting the texture unit once is enough.
        world_.Use();
        glUniform1i(wu_.texture, 0);
    }
    if (uiOk) {
        uiScreen_ = ui_.Uniform("uScreen");
        ui_.Use();
        // Sprites are read from unit 0 and glyphs from unit 1, the same units DrawUi binds, so one
        // draw can mix images and text.
        glUniform1i(ui_.Uniform("uSprite"), 0);
        glUniform1i(ui_.Uniform("uAtlas"), 1);
    }
    glUseProgram(0);
    glGenVertexArrays(1, &worldVao_);
    glGenVertexArrays(1, &keptVao_);
    glGenBuffers(1, &keptBuffer_);
    glGenVertexArrays(1, &uiVao_);
    textures_.Init();
    CheckErrors();
    // One working program is enough to go on: Render checks valid() before each pass, so with a
    // broken world shader the UI still appears.
    return worldOk || uiOk;
}

void GlesRenderer::CheckErrors() {
    // Runs at the end of Init and of each Render, so an error found here may come from any GL call
    // since the last check.
    GLenum e = glGetError();
    if (e == GL_NO_ERROR || reportedError_) return;
    // Once: a driver that fails every frame would flood the log.
    reportedError_ = true;
    Log::Error("renderer: GL error " + std::to_string(unsigned(e)) + " (reported once)");
}

void GlesRenderer::Render(int width, int height) {
    const DrawList& list = builder_.Build(width, height);
    stats_ = {};
    // Reset before the first texture or mesh call below, so the upload counts cover this frame
    // alone.
    meshes_.ResetCounters();
    textures_.ResetCounters();

    glViewport(0, 0, width, height);
    // glClear obeys the depth mask; with writes off, last frame's depths would stay and hide parts
    // of this one.
    glDepthMask(GL_TRUE);
    glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    textures_.Atlas(builder_.text().atlas());

    // The 3D scene fills its camera's viewport rectangle; the UI the whole framebuffer.
    if (list.hasCamera) glViewport(list.viewport.x, list.viewport.y, list.viewport.z, list.viewport.w);
    // The sky is made of UI vertices and drawn with the UI program, so it hangs on ui_ and still
    // shows when the world program failed.
    if (list.hasSky && ui_.valid()) DrawSky(list);
    if (list.hasCamera && world_.valid()) DrawWorld(list);
    // Back from the camera's rectangle to the full framebuffer, which is what the UI's pixel
    // positions refer to.
    glViewport(0, 0, width, height);
    if (!list.ui.empty() && ui_.valid()) DrawUi(list);

    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    stats_.meshUploads = meshes_.uploads();
    stats_.atlasUploads = textures_.atlasUploads();
    stats_.visible = list.visibleRenderers;
    stats_.culled = list.culledRenderers;
    // Now and then is enough: a freed mesh's buffers only cost memory meanwhile.
    if (++frame_ % 60 == 0) meshes_.Sweep();
    CheckErrors();
}

void GlesRenderer::DrawSky(const DrawList& list) {
    // Two bands in one draw: the horizon colour below the horizon line, then the gradient up to
    // the top colour; the ground covers the lower band wherever the view shows ground.
    const float w = float(list.viewport.z), h = float(list.viewport.w);
    // The line is clamped to the screen, but the gradient below works from the unclamped horizon.
    // With skyHorizonY at -0.5, y0 is 0, span is 1.5 and mix(0) has k = 0.5 / 1.5, so the bottom
    // edge is already a third of the way to the top colour.
    const float y0 = std::clamp(list.skyHorizonY, 0.0f, 1.0f);
    // The floor avoids dividing by zero when the horizon sits at or above the top edge; k then
    // clamps to 0 and the whole sky takes the horizon colour.
    const float span = std::max(1.0f - list.skyHorizonY, 1e-3f);
    auto mix = [&](float y) {
        float k = std::clamp((y - list.skyHorizonY) / span, 0.0f, 1.0f);
        const Color &a = list.skyHorizon, &b = list.skyTop;
        return PackColor({a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1.0f});
    };
    const std::uint32_t low = mix(0.0f), mid = mix(y0), top = mix(1.0f);
    // A strip of four vertex pairs: bottom, horizon twice, top. The repeated pair separates the
    // bands with two triangles of no area, so eight vertices make the six triangles counted below.
    // With a height of 400 and y0 at 0.25, the pairs lie at 0, 100, 100 and 400.
    const UiVertex v[8] = {{{0, 0}, {0, 0}, low, 0},      {{w, 0}, {0, 0}, low, 0},
                           {{0, y0 * h}, {0, 0}, mid, 0}, {{w, y0 * h}, {0, 0}, mid, 0},
                           {{0, y0 * h}, {0, 0}, mid, 0}, {{w, y0 * h}, {0, 0}, mid, 0},
                           {{0, h}, {0, 0}, top, 0},      {{w, h}, {0, 0}, top, 0}};
    ui_.Use();
    // The vertices are in pixels of the camera's rectangle, so the shader gets that size, not the
    // framebuffer's as in DrawUi.
    glUniform2f(uiScreen_, w, h);
    // With the depth test off the depth buffer stays as cleared, so the scene drawn next covers
    // the sky.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // This vertex array is shared with DrawUi; each of them sets the pointers again after its own
    // upload, so neither reads the other's buffer.
    glBindVertexArray(uiVao_);
    skyVertices_.Upload(v, sizeof(v));
    BindUiVertexLayout();
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 8);
    stats_.triangles += 6;
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
}

void GlesRenderer::DrawWorld(const DrawList& list) {
    world_.Use();
    // The sky and UI passes change culling, textures and samplers without telling current_, so
    // what it remembers from the last frame no longer holds.
    current_ = {};
    glUniform3fv(wu_.eye, 1, &list.eye.x);
    glUniform2f(wu_.fog, list.fogStart, list.fogEnd);
    glUniform3f(wu_.fogColor, list.fogColor.r, list.fogColor.g, list.fogColor.b);
    glUniformMatrix4fv(wu_.viewProjection, 1, GL_FALSE, &list.viewProjection[0][0]);
    glUniform3fv(wu_.lightDirection, 1, &list.lightDirection.x);
    glUniform3fv(wu_.lightColor, 1, &list.lightColor.x);
    glUniform3fv(wu_.ambient, 1, &list.ambient.x);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a surface drawn later at exactly the same depth still shows.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);

    // Constants for attributes a mesh lacks, and the instance values of per-frame geometry.
    glVertexAttrib3f(shaders::kNormal, 0, 0, 0);  // no normal: drawn fully lit
    glVertexAttrib2f(shaders::kUV, 0, 0);
    glVertexAttrib4f(shaders::kColor, 1, 1, 1, 1);
    // One column of the identity matrix per attribute: c = 0 gives (1, 0, 0, 0). GL uses these
    // constants wherever the bound vertex array has no array enabled for the attribute.
    for (unsigned c = 0; c < 4; ++c) glVertexAttrib4f(shaders::kModel0 + c, c == 0, c == 1, c == 2, c == 3);
    for (unsigned c = 0; c < 3; ++c) glVertexAttrib3f(shaders::kNormal0 + c, c == 0, c == 1, c == 2);
    glVertexAttrib4f(shaders::kInstanceColor, 1, 1, 1, 1);

    instanceBuffer_.Upload(list.instances.data(), list.instances.size() * sizeof(InstanceData));
    glBindVertexArray(worldVao_);
    worldVertices_.Upload(list.worldVertices.data(), list.worldVertices.size() * sizeof(WorldVertex));
    // The index buffer binding belongs to the bound vertex array, which is why worldVao_ is bound
    // before this upload.
    worldIndices_.Upload(list.worldIndices.data(), list.worldIndices.size() * sizeof(std::uint32_t));
    BindWorldVertexLayout();
    // Has to follow the index upload, because it attaches that same index buffer to keptVao_.
    UploadKept(list);

    glDepthMask(GL_TRUE);
    for (const WorldBatch& b : list.opaque) DrawWorldBatch(b);
    if (!list.decals.empty() || !list.transparent.empty()) {
        glEnable(GL_BLEND);
        // Alpha takes GL_ONE as its source factor so an opaque framebuffer stays opaque: 0.5 over
        // 1.0 gives 0.5 + 0.5 = 1.0, where GL_SRC_ALPHA would leave 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        // Depth is still tested, so opaque things hide blended ones, but blended ones do not hide
        // each other; the order of the lists decides what lies on top.
        glDepthMask(GL_FALSE);
        for (const WorldBatch& b : list.decals) DrawWorldBatch(b);
        for (const WorldBatch& b : list.transparent) DrawWorldBatch(b);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // A bound sampler object overrides the texture's own filtering and wrapping, so unit 0 is
    // handed back without one.
    glBindSampler(0, 0);
}

void GlesRenderer::UploadKept(const DrawList& list) {
    if (!list.keptVertices || list.keptVertices->empty() || !keptVao_) return;
    const std::vector<WorldVertex>& kept = *list.keptVertices;
    glBindVertexArray(keptVao_);
    glBindBuffer(GL_ARRAY_BUFFER, keptBuffer_);
    const std::size_t bytes = kept.size() * sizeof(WorldVertex);
    // A partial update is right only when the buffer is large enough and holds version keptSince.
    // Say it holds 7 and the list went from 7 to 8 with [100, 120) dirty: 20 vertices of 36 bytes
    // go up, 720 bytes at offset 3600. Had it held 6, everything would be sent.
    if (bytes > keptCapacity_ || keptUploaded_ != list.keptSince) {
        if (bytes > keptCapacity_) {
            // A quarter is kept spare so that small growth does not reallocate: 36000 bytes
            // reserve 45000. The new store starts with undefined contents, so the full copy below
            // must follow.
            keptCapacity_ = bytes + bytes / 4;
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(keptCapacity_), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), kept.data());
    } else if (list.keptDirtyEnd > list.keptDirtyBegin) {
        glBufferSubData(
            GL_ARRAY_BUFFER, GLintptr(std::size_t(list.keptDirtyBegin) * sizeof(WorldVertex)),
            GLsizeiptr(std::size_t(list.keptDirtyEnd - list.keptDirtyBegin) * sizeof(WorldVertex)),
            kept.data() + list.keptDirtyBegin);
    }
    // The next frame's keptSince is compared with this, so it may change only once the buffer
    // really matches keptVersion.
    keptUploaded_ = list.keptVersion;
    BindWorldVertexLayout();
    // The frame's indices serve both vertex arrays.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, worldIndices_.id());
    glBindVertexArray(worldVao_);
}

// Issues a GL call only for a field that differs from current_, then records it. It needs world_
// in use and texture unit 0 active, as DrawWorld leaves them. It does not look at s.blend:
// DrawWorld switches blending for whole passes, so a batch's list decides that.
void GlesRenderer::ApplyState(const WorldState& s) {
    if (current_.cull != int(s.cull)) {
        (s.cull ? glEnable : glDisable)(GL_CULL_FACE);
        current_.cull = s.cull;
    }
    // Our models are wound clockwise seen from outside; a mirrored transform turns that round.
    if (current_.flip != int(s.flipWinding)) {
        glFrontFace(s.flipWinding ? GL_CCW : GL_CW);
        current_.flip = s.flipWinding;
    }
    if (current_.texture != s.texture) {
        // The sampler depends only on whether the texture is the atlas, so it needs no field of
        // its own in current_ and changes along with the texture.
        if (s.texture == kAtlasTexture) {
            glBindTexture(GL_TEXTURE_2D, textures_.Atlas(builder_.text().atlas()));
            glBindSampler(0, textures_.glyphSampler());
        } else {
            glBindTexture(GL_TEXTURE_2D, textures_.Texture(s.texture));
            glBindSampler(0, textures_.worldSampler());
        }
        current_.texture = s.texture;
    }
    // Follows from the texture alone, 1 for the atlas and 0 otherwise, so it is sent only when
    // batches switch between the two kinds.
    int coverage = s.texture == kAtlasTexture;
    if (current_.coverage != coverage) {
        glUniform1f(wu_.coverage, float(coverage));
        current_.coverage = coverage;
    }
    if (current_.lit != int(s.lit)) {
        glUniform1f(wu_.lit, s.lit ? 1.0f : 0.0f);
        current_.lit = s.lit;
    }
    if (current_.pattern != s.pattern) {
        glUniform1f(wu_.pattern, float(s.pattern));
        current_.pattern = s.pattern;
    }
    if (current_.texScale != s.texScale) {
        glUniform2f(wu_.texScale, s.texScale.x, s.texScale.y);
        current_.texScale = s.texScale;
    }
}

// A batch with a mesh is drawn instanced from its run of InstanceData. Any other batch is a range
// of the shared indices, already in world space, and relies on the identity matrices and white
// tint that DrawWorld set as constants.
void GlesRenderer::DrawWorldBatch(const WorldBatch& b) {
    ApplyState(b.state);
    if (b.mesh) {
        const GpuMeshCache::GpuMesh& gpu = meshes_.Prepare(b.mesh);  // binds its vertex array
        // Leaves before the count below, so stats_.drawCalls can come out lower than the list's
        // DrawCalls().
        if (gpu.indexCount == 0) return;
        // The pointer calls below record whatever is bound to GL_ARRAY_BUFFER, so this has to come
        // after Prepare, which may bind buffers of its own.
        instanceBuffer_.Bind();
        const auto stride = GLsizei(sizeof(InstanceData));
        // GL ES 3.0 draws have no first-instance argument, so the start goes into the pointers,
        // which are set again for each batch. An instance takes 104 bytes: firstInstance 3 gives
        // base 312, and the model's second column starts at 328.
        const std::size_t base = std::size_t(b.firstInstance) * sizeof(InstanceData);
        for (unsigned c = 0; c < 4; ++c)
            glVertexAttribPointer(shaders::kModel0 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  Offset(base + offsetof(InstanceData, model) + c * sizeof(glm::vec4)));
        const std::size_t normals[3] = {offsetof(InstanceData, normal0), offsetof(InstanceData, normal1),
                                        offsetof(InstanceData, normal2)};
        for (unsigned c = 0; c < 3; ++c)
            glVertexAttribPointer(shaders::kNormal0 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  Offset(base + normals[c]));
        glVertexAttribPointer(shaders::kInstanceColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              Offset(base + offsetof(InstanceData, color)));
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.instanceCount));
        // A mesh of 36 indices drawn 50 times counts 36 / 3 * 50 = 600 triangles.
        stats_.triangles += gpu.indexCount / 3 * int(b.instanceCount);
    } else {
        // A mesh batch before this one may have left its own vertex array bound, so the right one
        // is bound each time. Both read the same index buffer; they differ in the vertices the
        // indices point into.
        glBindVertexArray(b.kept ? keptVao_ : worldVao_);
        // The offset is in bytes, not indices: firstIndex 300 becomes 1200.
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       Offset(std::size_t(b.firstIndex) * sizeof(std::uint32_t)));
        stats_.triangles += int(b.indexCount / 3);
    }
    ++stats_.drawCalls;
}

void GlesRenderer::DrawUi(const DrawList& list) {
    ui_.Use();
    glUniform2f(uiScreen_, float(list.width), float(list.height));
    // No depth test, so the order of the batches alone decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    // Bound before the uploads so that the index buffer is attached to this vertex array and not
    // to one of the world's.
    glBindVertexArray(uiVao_);
    uiVertices_.Upload(list.uiVertices.data(), list.uiVertices.size() * sizeof(UiVertex));
    uiIndices_.Upload(list.uiIndices.data(), list.uiIndices.size() * sizeof(std::uint32_t));
    BindUiVertexLayout();

    // The atlas stays on unit 1 for the whole pass, so text forces no texture change between
    // batches. Unit 0 is made active last because the loop's glBindTexture calls act on the active
    // unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures_.Atlas(builder_.text().atlas()));
    glBindSampler(1, textures_.glyphSampler());
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, textures_.spriteSampler());
    // Below the white texture's 0, so the first batch binds its texture even when that is the
    // white one.
    int bound = -1;
    for (const UiBatch& b : list.ui) {
        if (b.sprite != bound) {
            glBindTexture(GL_TEXTURE_2D, textures_.Texture(b.sprite));
            bound = b.sprite;
        }
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       Offset(std::size_t(b.firstIndex) * sizeof(std::uint32_t)));
        stats_.triangles += int(b.indexCount / 3);
        ++stats_.drawCalls;
    }
    // Sampler bindings outlive the pass and the frame, so both units are released.
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    glDisable(GL_BLEND);
}

}  // namespace

// The renderer comes back not yet usable: the caller has to run Init, with the context current,
// before the first Render.
std::unique_ptr<IRenderer> MakeGlesRenderer() {
    // The showcase scene's mover is named by no code, only by data; keep it in the window build.
    [[maybe_unused]] static const TypeInfo& demo = DemoSpinnerType();
    return std::make_unique<GlesRenderer>();
}

}  // namespace mower
