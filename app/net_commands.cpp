// Scenario-runner commands for the outside world: `links` prints every address the game asked the
// link handler to open since the last `links`; `http wait` runs frames until no HTTP request is
// pending (for --online runs against a local server), at most 10 real seconds.
#include <chrono>
#include <ostream>
#include <thread>

#include "app/runner_hooks.h"
#include "engine/core/world.h"
#include "platform/app.h"
#include "platform/http.h"

namespace mower {
namespace {

constexpr double kHttpWaitLimitSeconds = 10.0;

const bool links =
    RegisterRunnerCommand("links", [](const std::vector<std::string>& args, std::ostream& out) {
        if (!args.empty()) return std::string("usage: links");
        auto* device = dynamic_cast<HeadlessDevice*>(&Application::Device());
        if (!device) return std::string("links: only headless runs record addresses");
        for (const std::string& url : device->openedURLs) out << url << "\n";
        device->openedURLs.clear();
        return std::string();
    });

const bool httpWait = RegisterRunnerCommand("http", [](const std::vector<std::string>& args, std::ostream&) {
    if (args.size() != 1 || args[0] != "wait") return std::string("usage: http wait");
    const auto start = std::chrono::steady_clock::now();
    // A frame after each poll, so that callbacks and the routines waiting for them both run.
    while (Http::Get().Pending() > 0) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
            kHttpWaitLimitSeconds)
            return std::string("http wait: requests still pending after 10 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        World::Get().Frame(1.0f / 60.0f);
    }
    World::Get().Frame(1.0f / 60.0f);
    return std::string();
});

}  // namespace
}  // namespace mower
