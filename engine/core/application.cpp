// The device facade and the start-up steps.
#include "platform/app.h"

#include <algorithm>
#include <vector>

#include "platform/log.h"

namespace mower {
namespace {
struct AppState {
    std::unique_ptr<IDevice> device = std::make_unique<HeadlessDevice>();
    std::string dataPath = ".";
    bool booted = false;
};
AppState& State() {
    static AppState s;
    return s;
}
struct BootStep {
    int order;
    const char* name;
    std::function<void()> run;
};
std::vector<BootStep>& Steps() {
    static std::vector<BootStep> steps;
    return steps;
}
}  // namespace

void Application::Install(std::unique_ptr<IDevice> device) {
    if (device) State().device = std::move(device);
}
IDevice& Application::Device() { return *State().device; }

std::string Application::identifier() { return MOWER_PACKAGE_ID; }

bool Application::OpenURL(const std::string& url) {
    auto starts = [&](std::string_view p) { return url.size() > p.size() && url.compare(0, p.size(), p) == 0; };
    if (!starts("http://") && !starts("https://")) {
        Log::Error("OpenURL refused (only http and https are opened): " + url);
        return false;
    }
    Device().OpenURL(url);
    return true;
}

const std::string& Application::persistentDataPath() { return State().dataPath; }
void Application::SetPersistentDataPath(std::string path) { State().dataPath = std::move(path); }

bool Application::RegisterBootStep(int order, const char* name, std::function<void()> step) {
    Steps().push_back({order, name, std::move(step)});
    return true;
}

void Application::RunBootSteps() {
    if (State().booted) return;
    State().booted = true;
    auto steps = Steps();
    std::stable_sort(steps.begin(), steps.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& s : steps) s.run();
}

bool Application::Booted() { return State().booted; }

}  // namespace mower
