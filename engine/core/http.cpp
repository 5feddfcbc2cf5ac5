// The process-wide HTTP client, the offline client used headless and before a real one is
// installed, and the decoder for downloaded pictures.
// Limits: main thread only. The decoder accepts PNG only, at most kDecoderMaxSide a side whatever
// the caller asks: stb's other decoders have known holes (its JPEG Huffman decoder reads out of
// bounds on crafted files), downloaded bytes are outside input, and we ship no JPEG of our own.
#include "platform/http.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>

#include "engine/core/system.h"
#include "engine/core/world.h"
#include "platform/log.h"

// Our own private copy of stb_image: static functions, so another copy elsewhere in the program
// cannot clash with it or change its settings (flip on load stays off here).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#if __has_include(<stb/stb_image.h>)
#include <stb/stb_image.h>
#else
#include <stb_image.h>
#endif
#pragma GCC diagnostic pop

namespace mower {
namespace {

constexpr int kDecoderMaxSide = STBI_MAX_DIMENSIONS;

// Fails every request with "offline" on the Poll after it was made, never inside GetText, so
// callers see the same ordering as with a real network.
class OfflineHttp final : public IHttp {
public:
    HttpRequestId GetText(const std::string&, HttpCallback done) override { return Queue(std::move(done)); }
    HttpRequestId GetImage(const std::string&, HttpCallback done) override { return Queue(std::move(done)); }

    void Cancel(HttpRequestId id) override {
        for (auto it = queued_.begin(); it != queued_.end(); ++it) {
            if (it->id == id) {
                queued_.erase(it);
                return;
            }
        }
    }

    void Poll() override {
        // A callback that calls Poll again would otherwise answer requests it just made.
        if (polling_) return;
        polling_ = true;
        // Only requests made before this Poll: those made by its callbacks wait for the next one.
        const std::uint64_t round = ++round_;
        while (!queued_.empty() && queued_.front().round < round) {
            Queued q = std::move(queued_.front());
            queued_.pop_front();
            HttpResult result;
            result.error = "offline";
            if (q.done) q.done(result);
        }
        polling_ = false;
    }

    std::size_t Pending() const override { return queued_.size(); }

private:
    struct Queued {
        HttpRequestId id;
        std::uint64_t round;  // the Poll count when it was made
        HttpCallback done;
    };

    HttpRequestId Queue(HttpCallback done) {
        HttpRequestId id = nextId_++;
        if (nextId_ == 0) nextId_ = 1;  // 0 is never a request
        queued_.push_back({id, round_, std::move(done)});
        return id;
    }

    std::deque<Queued> queued_;
    HttpRequestId nextId_ = 1;
    std::uint64_t round_ = 0;
    bool polling_ = false;
};

// Every frame loop (window, browser, headless runner) gets its answers polled, because the
// world polls at the start of each frame; no loop has to remember it.
class HttpPollSystem final : public ISystem {
public:
    int Order() const override { return 40; }
    void BeginFrame() override { Http::Get().Poll(); }
};

std::unique_ptr<IHttp>& Installed() {
    static HttpPollSystem poll;
    static const bool added = (World::Get().AddSystem(&poll), true);
    (void)added;
    static std::unique_ptr<IHttp> http;
    return http;
}

std::string FailureReason() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown";
}

bool IsPng(const std::string& b) {
    return b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0;
}

unsigned Byte(const std::string& b, std::size_t i) {
    return static_cast<unsigned char>(b[i]);
}

std::uint32_t Be32(const std::string& b, std::size_t i) {
    return std::uint32_t(Byte(b, i)) << 24 | std::uint32_t(Byte(b, i + 1)) << 16 |
           std::uint32_t(Byte(b, i + 2)) << 8 | std::uint32_t(Byte(b, i + 3));
}

std::uint32_t Crc32(const std::string& b, std::size_t from, std::size_t n) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = from; i < from + n; ++i) c = table[(c ^ Byte(b, i)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The chunk layout of a PNG, checked before stb sees a byte of it: every chunk inside the file
// with its checksum right, IHDR first and 13 bytes long, image data in non-empty IDAT chunks, and
// IEND last. Real encoders write exactly this; stb's own reader is less careful with odd layouts
// (an empty IDAT reaches memcpy with a null pointer), so anything else is refused here.
bool WellFormedPng(const std::string& b, std::string& why) {
    std::size_t i = 8;
    bool first = true, sawData = false;
    while (i + 12 <= b.size()) {
        const std::uint32_t length = Be32(b, i);
        if (length > b.size() - i - 12) {
            why = "a chunk runs past the end";
            return false;
        }
        const std::string type = b.substr(i + 4, 4);
        if (Crc32(b, i + 4, 4 + std::size_t(length)) != Be32(b, i + 8 + length)) {
            why = "chunk " + type + " has a bad checksum";
            return false;
        }
        if (first && (type != "IHDR" || length != 13)) {
            why = "no IHDR chunk first";
            return false;
        }
        if (type == "IDAT") {
            if (length == 0) {
                why = "an empty IDAT chunk";
                return false;
            }
            sawData = true;
        }
        if (type == "IEND") {
            if (!sawData) why = "no image data";
            return sawData;
        }
        first = false;
        i += 12 + std::size_t(length);
    }
    why = "no IEND chunk";
    return false;
}

// The size a PNG header claims, read by hand: stb reports only "unknown image type" for a
// picture past its own cap, and that needs a better answer.
bool DeclaredSize(const std::string& b, long& w, long& h) {
    if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0) return false;
    w = long(Byte(b, 16) << 24 | Byte(b, 17) << 16 | Byte(b, 18) << 8 | Byte(b, 19));
    h = long(Byte(b, 20) << 24 | Byte(b, 21) << 16 | Byte(b, 22) << 8 | Byte(b, 23));
    return true;
}

}  // namespace

