// GL textures for the image library's pictures (uploaded on first use, with mipmaps, after which
// the library drops the pixels) and for the glyph atlas (a one-channel texture; only the atlas's
// dirty rectangle is sent, and the whole of it after the atlas was rebuilt). Three samplers:
// repeating and mipmapped for world textures, clamped for sprites, clamped for glyphs.
// Needs a current GL ES 3.0 context.
#pragma once

#include <cstdint>
#include <vector>

namespace mower {

class GlyphAtlas;
class ImageLibrary;

class GpuTextures {
public:
    explicit GpuTextures(ImageLibrary& images) : images_(images) {}
    ~GpuTextures();
    GpuTextures(const GpuTextures&) = delete;
    GpuTextures& operator=(const GpuTextures&) = delete;

    void Init();
    // The texture of an image id (0: white), uploading it the first time.
    unsigned Texture(int id);
    // The atlas texture, brought up to date with the atlas first; 0 without an atlas.
    unsigned Atlas(GlyphAtlas* atlas);

    unsigned worldSampler() const { return samplers_[0]; }
    unsigned spriteSampler() const { return samplers_[1]; }
    unsigned glyphSampler() const { return samplers_[2]; }

    int atlasUploads() const { return atlasUploads_; }  // since the last ResetCounters
    int imageUploads() const { return imageUploads_; }
    void ResetCounters() { atlasUploads_ = imageUploads_ = 0; }

private:
    ImageLibrary& images_;
    std::vector<unsigned> textures_;  // by image id; 0 = not uploaded yet
    unsigned atlas_ = 0;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    unsigned samplers_[3] = {0, 0, 0};
    int atlasUploads_ = 0, imageUploads_ = 0;
};

}  // namespace mower
