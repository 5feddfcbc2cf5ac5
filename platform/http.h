// HTTP GET of text and images, non-blocking: requests run in the background and their callbacks
// are called from Poll(), which the engine calls once per frame on the main thread.
// Only http:// and https:// addresses are requested; anything else fails at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mower {

struct HttpLimits {
    int connectTimeoutMs = 10000;        // time to connect before the request fails
    int totalTimeoutMs = 30000;          // time for the whole transfer
    std::size_t maxResponseBytes = 4u << 20;  // answers larger than this fail (known length or not)
    int maxImageSide = 2048;             // images wider or taller than this fail before decoding
};

// A decoded picture: 8-bit RGBA, rows top to bottom.
struct HttpImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct HttpResult {
    bool ok = false;       // true for a 2xx answer that arrived whole (and decoded, for images)
    int status = 0;        // HTTP status, 0 when no answer came
    std::string error;     // the reason when !ok ("timeout", "status 404", "too large", ...)
    std::string body;      // the text of the answer (text requests)
    HttpImage image;       // the picture (image requests)
};

using HttpCallback = std::function<void(const HttpResult&)>;
using HttpRequestId = std::uint32_t;

class IHttp {
public:
    virtual ~IHttp() = default;
    virtual HttpRequestId GetText(const std::string& url, HttpCallback done) = 0;
    virtual HttpRequestId GetImage(const std::string& url, HttpCallback done) = 0;
    // Drops a request; its callback is never called.
    virtual void Cancel(HttpRequestId id) = 0;
    // Advances transfers and calls the callbacks of finished ones. Never blocks.
    virtual void Poll() = 0;
    virtual std::size_t Pending() const = 0;
};

// Decodes a PNG or JPEG from memory with the game's limits (size checked before decoding).
// Returns false with `error` set when the bytes are not a picture we accept.
bool DecodeImage(const std::string& bytes, int maxSide, HttpImage& out, std::string& error);

// Backends: libcurl multi on desktop; an offline twin for headless runs that fails every request
// with "offline" on the next Poll().
std::unique_ptr<IHttp> MakeCurlHttp(const HttpLimits& limits = {});
std::unique_ptr<IHttp> MakeOfflineHttp();

// The process-wide HTTP client used by game code.
class Http {
public:
    static void Install(std::unique_ptr<IHttp> http);
    static IHttp& Get();
};

}  // namespace mower
