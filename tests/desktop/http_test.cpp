// Loopback tests of the HTTP clients: a local server on 127.0.0.1 answers with text, error
// statuses, slow, oversized, redirected and picture answers, and the clients are polled as the
// frame loop would poll them. The bounded waits below wait for completion; nothing here is timed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/curl/curl_http.h"
#include "platform/http.h"
#include "platform/log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if __has_include(<stb/stb_image_write.h>)
#include <stb/stb_image_write.h>
#else
#include <stb_image_write.h>
#endif

namespace mower {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMaxBytes = 1000;
constexpr int kMaxSide = 64;

// 3 x 2, rows top to bottom, so a flipped or channel-shuffled decode shows.
const std::vector<std::uint8_t> kPixels = {
    255, 0,   0,   255, 0, 255, 0, 255, 0,  0,  255, 128,  // red, green, half-clear blue
    255, 255, 255, 255, 0, 0,   0, 255, 10, 20, 30,  0,    // white, black, clear
};

// The smallest GIF: a valid picture in a format the game does not accept.
const char kGif[] =
    "GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\x04\0\0\0\0\0,"
    "\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;";

void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

std::string EncodePng(int w, int h, const std::vector<std::uint8_t>& rgba) {
    std::string out;
    stbi_write_png_to_func(AppendBytes, &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

std::string EncodeSolidJpeg(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
    std::string out;
    stbi_write_jpg_to_func(AppendBytes, &out, w, h, 3, rgb.data(), 100);
    return out;
}

// A PNG signature and IHDR claiming a big picture, and nothing after: refusing it must not
// need the pixels.
std::string PngHeaderOnly(std::uint32_t w, std::uint32_t h) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR", 8);
    for (std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) png += char((v >> shift) & 0xff);
    }
    png += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA, no interlace
    png += std::string("\0\0\0\0", 4);        // CRC, which the decoder does not check
    return png;
}

class LoopbackServer {
public:
    LoopbackServer() {
        using httplib::Request;
        using httplib::Response;
        server_.set_keep_alive_timeout(1);
        server_.Get("/text",
                    [](const Request&, Response& res) { res.set_content("hello mower", "text/plain"); });
        server_.Get(R"(/status/(\d+))", [](const Request& req, Response& res) {
            res.status = std::atoi(req.matches[1].str().c_str());
            if (res.status >= 300) res.set_content("no", "text/plain");
        });
        server_.Get("/slow", [this](const Request&, Response& res) {
            for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        server_.Get("/big-known", [](const Request&, Response& res) {
            res.set_content(std::string(kMaxBytes * 3, 'x'), "text/plain");
        });
        server_.Get("/big-chunked", [](const Request&, Response& res) { Chunked(res, kMaxBytes * 3); });
        server_.Get("/at-limit", [](const Request&, Response& res) { Chunked(res, kMaxBytes); });
        server_.Get("/redirect-text", [](const Request&, Response& res) { res.set_redirect("/text"); });
        server_.Get("/redirect-ftp",
                    [](const Request&, Response& res) { res.set_redirect("ftp://127.0.0.1/x"); });
        server_.Get("/redirect-file",
                    [](const Request&, Response& res) { res.set_redirect("file:///etc/passwd"); });
        server_.Get("/redirect-loop",
                    [](const Request&, Response& res) { res.set_redirect("/redirect-loop"); });
        Serve("/png", EncodePng(3, 2, kPixels), "image/png");
        Serve("/jpeg", EncodeSolidJpeg(16, 8, 200, 40, 90), "image/jpeg");
        Serve("/not-image", "this is not a picture", "image/png");
        Serve("/gif", std::string(kGif, sizeof(kGif) - 1), "image/gif");
        Serve("/huge-png-header", PngHeaderOnly(kMaxSide * 4, 2), "image/png");
        Serve("/truncated-png", EncodePng(3, 2, kPixels).substr(0, 50), "image/png");

        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && port_ > 0 && !server_.is_running(); ++i) std::this_thread::sleep_for(1ms);
    }

    ~LoopbackServer() {
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    bool Running() const { return port_ > 0 && server_.is_running(); }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    static void Chunked(httplib::Response& res, std::size_t total) {
        res.set_chunked_content_provider("text/plain", [total](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= total) {
                sink.done();
                return true;
            }
            std::string chunk(std::min<std::size_t>(100, total - offset), 'y');
            return sink.write(chunk.data(), chunk.size());
        });
    }

    void Serve(const std::string& path, std::string bytes, const char* type) {
        server_.Get(path, [bytes, type](const httplib::Request&, httplib::Response& res) {
            res.set_content(bytes, type);
        });
    }

    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = -1;
};

// Polls as a frame loop would until nothing is pending, for at most 5 s of wall clock.
void PollUntilIdle(IHttp& http) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (http.Pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        http.Poll();
        std::this_thread::sleep_for(1ms);
    }
}

bool LogHas(const std::vector<LogLine>& lines, const std::string& needle) {
    for (const LogLine& line : lines) {
        if (line.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

class HttpLoopback : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The server writes to sockets the client has dropped on purpose (time-outs, size caps).
        std::signal(SIGPIPE, SIG_IGN);
        // A proxy set for the machine must not carry loopback requests away.
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        server_ = new LoopbackServer();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server_->Running());
        Log::TakeCaptured();
    }

    static HttpLimits Limits(int totalTimeoutMs = 5000) {
        HttpLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.totalTimeoutMs = totalTimeoutMs;
        limits.maxResponseBytes = kMaxBytes;
        limits.maxImageSide = kMaxSide;
        return limits;
    }

    // Starts every path at once on one client, so the transfers also run side by side.
    static std::map<std::string, HttpResult> FetchAll(IHttp& http, const std::vector<std::string>& paths,
                                                      bool image) {
        std::map<std::string, HttpResult> results;
        for (const std::string& path : paths) {
            auto done = [&results, path](const HttpResult& r) { results[path] = r; };
            if (image) {
                http.GetImage(server_->Url(path), done);
            } else {
                http.GetText(server_->Url(path), done);
            }
        }
        PollUntilIdle(http);
        return results;
    }

    static LoopbackServer* server_;
};

LoopbackServer* HttpLoopback::server_ = nullptr;

TEST_F(HttpLoopback, TextAnswersAndFailures) {
    struct Case {
        std::string path;
        bool ok;
        int status;
        std::string error;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/text", true, 200, "", "hello mower"},
        {"/redirect-text", true, 200, "", "hello mower"},
        {"/at-limit", true, 200, "", std::string(kMaxBytes, 'y')},
        {"/status/404", false, 404, "status 404", ""},
        {"/status/500", false, 500, "status 500", ""},
        {"/status/204", true, 204, "", ""},
        {"/big-known", false, 200, "too large", ""},
        {"/big-chunked", false, 200, "too large", ""},
        {"/redirect-ftp", false, 302, "unsupported address", ""},
        {"/redirect-file", false, 302, "unsupported address", ""},
        {"/redirect-loop", false, 302, "too many redirects", ""},
    };
    auto http = MakeCurlHttp(Limits());
    std::vector<std::string> paths;
    for (const Case& c : cases) paths.push_back(c.path);
    auto results = FetchAll(*http, paths, false);
    EXPECT_EQ(http->Pending(), 0u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(results.count(c.path));
        const HttpResult& r = results[c.path];
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.body, c.body);
    }
    // Refusing a redirect elsewhere is something to see in the log.
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "unsupported address"));
}

