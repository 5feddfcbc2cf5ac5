// Pictures by resource name for sprites and material textures: "ui/panel" is resources/ui/panel.png
// (PNG only), decoded once with the game's image limits. An optional sidecar resources/ui/panel.json
// ({"border": [left, bottom, right, top]} in pixels) gives a sliced sprite its 9-patch borders.
// A missing or undecodable picture is one log line and a plain white stand-in, so the image still
// shows its colour. CPU only: the GL side asks for the pixels once, uploads, and lets them go.
// Limits: names are loaded on first use on the render thread; nothing is ever unloaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace mower {

class ImageLibrary {
public:
    struct Picture {
        std::string name;
        int width = 1, height = 1;
        std::vector<std::uint8_t> rgba;  // rows top first; emptied once uploaded
        glm::vec4 border{0.0f};          // left, bottom, right, top in pixels
        bool standIn = false;            // missing or bad: drawn plain white
    };

    ImageLibrary();

    // The id of a picture (loading it on first use); 0 (the white texture) for the empty name.
    int Find(std::string_view name);
    // The picture of an id from Find; id 0 and unknown ids are the 1 x 1 white picture.
    const Picture& Get(int id) const;
    int Count() const { return int(pictures_.size()); }
    // The GL side is done with the pixels of `id`.
    void ReleasePixels(int id);
    // Forget everything (the resources folder changed).
    void Clear();

private:
    Picture Load(std::string_view name) const;

    std::vector<Picture> pictures_;  // index = id; 0 is white
    std::unordered_map<std::string, int> byName_;
};

}  // namespace mower
