// Plain log lines at the ordinary or the error level. Lines go to standard error in the desktop
// program and are always captured, so the scenario runner can print them with `log`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mower {

enum class LogLevel { Info, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);

    // Lines since the last TakeCaptured() (oldest first); the capture is bounded, oldest dropped.
    static std::vector<LogLine> TakeCaptured();
    // Echo lines to standard error (on by default in the program, off in tests).
    static void SetEcho(bool echo);
};

}  // namespace mower