TEST_F(HttpLoopback, SlowAnswerTimesOut) {
    auto http = MakeCurlHttp(Limits(300));
    auto results = FetchAll(*http, {"/slow"}, false);
    ASSERT_TRUE(results.count("/slow"));
    EXPECT_FALSE(results["/slow"].ok);
    EXPECT_EQ(results["/slow"].error, "timeout");
    EXPECT_EQ(results["/slow"].status, 0);
}

TEST_F(HttpLoopback, NothingListeningFails) {
    auto http = MakeCurlHttp(Limits());
    HttpResult result;
    bool called = false;
    // Port 1 is privileged and unused on a test machine: the connection is refused at once.
    http->GetText("http://127.0.0.1:1/text", [&](const HttpResult& r) {
        result = r;
        called = true;
    });
    PollUntilIdle(*http);
    ASSERT_TRUE(called);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, "cannot connect");
}

TEST_F(HttpLoopback, ImagesDecodeOrFailWithReason) {
    struct Case {
        std::string path;
        bool ok;
        std::string errorPrefix;
        int width;
        int height;
    };
    const std::vector<Case> cases = {
        {"/png", true, "", 3, 2},
        // A real JPEG from the network is refused unread: stb's JPEG decoder is not safe on it.
        {"/jpeg", false, "not an image: not a PNG", 0, 0},
        {"/not-image", false, "not an image", 0, 0},
        {"/gif", false, "not an image", 0, 0},
        {"/truncated-png", false, "not an image", 0, 0},
        {"/huge-png-header", false, "image too large", 0, 0},
        {"/status/404", false, "status 404", 0, 0},
        {"/big-chunked", false, "too large", 0, 0},
    };
    auto http = MakeCurlHttp(Limits());
    std::vector<std::string> paths;
    for (const Case& c : cases) paths.push_back(c.path);
    auto results = FetchAll(*http, paths, true);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(results.count(c.path));
        const HttpResult& r = results[c.path];
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.error.rfind(c.errorPrefix, 0), 0u) << r.error;
        EXPECT_EQ(r.image.width, c.width);
        EXPECT_EQ(r.image.height, c.height);
        EXPECT_EQ(r.image.rgba.size(), std::size_t(c.width * c.height * 4));
        EXPECT_TRUE(r.body.empty());
    }
    EXPECT_EQ(results["/png"].image.rgba, kPixels);
    const std::vector<LogLine> log = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(log, "not an image"));
    EXPECT_TRUE(LogHas(log, "image too large"));
}

