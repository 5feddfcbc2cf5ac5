// Screenshots: the framebuffer read back with glReadPixels (rows come bottom-up) and written as
// PNG with our own compiled copy of stb_image_write.
#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "engine/backends/gles/renderer.h"
#include "platform/log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
#else
#include <stb_image_write.h>
#endif

namespace mower {

bool WriteFramebufferPng(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        Log::Error("screenshot: could not read the framebuffer");
        return false;
    }
    std::vector<unsigned char> flipped(pixels.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) std::copy_n(&pixels[(height - 1 - y) * row], row, &flipped[y * row]);
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;  // the window has no alpha
    if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        Log::Error("screenshot: could not write " + path);
        return false;
    }
    return true;
}

}  // namespace mower
