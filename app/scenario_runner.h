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

    static constexpr float kFrame = 1.0f / 60.0f;

private:
    bool Fail(int line, const std::string& message);
    bool Get(const std::vector<std::string>& args, int line);
    bool Prefs(const std::vector<std::string>& args, const std::string& raw, int line);
    bool Scene(const std::vector<std::string>& args, int line);
    void Frames(long n);

    std::ostream& out_;
    std::ostream& err_;
    bool started_ = false;
};

// Splits a script line into words. A word may be quoted with double quotes; outside quotes a '#'
// starts a comment that runs to the end of the line. False, with `error` set, for a quote that is
// never closed. `code` gets the length of the line before its comment.
bool ReadWords(const std::string& line, std::vector<std::string>& words, std::size_t* code,
               std::string* error);
// The same, giving no words for a line that cannot be read.
std::vector<std::string> SplitWords(const std::string& line);

}  // namespace mower