// A PNG with `chunk` (length, type, data and checksum, as written) right after its IHDR.
std::string WithChunkAfterHeader(std::string png, const std::string& chunk) {
    return png.insert(8 + 25, chunk);
}

// A JPEG start and frame header claiming a size, with three components and nothing after.
std::string JpegHeaderOnly(std::uint16_t w, std::uint16_t h) {
    std::string jpeg("\xff\xd8\xff\xc0\x00\x11\x08", 7);
    for (std::uint16_t v : {h, w}) jpeg += {char(v >> 8), char(v & 0xff)};
    jpeg += std::string("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10);
    return jpeg;
}

TEST(HttpDecode, SizeLimitsApplyBeforeDecoding) {
    struct Case {
        const char* name;
        std::string bytes;
        int maxSide;
        const char* errorPrefix;
    };
    // Headers alone decode to nothing, so "too large" shows the check comes first; past the
    // decoder's own cap the answer is the same however high the caller's limit.
    const std::vector<Case> cases = {
        {"png over limit", PngHeaderOnly(100, 10), 64, "image too large"},
        {"png over decoder cap", PngHeaderOnly(100000, 10), 1000000, "image too large"},
        // JPEG never reaches a decoder, whatever it claims.
        {"jpeg", JpegHeaderOnly(10, 20), 64, "not an image: not a PNG"},
        {"jpeg over decoder cap", JpegHeaderOnly(10, 5000), 1000000, "not an image: not a PNG"},
        {"empty", "", 64, "not an image"},
        {"gif", std::string(kGif, sizeof(kGif) - 1), 64, "not an image"},
        {"png header only", PngHeaderOnly(8, 8), 64, "not an image"},
        // Layouts stb reads carelessly are refused by our chunk check first (an empty IDAT
        // chunk sent stb's reader into memcpy with a null pointer under the fuzzer).
        {"empty IDAT chunk",
         WithChunkAfterHeader(EncodePng(3, 2, kPixels), std::string("\0\0\0\0IDAT\x35\xaf\x06\x1e", 12)), 64,
         "not an image: an empty IDAT chunk"},
        {"bad checksum",
         WithChunkAfterHeader(EncodePng(3, 2, kPixels), std::string("\0\0\0\0tEXt\0\0\0\0", 12)), 64,
         "not an image: chunk tEXt has a bad checksum"},
        {"cut short", EncodePng(3, 2, kPixels).substr(0, 40), 64, "not an image: no IEND chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpImage image;
        std::string error;
        EXPECT_FALSE(DecodeImage(c.bytes, c.maxSide, image, error));
        EXPECT_EQ(error.rfind(c.errorPrefix, 0), 0u) << error;
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.rgba.empty());
    }
    HttpImage image;
    std::string error;
    EXPECT_TRUE(DecodeImage(EncodePng(3, 2, kPixels), 3, image, error)) << error;  // at the limit
    EXPECT_EQ(image.rgba, kPixels);
}

TEST_F(HttpLoopback, CancelledRequestsNeverAnswer) {
    auto http = MakeCurlHttp(Limits());
    int cancelledCalls = 0;
    bool keptCalled = false;
    auto unwanted = [&](const HttpResult&) { ++cancelledCalls; };
    // One dropped before it ever ran, two while the server is still working on them.
    HttpRequestId early = http->GetText(server_->Url("/text"), unwanted);
    http->Cancel(early);
    HttpRequestId slowText = http->GetText(server_->Url("/slow"), unwanted);
    HttpRequestId slowImage = http->GetImage(server_->Url("/slow"), unwanted);
    http->GetText(server_->Url("/text"), [&](const HttpResult& r) { keptCalled = r.ok; });
    EXPECT_EQ(http->Pending(), 3u);
    http->Poll();
    http->Cancel(slowText);
    http->Cancel(slowImage);
    http->Cancel(slowText);  // twice, and an id never given, are both harmless
    http->Cancel(999999);
    EXPECT_EQ(http->Pending(), 1u);
    PollUntilIdle(*http);
    for (int i = 0; i < 20; ++i) http->Poll();
    EXPECT_TRUE(keptCalled);
    EXPECT_EQ(cancelledCalls, 0);

    // Dropping the client with a transfer under way frees it without a call.
    http->GetText(server_->Url("/slow"), unwanted);
    http->Poll();
    http.reset();
    EXPECT_EQ(cancelledCalls, 0);
}

TEST_F(HttpLoopback, RefusedAddressesFailOnNextPollWithLogLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ftp://127.0.0.1/x", "unsupported address"},
        {"file:///etc/passwd", "unsupported address"},
        {"javascript:alert(1)", "unsupported address"},
        {"", "unsupported address"},
        {"http://", "bad address"},
        {"http://127.0.0.1/a b", "bad address"},
        {std::string("http://127.0.0.1/a\0b", 20), "bad address"},
    };
    auto http = MakeCurlHttp(Limits());
    std::map<std::string, HttpResult> results;
    for (const auto& [url, error] : cases) {
        http->GetText(url, [&results, url](const HttpResult& r) { results[url] = r; });
    }
    EXPECT_TRUE(results.empty());  // never inside GetText
    http->Poll();
    for (const auto& [url, error] : cases) {
        SCOPED_TRACE(url);
        ASSERT_TRUE(results.count(url));
        EXPECT_FALSE(results[url].ok);
        EXPECT_EQ(results[url].status, 0);
        EXPECT_EQ(results[url].error, error);
    }
    EXPECT_EQ(http->Pending(), 0u);
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "only http and https"));

    // Upper-case schemes are still http; secrets in a refused address stay out of the log.
    HttpResult upper;
    http->GetText("HTTP" + server_->Url("/text").substr(4), [&](const HttpResult& r) { upper = r; });
    http->GetText("ftp://user:pw@127.0.0.1/x?token=SECRET", [](const HttpResult&) {});
    PollUntilIdle(*http);
    EXPECT_EQ(upper.body, "hello mower");
    const std::vector<LogLine> log = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(log, "ftp://127.0.0.1/x"));
    EXPECT_FALSE(LogHas(log, "SECRET"));
    EXPECT_FALSE(LogHas(log, "pw@"));
}

