// Attribution stand-in: one masked start record per process.
#include "sdk/Attribution.h"

#include <algorithm>
#include <cctype>

#include "platform/log.h"
#include "sdk/EventJournal.h"

namespace mower {

namespace {
// Keeps one process-wide record of the configured key, the app id and whether the start has
// happened. Start refuses only a repeat or an empty key; a malformed key, or one that differs from
// the configured one, is logged and the start goes on. The app id has no such check and is read at
// the moment of the start, so it has to be set before.
struct AttributionState {
    std::string devKey;
    std::string appId;
    bool started = false;
};
AttributionState& State() {
    static AttributionState s;
    return s;
}
}  // namespace

void Attribution::SetDevKey(const std::string& key) {
    State().devKey = key;
}
void Attribution::SetAppId(const std::string& appId) {
    State().appId = appId;
}

bool Attribution::Start(const std::string& devKey, const std::string& callbackObject) {
    AttributionState& s = State();
    if (s.started) {
        Log::Info("attribution: already started in this run");
        return false;
    }
    if (devKey.empty()) {
        Log::Error("attribution: no developer key in the build settings; not started");
        return false;
    }
    // The lambda takes unsigned char because std::isalnum is undefined for negative values, which
    // a plain char can hold.
    bool wellFormed =
        devKey.size() == kDevKeyLength &&
        std::all_of(devKey.begin(), devKey.end(), [](unsigned char c) { return std::isalnum(c); });
    if (!wellFormed)
        Log::Error("attribution: the developer key " + MaskSecret(devKey) + " is not 22 letters and digits");
    if (devKey != s.devKey) Log::Error("attribution: started with another key than the one configured");
    s.started = true;
    EventJournal::Record(
        "attribution", "start",
        {{"app", MaskSecret(s.appId)}, {"key", MaskSecret(devKey)}, {"receiver", callbackObject}});
    return true;
}

bool Attribution::Started() {
    return State().started;
}

void Attribution::ResetForTests() {
    State() = AttributionState{};
}

}  // namespace mower
