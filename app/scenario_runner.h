// The scenario runner: commands, one per line, run against the real scenes headless on virtual
// clocks; one output line per query. An unknown command, path or field stops the run with a
// message naming the line (exit status 2).
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace mower {

class ScenarioRunner {
public:
    ScenarioRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Runs every line; returns the process exit status (0, or 2 on a bad line).
    int Run(std::istream& script);
    // Runs one line (without a trailing newline); false when it stopped the run.
    bool RunLine(const std::string& line, int lineNumber);
    // At most this many frames in the whole run; later waits return at once. For the fuzzer,
    // which must get through a script quickly whatever it asks for. Unlimited by default.
    void SetFrameBudget(long long frames) { frameBudget_ = frames; }

    static constexpr float kFrame = 1.0f / 60.0f;
    // The longest `wait` and `frames` take: an hour of game time, well past any match, and a
    // bound that keeps a typo such as `wait 1e10` from running for ever.
    static constexpr double kMaxWaitSeconds = 3600.0;
    static constexpr long long kMaxFrames = 216000;

private:
    bool Fail(int line, const std::string& message);
    bool Get(const std::vector<std::string>& args, int line);
    bool Prefs(const std::vector<std::string>& args, const std::string& raw, int line);
    bool Scene(const std::vector<std::string>& args, int line);
    void Frames(long n);

    std::ostream& out_;
    std::ostream& err_;
    bool started_ = false;
    long long frameBudget_ = -1;
};

// Splits a script line into words. A word may be quoted with double quotes; outside quotes a '#'
// starts a comment that runs to the end of the line. False, with `error` set, for a quote that is
// never closed. `code` gets the length of the line before its comment.
bool ReadWords(const std::string& line, std::vector<std::string>& words, std::size_t* code,
               std::string* error);
// The same, giving no words for a line that cannot be read.
std::vector<std::string> SplitWords(const std::string& line);

}  // namespace mower
