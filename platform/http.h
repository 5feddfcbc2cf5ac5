// HTTP GET of text and images, non-blocking: requests run in the background and their callbacks
// are called from Poll(), which the engine calls once per frame on the main thread.
// Only http:// and https:// addresses are requested (redirects too); anything else fails with
// "unsupported address" on the next Poll(). No callback is ever called from inside GetText/GetImage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mower {

struct HttpLimits {
    int connectTimeoutMs = 10000;  // real-time ms to connect before the request fails (<= 0: default)
    int totalTimeoutMs = 30000;    // real-time ms for the whole transfer (<= 0: default)
    std::size_t maxResponseBytes = 4u << 20;  // answers larger than this fail (known length or not)
    int maxImageSide = 2048;  // images wider or taller than this fail before decoding (cap 4096)
};

// A decoded picture: 8-bit RGBA, rows top to bottom.
struct HttpImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct HttpResult {
    bool ok = false;    // true for a 2xx answer that arrived whole (and decoded, for images)
    int status = 0;     // HTTP status, 0 when no answer came
    std::string error;  // the reason when !ok ("timeout", "status 404", "too large", ...)
    std::string body;   // the text of the answer (text requests, only when ok)
    HttpImage image;    // the picture (image requests, only when ok)
};

// Called once from Poll() on the main thread; it may start or cancel requests, but must not destroy
// or replace the client it came from.
using HttpCallback = std::function<void(const HttpResult&)>;
using HttpRequestId = std::uint32_t;

class IHttp {
public:
    virtual ~IHttp() = default;
    // Start a request; the id (never 0) is for Cancel. Image answers are decoded with DecodeImage.
    virtual HttpRequestId GetText(const std::string& url, HttpCallback done) = 0;
    virtual HttpRequestId GetImage(const std::string& url, HttpCallback done) = 0;
    // Drops a request, even one finished in the current Poll; its callback is never called.
    // Unknown or finished ids are ignored.
    virtual void Cancel(HttpRequestId id) = 0;
    // Advances transfers and calls the callbacks of finished ones. Never blocks.
    virtual void Poll() = 0;
    // Requests whose callback is still to come.
    virtual std::size_t Pending() const = 0;
};

// Decodes a PNG from memory with the game's limits (size checked before decoding); anything else,
// JPEG included, is refused unread.
// Returns false with `error` set ("not an image: ...", "image too large: ...") when the bytes are
// not a picture we accept; `out` is left alone then.
bool DecodeImage(const std::string& bytes, int maxSide, HttpImage& out, std::string& error);

// The offline twin for headless runs: fails every request with "offline" on the next Poll().
// Real network backends declare their own factories beside their code.
std::unique_ptr<IHttp> MakeOfflineHttp();

// The process-wide HTTP client used by game code: the offline client until one is installed.
// Install at start-up or between frames, never from inside an HTTP callback; nullptr goes offline.
class Http {
public:
    static void Install(std::unique_ptr<IHttp> http);
    static IHttp& Get();
};

}  // namespace mower
