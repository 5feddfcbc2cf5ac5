// Command-line parsing: every option is checked; an unknown one is an error (exit 2).
#include "app/options.h"

#include <charconv>
#include <cstdint>

namespace mower {

const char* UsageText() {
    return "usage: mower [--data DIR] [--fullscreen] [--scene NAME] [--autopilot]\n"
           "       mower --headless --script FILE|- [--data DIR] [--online]\n"
           "       mower --simulate N [--seed S] [--first K] [--hard] [--data DIR]\n"
           "       mower --screenshot FILE [--after SECONDS] [--scene NAME] [--autopilot] [--frame-stats] [--data DIR]\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    auto value = [&](std::size_t& i, const std::string& name) -> std::optional<std::string> {
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return std::nullopt;
        }
        return args[++i];
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--online") {
            o.online = true;
        } else if (a == "--frame-stats") {
            o.frameStats = true;
        } else if (a == "--hard") {
            o.hard = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--script" || a == "--data" || a == "--screenshot" || a == "--scene") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = a + " needs a non-empty value";
                return std::nullopt;
            }
            (a == "--script" ? o.script : a == "--data" ? o.dataDir : a == "--screenshot" ? o.screenshot : o.scene) = *v;
        } else if (a == "--simulate" || a == "--seed" || a == "--first") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            std::uint64_t n = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            if (ec != std::errc() || p != v->data() + v->size() ||
                (a == "--simulate" && (n == 0 || n > 1000000)) || (a == "--first" && n > 1000000)) {
                error = a + " needs a whole number, got \"" + *v + "\"";
                return std::nullopt;
            }
            if (a == "--simulate")
                o.simulate = static_cast<int>(n);
            else if (a == "--first")
                o.first = static_cast<int>(n);
            else
                o.seed = n;
        } else if (a == "--after") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            double s = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), s);
            if (ec != std::errc() || p != v->data() + v->size() || !(s >= 0 && s <= 3600)) {
                error = "--after needs seconds between 0 and 3600, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.after = s;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (o.headless && o.script.empty() && o.simulate == 0) {
        error = "--headless needs --script FILE|-";
        return std::nullopt;
    }
    if (o.online && !o.headless) {
        error = "--online is for headless runs (the window is always online)";
        return std::nullopt;
    }
    if (!o.script.empty() && !o.headless) {
        error = "--script runs only with --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace mower
