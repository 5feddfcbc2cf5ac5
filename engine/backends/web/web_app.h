// The browser program: a WebGL2 context on the page's canvas (the GL ES 3.0 renderer shared with
// the desktop), html5 input (touch, mouse, keys; Escape and the browser's back as the back key),
// and the frame called from the browser's animation loop.
#pragma once

#include <memory>

#include "platform/app.h"
#include "platform/http.h"
#include "platform/prefs.h"

namespace mower {

// Sets the loop going and returns; the page keeps running after main returns.
// False (and a message on the page) when WebGL2 is missing.
bool StartWebLoop();

// The browser's device: language from navigator.languages, links in a new tab.
std::unique_ptr<IDevice> MakeWebDevice();

// Settings in the browser's local storage, written through on every change (a written value is
// there after a reload), read once at start.
std::unique_ptr<IPrefsStore> MakeWebPrefs();

// The CJK faces, fetched beside the page per language (engine/core/text/font_packages.h); the
// device language's package starts at once. Call after the device is installed.
void InstallWebFontPackages();

// HTTP through the browser's fetch with the desktop client's limits.
std::unique_ptr<IHttp> MakeWebHttp(HttpLimits limits = {});

}  // namespace mower