std::unique_ptr<IHttp> MakeOfflineHttp() {
    return std::make_unique<OfflineHttp>();
}

void Http::Install(std::unique_ptr<IHttp> http) {
    Installed() = std::move(http);
}

IHttp& Http::Get() {
    std::unique_ptr<IHttp>& http = Installed();
    if (!http) http = MakeOfflineHttp();
    return *http;
}

bool DecodeImage(const std::string& bytes, int maxSide, HttpImage& out, std::string& error) {
    if (bytes.empty()) {
        error = "not an image: empty";
        return false;
    }
    if (bytes.size() > std::size_t(INT_MAX)) {
        error = "image too large: " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = int(bytes.size());

    if (!IsPng(bytes)) {
        error = "not an image: not a PNG";
        return false;
    }
    // A size past the limit is the clearer answer, even for a picture that is broken as well.
    const int sideLimit = maxSide < kDecoderMaxSide ? maxSide : kDecoderMaxSide;
    std::string why;
    if (!WellFormedPng(bytes, why)) {
        long dw = 0, dh = 0;
        if (DeclaredSize(bytes, dw, dh) && (dw > sideLimit || dh > sideLimit))
            error = "image too large: " + std::to_string(dw) + "x" + std::to_string(dh);
        else
            error = "not an image: " + why;
        return false;
    }
    // Read the header alone first, so an oversized picture costs nothing to refuse.
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, len, &w, &h, &comp)) {
        long dw = 0, dh = 0;
        if (DeclaredSize(bytes, dw, dh) && (dw > kDecoderMaxSide || dh > kDecoderMaxSide)) {
            error = "image too large: " + std::to_string(dw) + "x" + std::to_string(dh);
        } else {
            error = "not an image: " + FailureReason();
        }
        return false;
    }
    const int limit = maxSide < kDecoderMaxSide ? maxSide : kDecoderMaxSide;
    if (w <= 0 || h <= 0) {
        error = "not an image: empty picture";
        return false;
    }
    if (w > limit || h > limit) {
        error = "image too large: " + std::to_string(w) + "x" + std::to_string(h) + " (limit " +
                std::to_string(limit) + ")";
        return false;
    }

    int dw = 0, dh = 0, dcomp = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, len, &dw, &dh, &dcomp, 4);
    if (!pixels) {
        error = "not an image: " + FailureReason();
        return false;
    }
    // The header was read twice; a file whose two readings disagree is not one we trust.
    if (dw != w || dh != h) {
        stbi_image_free(pixels);
        error = "not an image: inconsistent header";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(pixels);
    error.clear();
    return true;
}

}  // namespace mower
