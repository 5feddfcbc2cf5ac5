// HTTP through the browser's fetch (emscripten_fetch): GET only, answers held in memory. The
// browser's callbacks arrive between frames; results wait in a queue until Poll() hands them to
// the game, so no callback runs inside GetText/GetImage, as the contract asks. The limits are the
// desktop client's: the whole-transfer timeout (fetch has no separate connect timeout) and the
// answer size, checked as bytes arrive. Cross-origin answers need CORS on the server.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include "engine/backends/web/web_app.h"
#include "platform/log.h"

namespace mower {

namespace {

// Turns requests into browser fetches and their endings into queued results. Start gives a request
// its id, hangs a heap-allocated Transfer on the fetch's userData and files the fetch in running_.
// Finished, or Progress when the answer grows too big, moves the callback and the result to ready_
// and releases the Transfer and the fetch. Poll then runs the callbacks, so nothing is delivered
// until the game calls it. Cancel and the destructor drop requests without calling back.
class WebHttp;

struct Transfer {
    WebHttp* owner = nullptr;
    HttpRequestId id = 0;
    bool image = false;
    bool tooLarge = false;
    HttpCallback done;
};

class WebHttp final : public IHttp {
public:
    explicit WebHttp(HttpLimits limits) : limits_(limits) {}
    ~WebHttp() override {
        for (auto& [id, f] : running_) {
            delete static_cast<Transfer*>(f->userData);
            f->userData = nullptr;  // a late browser callback finds nothing and only closes
            emscripten_fetch_close(f);
        }
    }

    HttpRequestId GetText(const std::string& url, HttpCallback done) override {
        return Start(url, false, std::move(done));
    }
    HttpRequestId GetImage(const std::string& url, HttpCallback done) override {
        return Start(url, true, std::move(done));
    }

    void Cancel(HttpRequestId id) override {
        if (auto it = running_.find(id); it != running_.end()) {
            emscripten_fetch_t* f = it->second;
            running_.erase(it);
            delete static_cast<Transfer*>(f->userData);
            f->userData = nullptr;
            emscripten_fetch_close(f);
        }
        // A finished request is only marked, so it still counts in Pending() until the next Poll()
        // discards it.
        for (auto& r : ready_)
            if (r.id == id) r.cancelled = true;
    }

    void Poll() override {
        // Callbacks may start or cancel requests: take the finished ones first.
        std::deque<Ready> batch;
        // A callback that asks for a refused address makes Start push into ready_. With the queue
        // swapped out, that entry waits for the next Poll() and cannot disturb the loop over
        // batch.
        batch.swap(ready_);
        for (Ready& r : batch)
            if (!r.cancelled && r.done) r.done(r.result);
    }

    std::size_t Pending() const override { return running_.size() + ready_.size(); }

private:
    struct Ready {
        HttpRequestId id;
        HttpCallback done;
        HttpResult result;
        bool cancelled = false;
    };

    HttpRequestId Start(const std::string& url, bool image, HttpCallback done) {
        HttpRequestId id = ++lastId_;
        // Ids start at 1; a counter that wraps steps over 0.
        if (id == 0) id = ++lastId_;
        // A prefix test: a relative path such as "data/a.txt" is refused. The refusal is queued
        // like any other result, so the caller still gets an id and hears of it from Poll().
        if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
            HttpResult r;
            r.error = "unsupported address";
            ready_.push_back({id, std::move(done), std::move(r)});
            return id;
        }
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        // A limit of zero or less means 30 seconds here, not "no timeout".
        attr.timeoutMSecs = unsigned(limits_.totalTimeoutMs > 0 ? limits_.totalTimeoutMs : 30000);
        attr.onsuccess = &WebHttp::Finished;
        attr.onerror = &WebHttp::Finished;
        attr.onprogress = &WebHttp::Progress;
        // The fetch carries this pointer, and whichever of Finished, Progress, Cancel or the
        // destructor ends the request deletes it.
        attr.userData = new Transfer{this, id, image, false, std::move(done)};
        emscripten_fetch_t* f = emscripten_fetch(&attr, url.c_str());
        running_[id] = f;
        return id;
    }

    static void Progress(emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(f->userData);
        if (!t || !t->owner) return;
        const std::size_t max = t->owner->limits_.maxResponseBytes;
        // totalBytes is 0 while the length is unknown, so the bytes received so far (dataOffset +
        // numBytes) are tested too. With a limit of 1000, an announced 5000 fails at the first
        // progress event; an unannounced answer fails once more than 1000 bytes are in.
        if ((f->totalBytes > 0 && std::size_t(f->totalBytes) > max) ||
            std::size_t(f->dataOffset + f->numBytes) > max) {
            t->tooLarge = true;
            WebHttp* owner = t->owner;
            owner->running_.erase(t->id);
            HttpResult r;
            r.status = f->status;
            r.error = "too large";
            owner->ready_.push_back({t->id, std::move(t->done), std::move(r)});
            delete t;
            f->userData = nullptr;
            emscripten_fetch_close(f);
        }
    }

    static void Finished(emscripten_fetch_t* f) {
        auto* t = static_cast<Transfer*>(f->userData);
        if (!t) {
            emscripten_fetch_close(f);
            return;
        }
        WebHttp* owner = t->owner;
        if (!owner) {
            delete t;
            emscripten_fetch_close(f);
            return;
        }
        // Unlisted before the fetch is closed below, or a later Cancel or the destructor would
        // close it again.
        owner->running_.erase(t->id);
        HttpResult r;
        r.status = f->status;
        // Copied out because closing the fetch frees its data.
        std::string body(f->data ? f->data : "", std::size_t(f->numBytes));
        if (f->status == 0) {
            r.error = "no answer (network, timeout or a cross-origin refusal)";
        } else if (f->status < 200 || f->status > 299) {
            r.error = "status " + std::to_string(f->status);
        } else if (body.size() > owner->limits_.maxResponseBytes) {
            r.error = "too large";
        } else if (t->image) {
            std::string error;
            // The smaller side limit wins: 8192 is cut to 4096, while 2048 stays.
            r.ok = DecodeImage(body, std::min(owner->limits_.maxImageSide, 4096), r.image, error);
            if (!r.ok) r.error = error;
        } else {
            r.ok = true;
            r.body = std::move(body);
        }
        owner->ready_.push_back({t->id, std::move(t->done), std::move(r)});
        delete t;
        emscripten_fetch_close(f);
    }

    HttpLimits limits_;
    HttpRequestId lastId_ = 0;
    // Fetches whose Transfer is still alive. A request leaves this map when it enters ready_, so
    // Pending() counts it once.
    std::map<HttpRequestId, emscripten_fetch_t*> running_;
    std::deque<Ready> ready_;
};

}  // namespace

std::unique_ptr<IHttp> MakeWebHttp(HttpLimits limits) {
    return std::make_unique<WebHttp>(limits);
}

}  // namespace mower
