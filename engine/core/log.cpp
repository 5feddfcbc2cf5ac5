// Log lines: echoed to standard error when asked, and kept in a bounded capture for the runner.
#include "platform/log.h"

#include <cstdio>
#include <deque>

namespace mower {
namespace {

constexpr std::size_t kMaxCaptured = 4096;

struct LogState {
    std::deque<LogLine> captured;
    bool echo = false;
};

// Built on first use, so code that logs while other statics are still being constructed finds a
// ready state.
LogState& State() {
    static LogState state;
    return state;
}

void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    if (s.echo) {
        // The length goes in explicitly because a string_view need not end in a null character.
        std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "", int(text.size()),
                     text.data());
    }
    // At the cap the oldest line makes room: write 4097 drops write 1.
    if (s.captured.size() == kMaxCaptured) s.captured.pop_front();
    s.captured.push_back({level, std::string(text)});
}

}  // namespace

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

// Returns the lines oldest first and empties the capture, so the next call sees only what was
// written since.
std::vector<LogLine> Log::TakeCaptured() {
    LogState& s = State();
    std::vector<LogLine> out(s.captured.begin(), s.captured.end());
    s.captured.clear();
    return out;
}

void Log::SetEcho(bool echo) {
    State().echo = echo;
}

}  // namespace mower
