// Pictures made while the game runs (a downloaded offer picture, a generated icon), usable
// wherever a sprite is named: Image.sprite takes the name that Add returns. Names are never
// reused, so a renderer that caches a picture by name never shows a stale one.
// Main thread only; the pixels are copied by whoever draws them, so Remove is safe at any time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mower {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // 8-bit RGBA, rows top first
};

class RuntimePictures {
public:
    // Keeps the picture and returns its sprite name ("runtime/<hint>-<n>").
    static std::string Add(std::string_view hint, Picture picture);
    // The picture of a name from Add, or null once removed (or for any other name).
    static const Picture* Find(std::string_view name);
    static void Remove(std::string_view name);
    static bool IsRuntimeName(std::string_view name) { return name.rfind("runtime/", 0) == 0; }
};

}  // namespace mower
