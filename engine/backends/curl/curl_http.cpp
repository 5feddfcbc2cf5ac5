// HTTP GET on the libcurl multi interface: one multi handle, one easy handle per request, all
// driven by Poll() on the main thread, which never blocks.
// Limits: GET only, no cookies, no headers of our own. Redirects are followed (at most
// kMaxRedirects) to http and https only. Answers are held in memory up to maxResponseBytes and
// pictures are decoded inside Poll, so a large picture costs that frame its decode time.
// The client must not be destroyed or replaced from inside one of its own callbacks.
#include <curl/curl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/backends/curl/curl_http.h"
#include "platform/http.h"
#include "platform/log.h"

namespace mower {
namespace {

constexpr long kMaxRedirects = 5;
constexpr long kMaxConnectionsPerHost = 4;
constexpr std::size_t kMaxAddressLength = 8192;
constexpr std::size_t kMaxLoggedAddress = 160;
constexpr const char* kUserAgent = "MowerArena";

bool CurlReady() {
    // curl_global_init is not safe to race, and once per process is all it wants.
    static const bool ready = [] {
        CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (code != CURLE_OK)
            Log::Error(std::string("http: network library failed to start: ") + curl_easy_strerror(code));
        return code == CURLE_OK;
    }();
    return ready;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t n = std::char_traits<char>::length(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The address as it may appear in the log: no query, fragment or user part (they can carry
// tokens), no control characters, and not too long.
std::string ForLog(const std::string& url) {
    std::string cut = url.substr(0, url.find_first_of("?#"));
    std::size_t hostStart = cut.find("://");
    if (hostStart != std::string::npos) {
        hostStart += 3;
        std::size_t hostEnd = cut.find('/', hostStart);
        std::size_t at = cut.rfind('@', hostEnd == std::string::npos ? cut.size() : hostEnd);
        if (at != std::string::npos && at >= hostStart) cut.erase(hostStart, at + 1 - hostStart);
    }
    if (cut.size() > kMaxLoggedAddress) cut = cut.substr(0, kMaxLoggedAddress) + "...";
    for (char& c : cut) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return cut;
}

enum class AddressCheck { Ok, UnsupportedScheme, Malformed };

AddressCheck CheckAddress(const std::string& url) {
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        return AddressCheck::UnsupportedScheme;
    }
    if (url.size() > kMaxAddressLength) return AddressCheck::Malformed;
    // Spaces, control bytes and NULs would be cut or reinterpreted on the way into curl.
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return AddressCheck::Malformed;
    }
    std::size_t host = url.find("://") + 3;
    if (host >= url.size() || url[host] == '/') return AddressCheck::Malformed;
    return AddressCheck::Ok;
}

HttpLimits Sanitized(HttpLimits limits) {
    // Zero or negative would mean "wait forever" to curl; a game frame loop never wants that.
    const HttpLimits defaults;
    if (limits.connectTimeoutMs <= 0) limits.connectTimeoutMs = defaults.connectTimeoutMs;
    if (limits.totalTimeoutMs <= 0) limits.totalTimeoutMs = defaults.totalTimeoutMs;
    if (limits.maxImageSide <= 0) limits.maxImageSide = defaults.maxImageSide;
    return limits;
}

class CurlHttp final : public IHttp {
public:
    explicit CurlHttp(const HttpLimits& limits) : limits_(Sanitized(limits)) {
        if (CurlReady()) multi_ = curl_multi_init();
        if (!multi_) {
            Log::Error("http: no network client; every request will fail");
            return;
        }
        // A burst of requests to one server queues here instead of opening a connection each,
        // which phone radios and small servers both prefer. Queued time counts toward the time-out.
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kMaxConnectionsPerHost);
    }

    ~CurlHttp() override {
        for (auto& [id, request] : live_) Detach(*request);
        if (multi_) curl_multi_cleanup(multi_);
    }

    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    HttpRequestId GetText(const std::string& url, HttpCallback done) override {
        return Start(url, false, std::move(done));
    }
    HttpRequestId GetImage(const std::string& url, HttpCallback done) override {
        return Start(url, true, std::move(done));
    }

    void Cancel(HttpRequestId id) override {
        auto it = live_.find(id);
        if (it != live_.end()) {
            Detach(*it->second);
            live_.erase(it);
            return;
        }
        // Finished in this Poll but not yet reported: a callback before it cancelled it.
        for (Finished& f : ready_) {
            if (f.id == id) f.done = nullptr;
        }
    }

    void Poll() override {
        // A callback that polls again would report requests out of order.
        if (polling_) return;
        polling_ = true;
        CollectEarlyFailures();
        CollectTransfers();
        // Callbacks run only now, with every finished handle already cleaned up, so they may
        // start or cancel requests freely. ready_ does not grow while they run.
        for (Finished& f : ready_) {
            HttpCallback done = std::move(f.done);
            f.done = nullptr;
            if (done) done(f.result);
        }
        ready_.clear();
        polling_ = false;
    }

    std::size_t Pending() const override {
        std::size_t waiting = live_.size();
        for (const Finished& f : ready_) {
            if (f.done) ++waiting;
        }
        return waiting;
    }

private:
    struct Request {
        HttpRequestId id = 0;
        bool image = false;
        HttpCallback done;
        std::string logAddress;
        CURL* easy = nullptr;    // null for a request refused before it started
        std::string earlyError;  // why it was refused
        std::string body;
        std::size_t maxBytes = 0;
        bool tooLarge = false;
        char curlError[CURL_ERROR_SIZE] = {};
    };

    struct Finished {
        HttpRequestId id;
        HttpCallback done;
        HttpResult result;
    };

    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* user) {
        auto* r = static_cast<Request*>(user);
        const std::size_t n = size * count;
        // Counted here because curl's own size cap only sees answers that announce a length.
        if (n > r->maxBytes - r->body.size()) {
            r->tooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        r->body.append(data, n);
        return n;
    }

    HttpRequestId Start(const std::string& url, bool image, HttpCallback done) {
        auto request = std::make_unique<Request>();
        Request& r = *request;
        r.id = nextId_++;
        if (nextId_ == 0) nextId_ = 1;  // 0 is never a request
        r.image = image;
        r.done = std::move(done);
        r.logAddress = ForLog(url);
        r.maxBytes = limits_.maxResponseBytes;

        switch (CheckAddress(url)) {
            case AddressCheck::UnsupportedScheme:
                Log::Error("http: refused " + r.logAddress + ": only http and https addresses are fetched");
                r.earlyError = "unsupported address";
                break;
            case AddressCheck::Malformed:
                Log::Error("http: refused a malformed address: " + r.logAddress);
                r.earlyError = "bad address";
                break;
            case AddressCheck::Ok:
                if (!multi_) {
                    r.earlyError = "network unavailable";
                } else if (!Attach(r, url)) {
                    Log::Error("http: could not start a request for " + r.logAddress);
                    r.earlyError = "network unavailable";
                }
                break;
        }
        HttpRequestId id = r.id;
        live_.emplace(id, std::move(request));
        return id;
    }

    bool Attach(Request& r, const std::string& url) {
        CURL* e = curl_easy_init();
        if (!e) return false;
        bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(limits_.connectTimeoutMs)) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(limits_.totalTimeoutMs)) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
        ok = ok &&
             curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits_.maxResponseBytes)) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlHttp::OnWrite) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(&r)) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(&r)) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.curlError) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK;
        ok = ok && curl_multi_add_handle(multi_, e) == CURLM_OK;
        if (!ok) {
            curl_easy_cleanup(e);
            return false;
        }
        r.easy = e;
        return true;
    }

    void Detach(Request& r) {
        if (!r.easy) return;
        curl_multi_remove_handle(multi_, r.easy);
        curl_easy_cleanup(r.easy);
        r.easy = nullptr;
    }

    // Refused requests answer on the Poll after they were made, never inside GetText. This runs
    // before any callback, so a refusal made by a callback waits for the next Poll.
    void CollectEarlyFailures() {
        for (auto it = live_.begin(); it != live_.end();) {
            Request& r = *it->second;
            if (!r.easy) {
                HttpResult result;
                result.error = r.earlyError;
                ready_.push_back({r.id, std::move(r.done), std::move(result)});
                it = live_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void CollectTransfers() {
        if (!multi_ || live_.empty()) return;
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi_, &running);
        if (mc != CURLM_OK) Log::Error(std::string("http: transfer error: ") + curl_multi_strerror(mc));
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            char* owner = nullptr;
            curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
            auto* r = reinterpret_cast<Request*>(owner);
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            HttpResult result = Finish(*r, code, int(status));
            Detach(*r);
            ready_.push_back({r->id, std::move(r->done), std::move(result)});
            live_.erase(r->id);
        }
    }

    HttpResult Finish(Request& r, CURLcode code, int status) const {
        HttpResult result;
        result.status = status;
        if (code != CURLE_OK) {
            result.error = TransferError(r, code);
            return result;
        }
        if (status < 200 || status > 299) {
            result.error = "status " + std::to_string(status);
            Log::Info("http: " + r.logAddress + " answered " + result.error);
            return result;
        }
        if (r.image) {
            std::string error;
            if (!DecodeImage(r.body, limits_.maxImageSide, result.image, error)) {
                Log::Error("http: " + r.logAddress + ": " + error);
                result.error = error;
                return result;
            }
        } else {
            result.body = std::move(r.body);
        }
        result.ok = true;
        return result;
    }

    std::string TransferError(const Request& r, CURLcode code) const {
        std::string error;
        bool refused = false;  // our own limits said no, rather than the network failing
        switch (code) {
            case CURLE_OPERATION_TIMEDOUT:
                error = "timeout";
                break;
            case CURLE_FILESIZE_EXCEEDED:
                error = "too large";
                refused = true;
                break;
            case CURLE_WRITE_ERROR:
                error = r.tooLarge ? "too large" : "network error: write failed";
                refused = r.tooLarge;
                break;
            case CURLE_UNSUPPORTED_PROTOCOL:
                error = "unsupported address";
                refused = true;
                break;
            case CURLE_TOO_MANY_REDIRECTS:
                error = "too many redirects";
                refused = true;
                break;
            case CURLE_URL_MALFORMAT:
                error = "bad address";
                refused = true;
                break;
            case CURLE_COULDNT_RESOLVE_HOST:
                error = "unknown host";
                break;
            case CURLE_COULDNT_CONNECT:
                error = "cannot connect";
                break;
            default:
                error = std::string("network error: ") +
                        (r.curlError[0] ? r.curlError : curl_easy_strerror(code));
                break;
        }
        if (refused) {
            Log::Error("http: refused " + r.logAddress + ": " + error);
        } else {
            Log::Info("http: " + r.logAddress + " failed: " + error);
        }
        return error;
    }

    HttpLimits limits_;
    CURLM* multi_ = nullptr;
    std::map<HttpRequestId, std::unique_ptr<Request>> live_;  // by id, so refusals answer in order
    std::vector<Finished> ready_;
    HttpRequestId nextId_ = 1;
    bool polling_ = false;
};

}  // namespace

std::unique_ptr<IHttp> MakeCurlHttp(const HttpLimits& limits) {
    return std::make_unique<CurlHttp>(limits);
}

}  // namespace mower
