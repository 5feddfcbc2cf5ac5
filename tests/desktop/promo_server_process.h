// The local promotion server (tools/promo_server) as a child process on a free loopback port,
// for tests that talk to it through the game's real HTTP client.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace mower::test {

class PromoServer {
public:
    explicit PromoServer(const std::string& mode = "ok", int delayMs = 5000) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const std::string delay = std::to_string(delayMs);
            execl(PROMO_SERVER_BINARY, PROMO_SERVER_BINARY, "--port", "0", "--mode", mode.c_str(),
                  "--delay-ms", delay.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        out_ = fdopen(fds[0], "r");
        char line[512];
        if (out_ && std::fgets(line, sizeof line, out_)) {
            std::string text = line;
            const std::string marker = "http://127.0.0.1:";
            auto at = text.find(marker);
            if (at != std::string::npos) {
                auto end = text.find('/', at + marker.size());
                address_ = text.substr(at, end - at) + "/";
            }
        }
    }
    ~PromoServer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);  // nothing to save; a graceful stop waits for idle connections
            waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
    }
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    // "http://127.0.0.1:PORT/", or "" when the server did not start.
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    std::string address_;
};

}  // namespace mower::test
