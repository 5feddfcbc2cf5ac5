// The stand-in services' local journal: JSON lines on disk, capped with one rotation, and the
// readable feed for the scenario runner.
#include "sdk/EventJournal.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/time.h"

namespace mower {

namespace fs = std::filesystem;

namespace {

// Holds the state shared by two separate outputs, an in-memory feed and a file. Record drives
// both, while a buffering service calls Feed at once and Write later. Write builds an ordered JSON
// object, and AppendLine rotates the file if needed, opens it afresh for that one line and reports
// whether the line got out. That result drives the failure flag, which SetFolder and ClearFeed
// also reset.
struct JournalState {
    std::string folder;
    std::deque<std::string> feed;
    bool failed = false;  // the last write failed; logged once until a write works again
};

JournalState& State() {
    static JournalState s;
    return s;
}

nlohmann::ordered_json ParamsObject(const EventParams& params) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : params) {
        // A value that is not an int is read as text; with a third type in the variant, std::get
        // would throw here.
        if (const int* n = std::get_if<int>(&value))
            out[key] = *n;
        else
            out[key] = std::get<std::string>(value);
    }
    return out;
}

// Texts come from game data and could hold broken UTF-8; replace rather than throw.
std::string Dump(const nlohmann::ordered_json& j) {
    // Indent -1 puts the whole object on one line, and newlines inside texts are escaped, which
    // one record per line depends on.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool AppendLine(const std::string& line) {
    JournalState& s = State();
    std::error_code ec;
    fs::path dir = fs::path(s.folder) / "analytics";
    // An error here is not examined: the stream below then fails to open and the function returns
    // false.
    fs::create_directories(dir, ec);
    fs::path file = dir / "journal.jsonl";
    std::uintmax_t size = fs::exists(file, ec) ? fs::file_size(file, ec) : 0;
    if (ec) size = 0;
    // The 1 is the newline. With the cap at 262144, a file of 262000 bytes still takes a line of
    // 143 characters, while one of 144 rotates it. An empty or new file is never rotated, so a
    // line longer than the cap is still written.
    if (size > 0 && size + line.size() + 1 > EventJournal::kMaxFileBytes) {
        fs::rename(file, dir / "journal.1.jsonl", ec);
        if (ec) fs::remove(file, ec);  // never let the file grow past the cap
    }
    std::ofstream out(file, std::ios::app | std::ios::binary);
    out << line << '\n';
    // Flushed before the stream is tested, since a failed write could otherwise surface only in
    // the destructor, after the result was taken.
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

void EventJournal::SetFolder(std::string folder) {
    State().folder = std::move(folder);
    // A new folder gets its own first error line, even if the previous one was failing.
    State().failed = false;
}

const std::string& EventJournal::Folder() {
    return State().folder;
}

std::string EventJournal::FilePath() {
    if (State().folder.empty()) return {};
    return (fs::path(State().folder) / "analytics" / "journal.jsonl").string();
}

void EventJournal::Record(std::string_view sdk, std::string_view event, const EventParams& params) {
    Feed(sdk, event, params);
    Write(sdk, event, params);
}

void EventJournal::Feed(std::string_view sdk, std::string_view event, const EventParams& params) {
    JournalState& s = State();
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on chained string additions.
    std::string feedLine;
    feedLine.append(sdk).append(1, ' ').append(event);
    if (!params.empty()) feedLine.append(1, ' ').append(ParamsJson(params));
    s.feed.push_back(std::move(feedLine));
    while (s.feed.size() > kMaxFeed) s.feed.pop_front();
}

void EventJournal::Write(std::string_view sdk, std::string_view event, const EventParams& params) {
    JournalState& s = State();
    if (s.folder.empty()) return;
    nlohmann::ordered_json line;
    line["time"] = WallClock::UnixSeconds();
    line["sdk"] = std::string(sdk);
    line["event"] = std::string(event);
    if (!params.empty()) line["params"] = ParamsObject(params);
    // One log line per run of failures: fail, fail, success, fail logs twice.
    if (AppendLine(Dump(line))) {
        s.failed = false;
    } else if (!s.failed) {
        s.failed = true;
        Log::Error("event journal: cannot write " + FilePath() + "; events are kept in memory only");
    }
}

std::vector<std::string> EventJournal::TakeFeed() {
    std::vector<std::string> out(State().feed.begin(), State().feed.end());
    State().feed.clear();
    return out;
}

void EventJournal::ClearFeed() {
    State().feed.clear();
    State().failed = false;
}

std::string EventJournal::ParamsJson(const EventParams& params) {
    return Dump(ParamsObject(params));
}

std::string MaskSecret(std::string_view secret) {
    if (secret.empty()) return "(none)";
    // Returning here also keeps the subtraction below from wrapping. The number of stars is fixed,
    // so a longer secret does not show its length.
    if (secret.size() <= 8) return "****";
    return "****" + std::string(secret.substr(secret.size() - 4));
}

}  // namespace mower
