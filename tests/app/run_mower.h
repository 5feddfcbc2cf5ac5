// Runs the real `mower` program with a script on standard input, for tests of whole runs.
#pragma once

#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace mower::test {

struct RunResult {
    int status = -1;  // exit status
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `args` are passed as written (quote them with ShellQuote when they hold spaces).
inline RunResult RunMower(const std::string& args, const std::string& script, const std::string& env = "") {
    namespace fs = std::filesystem;
    static std::atomic<int> counter = 0;  // tests may run the program from several threads
    fs::path dir = fs::temp_directory_path() /
                   ("mower-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir);
    std::ofstream(dir / "script") << script;
    std::string cmd = env + " " + ShellQuote(MOWER_BINARY) + " " + args + " < " +
                      ShellQuote((dir / "script").string()) + " > " + ShellQuote((dir / "out").string()) +
                      " 2> " + ShellQuote((dir / "err").string());
    int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return r;
}

}  // namespace mower::test
