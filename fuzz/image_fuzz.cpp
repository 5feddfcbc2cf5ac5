// The picture decoder used for downloaded pictures and our own files, on arbitrary bytes.
#include <cstdint>
#include <string>

#include "platform/http.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    mower::HttpImage image;
    std::string error;
    if (mower::DecodeImage(bytes, 2048, image, error)) {
        if (image.width <= 0 || image.height <= 0 || image.width > 2048 || image.height > 2048 ||
            image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
            __builtin_trap();
    }
    return 0;
}