// Both clients answer refused or offline requests on the following Poll, so this runs the same
// re-entrant callbacks through each.
struct BackendCase {
    const char* name;
    std::function<std::unique_ptr<IHttp>()> make;
    const char* url;
    const char* error;
};

void PrintTo(const BackendCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpCallbacks : public ::testing::TestWithParam<BackendCase> {};

TEST_P(HttpCallbacks, CallbacksMayCancelAndStartRequests) {
    const BackendCase& c = GetParam();
    auto http = c.make();
    std::vector<std::string> calls;
    HttpRequestId second = 0;
    http->GetText(c.url, [&](const HttpResult& r) {
        calls.push_back("first " + r.error);
        http->Cancel(second);  // finished in the same Poll, not yet reported
        http->GetImage(c.url, [&](const HttpResult& r2) { calls.push_back("third " + r2.error); });
        http->Poll();  // polling from a callback does nothing
    });
    second = http->GetImage(c.url, [&](const HttpResult&) { calls.push_back("second"); });
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(http->Pending(), 2u);

    http->Poll();
    EXPECT_EQ(calls, std::vector<std::string>({"first " + std::string(c.error)}));
    EXPECT_EQ(http->Pending(), 1u);
    http->Poll();
    EXPECT_EQ(calls,
              std::vector<std::string>({"first " + std::string(c.error), "third " + std::string(c.error)}));
    EXPECT_EQ(http->Pending(), 0u);
    http->Poll();
    EXPECT_EQ(calls.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Backends, HttpCallbacks,
                         ::testing::Values(BackendCase{"offline", [] { return MakeOfflineHttp(); },
                                                       "http://127.0.0.1/text", "offline"},
                                           BackendCase{"curl", [] { return MakeCurlHttp(); },
                                                       "ftp://127.0.0.1/x", "unsupported address"}),
                         [](const ::testing::TestParamInfo<BackendCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(HttpLoopback, ProcessClientIsOfflineUntilInstalled) {
    auto fetch = [](const std::string& url) {
        HttpResult result;
        bool called = false;
        Http::Get().GetText(url, [&](const HttpResult& r) {
            result = r;
            called = true;
        });
        PollUntilIdle(Http::Get());
        EXPECT_TRUE(called);
        return result;
    };
    EXPECT_EQ(fetch(server_->Url("/text")).error, "offline");
    Http::Install(MakeCurlHttp(Limits()));
    EXPECT_EQ(fetch(server_->Url("/text")).body, "hello mower");
    Http::Install(nullptr);
    EXPECT_EQ(fetch(server_->Url("/text")).error, "offline");
}

}  // namespace
}  // namespace mower
