// The device facade and the start-up steps.
#include "platform/app.h"

#include <algorithm>
#include <cctype>
#include <string>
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
IDevice& Application::Device() {
    return *State().device;
}

std::string Application::identifier() {
    return MOWER_PACKAGE_ID;
}

namespace {
// The address as a log line may show it: control characters become "\xNN", so a newline in an
// address from a server cannot forge a second line.
std::string Printable(const std::string& url) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

bool Application::OpenURL(const std::string& url) {
    // The scheme is case-insensitive ("HTTPS://" is https); anything after it must be a host and
    // more, with no space or control character, which the system's opener could split on or pass
    // to a shell.
    auto schemeIs = [&](std::string_view scheme) {
        if (url.size() <= scheme.size() + 3 || url.compare(scheme.size(), 3, "://") != 0) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!schemeIs("http") && !schemeIs("https")) {
        Log::Error("OpenURL refused (only http and https are opened): " + Printable(url));
        return false;
    }
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7f) {
            Log::Error("OpenURL refused (a space or control character in the address): " + Printable(url));
            return false;
        }
    }
    Device().OpenURL(url);
    return true;
}

const std::string& Application::persistentDataPath() {
    return State().dataPath;
}
void Application::SetPersistentDataPath(std::string path) {
    State().dataPath = std::move(path);
}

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

bool Application::Booted() {
    return State().booted;
}

}  // namespace mower
