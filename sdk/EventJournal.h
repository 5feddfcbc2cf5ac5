// The local journal our stand-ins of the outside services (analytics A and B, attribution)
// write instead of sending anything: one JSON object per line in <folder>/analytics/journal.jsonl,
// and a readable feed of the same records that the scenario runner's `events` prints.
// Nothing ever leaves the device. Secrets are masked by the callers before they get here.
// Limits: the file is capped at kMaxFileBytes; when a line would pass the cap the file becomes
// journal.1.jsonl (replacing the older one) and a new file starts, so at most two files exist.
// The feed keeps the newest kMaxFeed lines. With no folder set (tests, headless runs without a
// data folder) only the feed is kept. A write failure logs once and the feed goes on. Main thread.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/analytics.h"

namespace mower {

class EventJournal {
public:
    static constexpr std::size_t kMaxFileBytes = 256 * 1024;
    static constexpr std::size_t kMaxFeed = 10000;

    // The data folder the journal file lives under; "" keeps the journal in memory only.
    static void SetFolder(std::string folder);
    static const std::string& Folder();
    // Full path of the current journal file ("" without a folder).
    static std::string FilePath();

    // Records one event of `sdk` ("A", "B", "attribution"): the feed line
    // `<sdk> <event>[ <params as compact JSON>]` and a JSON line with the wall-clock time.
    static void Record(std::string_view sdk, std::string_view event, const EventParams& params = {});
    // The two halves, for a service that buffers: the feed shows what the game handed over when
    // it did, the file what the service delivered.
    static void Feed(std::string_view sdk, std::string_view event, const EventParams& params = {});
    static void Write(std::string_view sdk, std::string_view event, const EventParams& params = {});

    // Feed lines recorded since the last call, oldest first.
    static std::vector<std::string> TakeFeed();
    // Drops the feed and forgets a past write failure (tests).
    static void ClearFeed();

    // Formats parameters as compact JSON: {"level":1,"result":"win"}.
    static std::string ParamsJson(const EventParams& params);
};

// A masked form of a key or id for logs and the journal: the last four characters behind
// "****" ("****k3Xz"); just "****" for eight characters or fewer, where four would give away
// too much; "(none)" when empty.
std::string MaskSecret(std::string_view secret);

}  // namespace mower
