// Loading pictures: file bytes through DecodeImage (size checked before decoding), then the
// sidecar borders. Every failure falls back to the white stand-in with one log line per name.
#include "engine/backends/gles/image_library.h"

#include <fstream>
#include <sstream>

#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/pictures.h"
#include "platform/resources.h"

namespace mower {

namespace {

// Our own pictures are small UI sprites and tiling textures; anything bigger is a data mistake.
constexpr int kMaxSide = 2048;

ImageLibrary::Picture White() {
    ImageLibrary::Picture p;
    p.rgba = {255, 255, 255, 255};
    return p;
}

bool ReadBytes(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

ImageLibrary::ImageLibrary() {
    Clear();
}

void ImageLibrary::Clear() {
    pictures_.clear();
    byName_.clear();
    pictures_.push_back(White());
}

int ImageLibrary::Find(std::string_view name) {
    if (name.empty()) return 0;
    std::string key(name);
    if (auto it = byName_.find(key); it != byName_.end()) return it->second;
    int id = int(pictures_.size());
    pictures_.push_back(Load(name));
    byName_.emplace(std::move(key), id);
    return id;
}

const ImageLibrary::Picture& ImageLibrary::Get(int id) const {
    if (id <= 0 || id >= int(pictures_.size())) return pictures_.front();
    return pictures_[std::size_t(id)];
}

void ImageLibrary::ReleasePixels(int id) {
    // The white picture stays: the GL side may need it again after a context loss.
    if (id <= 0 || id >= int(pictures_.size())) return;
    std::vector<std::uint8_t>().swap(pictures_[std::size_t(id)].rgba);
}

ImageLibrary::Picture ImageLibrary::Load(std::string_view name) const {
    Picture p = White();
    p.name = name;
    p.standIn = true;
    if (RuntimePictures::IsRuntimeName(name)) {
        const mower::Picture* made = RuntimePictures::Find(name);
        if (!made || made->width <= 0 || made->height <= 0 ||
            made->rgba.size() != std::size_t(made->width) * std::size_t(made->height) * 4) {
            Log::Error("image " + std::string(name) + ": no such picture made at run time; drawing it plain");
            return p;
        }
        p.width = made->width;
        p.height = made->height;
        p.rgba = made->rgba;
        p.standIn = false;
        return p;
    }
    std::string file;
    // PNG only: the one format our picture decoder reads.
    if (Resources::Exists(std::string(name) + ".png")) file = std::string(name) + ".png";
    std::string bytes;
    if (file.empty() || !ReadBytes(Resources::PathOf(file), bytes)) {
        Log::Error("image " + std::string(name) + ": no picture file (" + std::string(name) +
                   ".png); drawing it plain");
        return p;
    }
    HttpImage image;
    std::string error;
    if (!DecodeImage(bytes, kMaxSide, image, error)) {
        Log::Error("image " + file + ": " + error + "; drawing it plain");
        return p;
    }
    p.width = image.width;
    p.height = image.height;
    p.rgba = std::move(image.rgba);
    p.standIn = false;

    const std::string sidecar = std::string(name) + ".json";
    if (!Resources::Exists(sidecar)) return p;
    JsonValue doc = Resources::LoadJson(name);
    if (!doc.IsObject()) return p;  // a malformed file already logged its place
    for (const std::string& key : doc.MemberNames()) {
        JsonValue v = doc[key];
        if (key == "border") {
            bool ok = v.IsArray() && v.Size() == 4;
            for (int i = 0; ok && i < 4; ++i) {
                ok = v[std::size_t(i)].IsNumber() && v[std::size_t(i)].AsNumber() >= 0;
                if (ok) p.border[i] = float(v[std::size_t(i)].AsNumber());
            }
            if (!ok) {
                p.border = glm::vec4(0.0f);
                Log::Error("image " + sidecar + ": \"border\" needs four numbers >= 0; drawing it unsliced");
            }
        } else if (key != "note") {
            Log::Error("image " + sidecar + ": unknown key \"" + key + "\" ignored");
        }
    }
    return p;
}

}  // namespace mower
