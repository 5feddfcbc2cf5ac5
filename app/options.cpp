// Command-line parsing: every option is checked; an unknown one is an error (exit 2).
#include "app/options.h"
#include "platform/float_chars.h"

#include <charconv>
#include <cstdint>

namespace mower {

// Turns the words after the program name into an Options value, or into one error sentence and no
// value. ParseOptions walks the words once from left to right; its value lambda moves the loop's
// index past an option's argument, and each branch checks that argument before storing it, so a
// repeated option keeps its last value. Rules that tie several options together wait until the
// loop has ended, which makes them independent of the order on the command line.
const char* UsageText() {
    return "usage: mower [options]                     the game in a window\n"
           "       mower --headless --script FILE|-    the scenario runner (commands one per line)\n"
           "       mower --simulate N                  N whole matches with the autopilot player\n"
           "       mower --screenshot FILE             render a while, write a PNG, quit\n"
           "options:\n"
           "  --data DIR         keep the profile and journals in DIR (screenshots and headless runs\n"
           "                     without it use a fresh in-memory profile)\n"
           "  --scene NAME       start in that scene instead of the first one\n"
           "  --size WxH         window size in pixels (default 540x960, portrait)\n"
           "  --fullscreen       fill the screen\n"
           "  --autopilot        the simulator's player drives every match (and taps past the tutorial)\n"
           "  --map N            every match plays map variant N (0-3; 3 is the night map)\n"
           "  --seed S           seed of the random service (screenshots, simulations)\n"
           "  --after SECONDS    with --screenshot: seconds of play before the shot (default 1)\n"
           "  --hard             with --simulate: the hard bot difficulty\n"
           "  --first K          with --simulate: number the matches from K (a soak's share)\n"
           "  --frame-stats      with --screenshot: print draw calls and frame times at the end\n"
           "  --headless         no window; needs --script or --simulate\n"
           "  --script FILE|-    with --headless: the scenario file, - for standard input\n"
           "  --online           with --headless: make real HTTP requests (local test servers)\n"
           "  --help, -h         this text\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    // Moves the caller's index on to the argument, so the loop's own ++i then steps past it. The
    // next word is taken whatever it looks like: after `--data --hard` the folder is "--hard" and
    // the hard flag stays false.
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
            // Only sets a flag. Parsing goes on, so a bad option elsewhere on the line still gives
            // an error instead of the help text.
            o.help = true;
        } else if (a == "--script" || a == "--data" || a == "--screenshot" || a == "--scene") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            // An empty string in these fields stands for "not given", as in the checks after the
            // loop, so it cannot be accepted as a value.
            if (v->empty()) {
                error = a + " needs a non-empty value";
                return std::nullopt;
            }
            (a == "--script"       ? o.script
             : a == "--data"       ? o.dataDir
             : a == "--screenshot" ? o.screenshot
                                   : o.scene) = *v;
        } else if (a == "--simulate" || a == "--seed" || a == "--first") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            std::uint64_t n = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // from_chars stops at the first character it cannot use, so p must have reached the
            // end: "12x" leaves it at the x and is refused. The caps of 1000000 also keep the
            // casts to int below exact. --first may be 0, --simulate may not, and --seed takes the
            // full 64 bits.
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
        } else if (a == "--size") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            int w = 0, h = 0;
            const char* end = v->data() + v->size();
            auto [p, ec] = std::from_chars(v->data(), end, w);
            // For "540x960" this parse stops at the x with w = 540, and the next one starts just
            // after it and must use up the rest. p is compared with end before it is read, so a
            // bare "540" fails without looking past the text.
            bool ok = ec == std::errc() && p != end && (*p == 'x' || *p == 'X');
            if (ok) {
                auto [q, ec2] = std::from_chars(p + 1, end, h);
                ok = ec2 == std::errc() && q == end;
            }
            if (!ok || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size needs WIDTHxHEIGHT between 64 and 8192, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--map") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            int n = -1;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            // Negative numbers are refused, so the default of -1 can only mean that no --map was
            // given.
            if (ec != std::errc() || p != v->data() + v->size() || n < 0 || n > 99) {
                error = "--map needs a map number, got \"" + *v + "\"";
                return std::nullopt;
            }
            o.map = n;
        } else if (a == "--after") {
            auto v = value(i, a);
            if (!v) return std::nullopt;
            double s = 0;
            auto [p, ec] = FloatFromChars(v->data(), v->data() + v->size(), s);
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too.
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
    // A simulate of 0 reliably means the option was absent, because the loop refuses 0 as its
    // value.
    if (o.headless && o.script.empty() && o.simulate == 0) {
        error = "--headless needs --script FILE|-";
        return std::nullopt;
    }
    if (o.online && !o.headless) {
        error = "--online is for headless runs (the window is always online)";
        return std::nullopt;
    }
    // From here on a non-empty script implies headless, which main relies on when it picks the
    // kind of run.
    if (!o.script.empty() && !o.headless) {
        error = "--script runs only with --headless";
        return std::nullopt;
    }
    return o;
}

}  // namespace mower
