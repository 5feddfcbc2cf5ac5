// The cross-promotion client's requests, shared by both forms: the offer request, the picture
// download and the click report, as timed routines on a host component. Answers are checked
// before use: only text members are read from an object answer, the picture goes through the
// HTTP layer's size limits, and a failed step is one log line.
#pragma once

#include <functional>
#include <string>

#include "platform/component.h"
#include "platform/coroutine.h"

namespace mower::zentrix {

enum class Form { Icon, FullScreen };

// The server's base address from the build settings ("crossPromotion.baseUrl"), ending in "/";
// "" (with a log line) when it is missing or not an http(s) address.
std::string BaseAddress();
// "api/startscreen/<id>/rus/" (icon) or "api/games/<id>/eng/" (full screen) after the base; the
// ending is "/rus/" only for a device set to Russian.
std::string OfferAddress(Form form, const std::string& id);
std::string ClickAddress(Form form, const std::string& id);

// What a finished offer routine hands back: the three members (missing ones empty).
struct OfferAnswer {
    std::string caption, image, url;
};

// Reads an offer answer; false with `error` set when the body is not a JSON object.
bool ParseOffer(const std::string& body, OfferAnswer& out, std::string& error);

// Requests the offer for `key`. On an answer calls `stored(answer)` (the form fills its record and
// starts the picture routine); on any failure logs and calls `failed()`.
Coroutine RequestOffer(Form form, std::string key, std::function<void(const OfferAnswer&)> stored,
                       std::function<void()> failed);
// Downloads `url` as a picture; `done(spriteName)` on success, `failed()` after a log line.
Coroutine RequestPicture(std::string url, std::function<void(const std::string&)> done,
                         std::function<void()> failed);
// Fire and forget: a failure is a log line.
Coroutine ReportClick(Form form, std::string key);

}  // namespace mower::zentrix
