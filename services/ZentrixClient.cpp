// Offer, picture and click requests of the cross-promotion client.
#include "services/ZentrixClient.h"

#include <memory>

#include "platform/app.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/pictures.h"
#include "services/BuildSettings.h"
#include "services/ZentrixOffer.h"

namespace mower {

// Turns an offer key into web requests and hands the answers back through callbacks. RequestOffer
// and ReportClick build their address from BaseAddress plus a path for the form, while
// RequestPicture takes the full address it is given. All three wait in Fetch, whose result lands
// in a Pending record shared with the HTTP callback, and read that record only once it is done.
// RequestOffer and RequestPicture end in exactly one of their two callbacks if they run to the
// end; ReportClick only logs a failure.
template <class Form>
void ZentrixOfferRecord<Form>::Clear() {
    key.clear();
    name.clear();
    imageURL.clear();
    gameURL.clear();
    // The picture store is keyed by this name, so the picture is removed before the name is
    // cleared; afterwards nothing here could find it.
    if (!_sprite.empty()) RuntimePictures::Remove(_sprite);
    _sprite.clear();
}
// The header only declares Clear, so both records are instantiated here for other sources, such as
// the loader template, to link against. A further form needs its own line.
template class ZentrixOfferRecord<ZentrixAdIcon>;
template class ZentrixOfferRecord<ZentrixAd>;

namespace zentrix {
namespace {

// The request's outcome, shared with the HTTP callback: the callback may come after the routine
// (and its host) are gone, and then it only fills this record.
struct Pending {
    bool done = false;
    HttpResult result;
};

// The lambda holds its own copy of the shared pointer, so a late callback still has a valid record
// to write to. Callers read `pending->result` after awaiting this.
Coroutine Fetch(std::shared_ptr<Pending> pending, std::string url, bool image) {
    auto finish = [pending](const HttpResult& r) {
        pending->result = r;
        pending->done = true;
    };
    if (image)
        Http::Get().GetImage(url, finish);
    else
        Http::Get().GetText(url, finish);
    // GCC 12 destroys the temporaries of a co_await expression twice, so the condition captures
    // a plain pointer; `pending` itself lives in this routine's frame.
    Pending* state = pending.get();
    co_await WaitUntil{[state] { return state->done; }};
}

const char* Section(Form form) {
    return form == Form::Icon ? "api/startscreen/" : "api/games/";
}

}  // namespace

std::string BaseAddress() {
    std::string base = BuildSettings::Get("crossPromotion.baseUrl");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. It is case-sensitive.
    auto starts = [&](const char* p) { return base.rfind(p, 0) == 0; };
    if (base.empty() || !(starts("http://") || starts("https://"))) {
        Log::Error(
            "cross-promotion: no http(s) server address in the build settings (crossPromotion.baseUrl)");
        return {};
    }
    if (base.back() != '/') base += '/';
    return base;
}

std::string OfferAddress(Form form, const std::string& id) {
    const bool russian = Application::systemLanguage() == "Russian";
    return Section(form) + id + (russian ? "/rus/" : "/eng/");
}

std::string ClickAddress(Form form, const std::string& id) {
    return Section(form) + id + "/click/";
}

bool ParseOffer(const std::string& body, OfferAnswer& out, std::string& error) {
    JsonValue doc = JsonValue::Parse(body, &error);
    if (!doc.IsObject()) {
        // Valid JSON of another kind, such as a list, may leave no parser message, so one is
        // supplied for the caller's log line.
        if (error.empty()) error = "the answer is not a JSON object";
        return false;
    }
    // Members that are not text are treated as missing.
    auto text = [&](const char* member) {
        return doc[member].IsString() ? doc[member].AsString() : std::string();
    };
    out.caption = text("caption");
    out.image = text("image");
    out.url = text("url");
    return true;
}

Coroutine RequestOffer(Form form, std::string key, std::function<void(const OfferAnswer&)> stored,
                       std::function<void()> failed) {
    const std::string base = BaseAddress();
    if (base.empty()) {
        failed();
        co_return;
    }
    auto pending = std::make_shared<Pending>();
    co_await Fetch(pending, base + OfferAddress(form, key), false);
    // The reference stays valid because this routine's frame holds `pending` until it ends.
    const HttpResult& r = pending->result;
    if (!r.ok) {
        // No server or no network is an ordinary day for a promotion: not an error.
        Log::Info(std::string(form == Form::FullScreen ? "cross-promotion: offer request failed: "
                                                       : "cross-promotion: icon offer request failed: ") +
                  r.error);
        failed();
        co_return;
    }
    OfferAnswer answer;
    std::string error;
    if (!ParseOffer(r.body, answer, error)) {
        Log::Error("cross-promotion: the offer answer is not usable: " + error);
        failed();
        co_return;
    }
    stored(answer);
}

Coroutine RequestPicture(std::string url, std::function<void(const std::string&)> done,
                         std::function<void()> failed) {
    auto pending = std::make_shared<Pending>();
    if (url.empty()) {
        Log::Error("cross-promotion: picture download failed: the offer names no picture");
        failed();
        co_return;
    }
    co_await Fetch(pending, url, true);
    // Not const, so that the pixels can be moved into the picture below instead of copied.
    HttpResult& r = pending->result;
    if (!r.ok) {
        Log::Error("cross-promotion: picture download failed: " + r.error);
        failed();
        co_return;
    }
    Picture picture{r.image.width, r.image.height, std::move(r.image.rgba)};
    done(RuntimePictures::Add("promo", std::move(picture)));
}

Coroutine ReportClick(Form form, std::string key) {
    const std::string base = BaseAddress();
    if (base.empty()) co_return;
    auto pending = std::make_shared<Pending>();
    co_await Fetch(pending, base + ClickAddress(form, key), false);
    if (!pending->result.ok) Log::Error("cross-promotion: click report failed: " + pending->result.error);
}

}  // namespace zentrix
}  // namespace mower
