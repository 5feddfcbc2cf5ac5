// Texture uploads.
#include "engine/backends/gles/gpu_textures.h"

#include <GLES3/gl3.h>

#include "engine/backends/gles/image_library.h"
#include "engine/core/text/glyph_atlas.h"

namespace mower {

// Creates GL textures lazily and hands out their names, so the caller does the binding for
// drawing. Init makes the samplers, Texture fills one slot per image id once, and Atlas keeps a
// single texture in step with the glyph atlas through its dirty flag. Uploads bind to whichever
// texture unit is active and leave that binding changed. The destructor deletes GL objects, so the
// context must still be current then.
GpuTextures::~GpuTextures() {
    for (unsigned t : textures_)
        if (t) glDeleteTextures(1, &t);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (samplers_[0]) glDeleteSamplers(3, samplers_);
}

void GpuTextures::Init() {
    glGenSamplers(3, samplers_);
    const GLint wrap[3] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    const GLint minify[3] = {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_LINEAR};
    for (int i = 0; i < 3; ++i) {
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, wrap[i]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, wrap[i]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, minify[i]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
}

unsigned GpuTextures::Texture(int id) {
    if (id < 0) id = 0;
    // New slots are filled with 0, which marks them as not uploaded; asking for id 5 first gives
    // six slots.
    if (std::size_t(id) >= textures_.size()) textures_.resize(std::size_t(id) + 1, 0);
    if (textures_[std::size_t(id)]) return textures_[std::size_t(id)];
    const ImageLibrary::Picture& p = images_.Get(id);
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Pixels are dropped after the first upload; the white picture keeps its one.
    static const std::uint8_t kWhite[4] = {255, 255, 255, 255};
    // A 64 x 32 picture must hold 8192 bytes; any other size, including emptied pixels, uploads
    // one white texel instead.
    const bool have = p.rgba.size() == std::size_t(p.width) * std::size_t(p.height) * 4;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, have ? p.width : 1, have ? p.height : 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, have ? p.rgba.data() : kWhite);
    // The world sampler's minify filter reads mipmaps, and a texture lacking them would be
    // incomplete and sample as black.
    glGenerateMipmap(GL_TEXTURE_2D);
    textures_[std::size_t(id)] = t;
    // Must follow the upload, because p refers to the library's own pixels.
    images_.ReleasePixels(id);
    ++imageUploads_;
    return t;
}

unsigned GpuTextures::Atlas(GlyphAtlas* atlas) {
    if (!atlas) return 0;
    // Rows are one byte per pixel, so the default alignment of 4 would skew widths not divisible
    // by 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!atlas_ || atlasWidth_ != atlas->Width() || atlasHeight_ != atlas->Height()) {
        if (!atlas_) glGenTextures(1, &atlas_);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        atlasWidth_ = atlas->Width();
        atlasHeight_ = atlas->Height();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth_, atlasHeight_, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas->Pixels());
        atlas->ClearDirty();
        ++atlasUploads_;
        return atlas_;
    }
    if (atlas->Dirty()) {
        const AtlasRect r = atlas->DirtyRect();
        glBindTexture(GL_TEXTURE_2D, atlas_);
        // Only the changed rows and columns: the atlas rows are the texture rows, top first.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, atlasWidth_);
        // With a width of 512 and a rectangle at (10, 5), reading starts at byte 5 * 512 + 10 =
        // 2570.
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, r.x);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, r.y);
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RED, GL_UNSIGNED_BYTE,
                        atlas->Pixels());
        // Unpack settings belong to the context, so leaving them set would make later uploads read
        // from the wrong place.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        atlas->ClearDirty();
        ++atlasUploads_;
    }
    return atlas_;
}

}  // namespace mower
