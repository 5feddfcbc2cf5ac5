// The scenario runner's commands. Queries print "WHAT = VALUE" lines; values use the engine's
// field formatting (shortest round-trip numbers, (x, y, z) vectors, paths for references).
#include "app/scenario_runner.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <map>

#include "app/runner_hooks.h"
#include "engine/core/scene_data.h"
#include "engine/core/world.h"
#include "platform/app.h"
#include "platform/engine.h"
#include "platform/float_chars.h"

namespace mower {

namespace {
// Runs a script line by line: Run hands each line to RunLine, which splits it into words and
// either carries out the command itself or passes it to a handler from this table. A failing
// command goes through Fail, whose false travels back to Run and ends the script with status 2.
// Commands change shared state such as the world, the preferences and the clock, so the order of
// lines matters. The table is a local static, built on first use, so that other source files can
// register handlers during static initialisation in whatever order they are initialised.
std::map<std::string, RunnerCommand>& Hooks() {
    static std::map<std::string, RunnerCommand> hooks;
    return hooks;
}

// Only overflow limits the number here; a caller with a narrower range tests it afterwards, as
// Prefs does for int.
bool ParseLong(const std::string& s, long long& out) {
    return ParseRunnerInt(s, LLONG_MIN, LLONG_MAX, out);
}

// "YYYY-MM-DD HH:MM:SS" exactly, with a real calendar day (leap years counted) and no trailing
// characters; years 1970 to 2200: the clock never goes before its epoch, and stays well inside
// what a nanosecond system clock can hold (to 2262).
bool ParseDate(const std::string& day, const std::string& time, std::tm& tm) {
    // Takes exactly n digits, so a sign or a space inside a field fails. For "08" the value goes
    // from 0 to 0 * 10 + 8 = 8.
    auto digits = [](const std::string& s, std::size_t at, std::size_t n, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, se;
    // The lengths must be tested first: the || stops there on a short word, which keeps the index
    // reads that follow in range.
    if (day.size() != 10 || time.size() != 8 || day[4] != '-' || day[7] != '-' || time[2] != ':' ||
        time[5] != ':')
        return false;
    if (!digits(day, 0, 4, y) || !digits(day, 5, 2, mo) || !digits(day, 8, 2, d) || !digits(time, 0, 2, h) ||
        !digits(time, 3, 2, mi) || !digits(time, 6, 2, se))
        return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1970 || y > 2200 || mo < 1 || mo > 12 || h > 23 || mi > 59 || se > 59) return false;
    // The month is known to be 1 to 12 by now, so the table index is in range. In 2024 February
    // may reach 28 + 1; 2100 divides by 100 but not by 400, so it stops at 28.
    if (d < 1 || d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) return false;
    tm = {};
    // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = se;
    return true;
}

// The object a runner path names: from a root, or (when no root has the first name) the first
// object of that name anywhere, then the rest below it. Inactive objects count.
GameObject* ResolvePath(const std::string& path) {
    // "a/b/c" becomes "a" and "b/c". Without a slash the whole path is the first name and the rest
    // is empty.
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    World& w = World::Get();
    bool rootNamed = false;
    for (GameObject* root : w.Roots()) {
        // Roots may share a name, so one that lacks the rest of the path does not end the search;
        // the next root of that name is tried.
        if (root->name() != first || root->PendingDestroy()) continue;
        rootNamed = true;
        if (GameObject* found = rest.empty() ? root : root->Find(rest)) return found;
    }
    // A live root with the first name settles where the path starts. A miss below it is final,
    // even if an object of that name deeper in the scene would have matched.
    if (rootNamed) return nullptr;
    for (GameObject* go : w.AllObjects()) {
        if (go->name() != first || go->PendingDestroy()) continue;
        if (GameObject* found = rest.empty() ? go : go->Find(rest)) return found;
    }
    return nullptr;
}

// A direction's parts; it is made unit length, so only its ratio matters.
constexpr double kMaxSteer = 1e6;

std::string Vec(const glm::vec3& v) {
    std::string out = "(";
    out += FormatFloat(v.x);
    out += ", ";
    out += FormatFloat(v.y);
    out += ", ";
    out += FormatFloat(v.z);
    out += ")";
    return out;
}
}  // namespace

// Writes `out` only when every test passes, so after a failure the caller's variable is unchanged.
// The end test refuses trailing characters, as in "5s", and isfinite is needed for NaN, which
// would pass both range comparisons.
bool ParseRunnerNumber(const std::string& word, double min, double max, double& out) {
    const char* b = word.data();
    const char* e = b + word.size();
    double v = 0;
    auto [p, ec] = FloatFromChars(b, e, v);
    if (ec != std::errc() || p != e || !std::isfinite(v) || v < min || v > max) return false;
    out = v;
    return true;
}

// Follows the same contract as ParseRunnerNumber. "1.5" stops at the point and fails the end test,
// and a number too big for long long comes back with an error code.
bool ParseRunnerInt(const std::string& word, long long min, long long max, long long& out) {
    const char* b = word.data();
    const char* e = b + word.size();
    long long v = 0;
    auto [p, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || p != e || v < min || v > max) return false;
    out = v;
    return true;
}

// A second registration under the same name replaces the first. The constant true lets a source
// file make the call from the initialiser of a static variable.
bool RegisterRunnerCommand(const std::string& name, RunnerCommand handler) {
    Hooks()[name] = std::move(handler);
    return true;
}

// The pointer leads into the table itself. Map entries do not move, so it stays valid while other
// commands are added.
const RunnerCommand* FindRunnerCommand(const std::string& name) {
    auto it = Hooks().find(name);
    return it == Hooks().end() ? nullptr : &it->second;
}

// Splits a line at white space, with quotes keeping spaces and # inside one word. On success
// `code` is the offset where reading stopped, at a comment's # or the line's end: `get "a b" # x`
// gives the words get and a b, and 10. An unclosed quote returns false and leaves the words read
// so far in place. Both pointers may be null.
bool ReadWords(const std::string& line, std::vector<std::string>& words, std::size_t* code,
               std::string* error) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        // A quote counts only at the start of a word, so `a"b` keeps it as a plain character. The
        // closing quote ends the word even with no space after it, and `""` gives an empty word.
        if (line[i] == '"') {
            const std::size_t open = i++;
            while (i < line.size() && line[i] != '"') word += line[i++];
            if (i >= line.size()) {
                if (error) *error = "unclosed quote at column " + std::to_string(open + 1);
                return false;
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != '#' && !std::isspace(static_cast<unsigned char>(line[i])))
                word += line[i++];
        }
        words.push_back(word);
    }
    if (code) *code = std::min(i, line.size());
    return true;
}

// ReadWords leaves earlier words behind when it fails, so they are dropped here; a line with an
// unclosed quote looks like an empty one to the caller.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    if (!ReadWords(line, words, nullptr, nullptr)) words.clear();
    return words;
}

int ScenarioRunner::Run(std::istream& script) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Blank and comment lines count too, so the number in a message matches the script.
        ++number;
        // getline leaves the carriage return of a Windows line ending in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!RunLine(line, number)) return 2;
    }
    out_.flush();
    return 0;
}

// Flushing first puts the output of earlier commands ahead of the message when both streams share
// a destination. The result is always false, so a command can end with `return Fail(...)`.
bool ScenarioRunner::Fail(int line, const std::string& message) {
    out_.flush();
    err_ << "line " << line << ": " << message << "\n";
    return false;
}

// A positive budget is used up one per frame, 0 runs nothing and a negative one sets no limit.
// With 3 left, Frames(5) runs three frames and returns quietly: the command still succeeds and the
// script goes on.
void ScenarioRunner::Frames(long n) {
    for (long i = 0; i < n; ++i) {
        if (frameBudget_ == 0) return;
        if (frameBudget_ > 0) --frameBudget_;
        World::Get().Frame(kFrame);
    }
}

// Returns false when the script must stop. The commands handled here are tested before the table,
// so a handler registered under one of their names is never reached from a script.
bool ScenarioRunner::RunLine(const std::string& raw, int line) {
    // Quotes first: a '#' inside a quoted word is part of it, elsewhere it starts a comment.
    std::vector<std::string> args;
    std::size_t code = 0;
    std::string unreadable;
    if (!ReadWords(raw, args, &code, &unreadable)) return Fail(line, "cannot read the line: " + unreadable);
    // Prefs takes string values from this text rather than from the words, so the comment has to
    // be cut off here.
    const std::string text = raw.substr(0, code);
    if (args.empty()) return true;
    const std::string& cmd = args[0];

    if (cmd == "seed") {
        long long n;
        if (args.size() != 2 || !ParseLong(args[1], n)) return Fail(line, "usage: seed N");
        // The cast wraps a negative number, so seed -1 is 2^64 - 1 and each long long gives a
        // different seed.
        Random::Seed(static_cast<std::uint64_t>(n));
        return true;
    }
    if (cmd == "prefs") return Prefs(args, text, line);
    if (cmd == "language") {
        if (args.size() != 2) return Fail(line, "usage: language NAME");
        auto* device = dynamic_cast<HeadlessDevice*>(&Application::Device());
        if (!device) return Fail(line, "language: the device is not headless");
        device->language = args[1];
        return true;
    }
    if (cmd == "date") {
        std::tm tm{};
        if (args.size() != 3 || !ParseDate(args[1], args[2], tm))
            return Fail(line, "usage: date YYYY-MM-DD HH:MM:SS (a real date from 1970 to 2200)");
        // timegm reads the parts as UTC, so a script sets the same instant whatever the machine's
        // time zone.
        WallClock::Set(std::chrono::system_clock::from_time_t(timegm(&tm)));
        return true;
    }
    if (cmd == "scene") return Scene(args, line);
    if (cmd == "wait") {
        double s;
        if (args.size() != 2 || !ParseRunnerNumber(args[1], 0.0, kMaxWaitSeconds, s))
            return Fail(line, "usage: wait SECONDS (0 to " + FormatFloat(float(kMaxWaitSeconds)) + ")");
        // Seconds become the nearest whole number of frames at 60 a second: 0.5 gives 30, 0.01
        // gives 0.6 and so 1, and 0.005 gives 0.3 and so none.
        Frames(std::lround(s * 60.0));
        return true;
    }
    if (cmd == "frames") {
        long long n;
        if (args.size() != 2 || !ParseRunnerInt(args[1], 0, kMaxFrames, n))
            return Fail(line, "usage: frames N (0 to " + std::to_string(kMaxFrames) + ")");
        Frames(static_cast<long>(n));
        return true;
    }
    if (cmd == "get") return Get(args, line);
    if (cmd == "count") {
        if (args.size() != 2) return Fail(line, "usage: count TAG");
        out_ << "count " << args[1] << " = " << FindGameObjectsWithTag(args[1]).size() << "\n";
        return true;
    }
    if (cmd == "find") {
        if (args.size() != 2) return Fail(line, "usage: find TAG");
        for (GameObject* go : FindGameObjectsWithTag(args[1])) out_ << go->Path() << "\n";
        return true;
    }
    if (cmd == "log") {
        if (args.size() != 1) return Fail(line, "usage: log");
        for (const LogLine& l : Log::TakeCaptured())
            out_ << (l.level == LogLevel::Error ? "error: " : "") << l.text << "\n";
        return true;
    }

    // Commands whose layers register them; each checks its own arguments.
    static const std::map<std::string, std::string> kUsage = {
        {"touch", "touch down|up"}, {"steer", "steer X Z"}, {"click", "click PATH"},
        {"key", "key back"},        {"events", "events"},
    };
    // A command listed in kUsage has its shape checked before its handler is looked up, so a
    // malformed line fails even when no handler exists, while a well-formed one then only prints a
    // notice and the script goes on. For other names a missing handler stops the run.
    auto usage = kUsage.find(cmd);
    if (usage == kUsage.end()) {
        // Commands of later layers (ads, reminders, links, ...) check their own arguments.
        const RunnerCommand* hook = FindRunnerCommand(cmd);
        if (!hook) return Fail(line, "unknown command \"" + cmd + "\"");
        // The command's name is dropped, so what is args[1] here is args[0] in the handler.
        std::string error = (*hook)(std::vector<std::string>(args.begin() + 1, args.end()), out_);
        return error.empty() ? true : Fail(line, error);
    }
    bool shapeOk = (cmd == "touch" && args.size() == 2 && (args[1] == "down" || args[1] == "up")) ||
                   (cmd == "steer" && args.size() == 3) || (cmd == "click" && args.size() == 2) ||
                   (cmd == "key" && args.size() == 2 && args[1] == "back") ||
                   (cmd == "events" && args.size() == 1);
    // The parsed numbers are thrown away: this only makes a bad one fail with the usage line, and
    // the handler parses the words again.
    if (cmd == "steer" && shapeOk) {
        double x, z;
        shapeOk = ParseRunnerNumber(args[1], -kMaxSteer, kMaxSteer, x) &&
                  ParseRunnerNumber(args[2], -kMaxSteer, kMaxSteer, z);
    }
    if (!shapeOk) return Fail(line, "usage: " + usage->second);
    const RunnerCommand* hook = FindRunnerCommand(cmd);
    if (!hook) {
        out_ << cmd << ": not available yet\n";
        return true;
    }
    std::string error = (*hook)(std::vector<std::string>(args.begin() + 1, args.end()), out_);
    return error.empty() ? true : Fail(line, error);
}

// `raw` is the line without its comment. Only string values need it, since splitting into words
// would lose the spacing inside them.
bool ScenarioRunner::Prefs(const std::vector<std::string>& args, const std::string& raw, int line) {
    if (args.size() == 2 && args[1] == "clear") {
        mower::Prefs::DeleteAll();
        return true;
    }
    if (args.size() >= 5 && args[1] == "set") {
        const std::string& key = args[2];
        const std::string& type = args[3];
        if (type == "int") {
            long long v;
            // ParseLong accepts anything that fits a long long, so the int range is tested before
            // the cast: 3000000000 parses but is refused.
            if (args.size() != 5 || !ParseLong(args[4], v) || v < INT_MIN || v > INT_MAX)
                return Fail(line, "prefs set: not an int: " + args[4]);
            mower::Prefs::SetInt(key, static_cast<int>(v));
        } else if (type == "float") {
            double v;
            if (args.size() != 5 || !ParseRunnerNumber(args[4], -FLT_MAX, FLT_MAX, v))
                return Fail(line, "prefs set: not a finite float: " + args[4]);
            mower::Prefs::SetFloat(key, static_cast<float>(v));
        } else if (type == "string") {
            // The value is the rest of the line after the type word, as written.
            std::size_t pos = raw.find(type, raw.find(key, raw.find("set") + 3) + key.size());
            // The searches ran in order, the key after "set" and the type after the key, so a key
            // such as "mystring" is not mistaken for the type word.
            std::string value = raw.substr(pos + type.size());
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
                value.erase(0, 1);
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
            // The quotes come off after the trimming, so spaces just inside them are kept.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            mower::Prefs::SetString(key, value);
        } else {
            return Fail(line, "usage: prefs set KEY int|float|string VALUE");
        }
        return true;
    }
    if (args.size() == 3 && args[1] == "get") {
        const std::string& key = args[2];
        std::string value = "none";
        if (mower::Prefs::HasKey(key)) {
            // The store is typed; find which getter answers.
            int a = mower::Prefs::GetInt(key, INT_MIN), b = mower::Prefs::GetInt(key, INT_MAX);
            float fa = mower::Prefs::GetFloat(key, -1.0f), fb = mower::Prefs::GetFloat(key, 1.0f);
            // Each getter was asked twice with different defaults, so equal answers mean a stored
            // value of that type. An int 7 makes a and b both 7; for a float 2.5 the int getter is
            // expected to hand back its two defaults, which differ, and the float pair decides. A
            // string is what remains.
            if (a == b)
                value = std::to_string(a);
            else if (fa == fb)
                value = FormatFloat(fa);
            else
                value = mower::Prefs::GetString(key);
        }
        out_ << "prefs " << key << " = " << value << "\n";
        return true;
    }
    return Fail(line, "usage: prefs clear | prefs set KEY int|float|string VALUE | prefs get KEY");
}

// With no name it only reports the active scene. A name is checked before the boot steps, so a
// misspelt one leaves them undone, and started_ keeps them to one run per runner.
bool ScenarioRunner::Scene(const std::vector<std::string>& args, int line) {
    if (args.size() == 1) {
        out_ << "scene = " << SceneManager::ActiveSceneName() << "\n";
        return true;
    }
    if (args.size() != 2) return Fail(line, "usage: scene [NAME]");
    if (!SceneManager::SceneExists(args[1])) return Fail(line, "unknown scene \"" + args[1] + "\"");
    if (!started_) {
        // As at a real start: dictionary, profile and the long-lived objects, without the splash.
        started_ = true;
        Application::RunBootSteps();
    }
    SceneManager::LoadScene(args[1]);
    // The load has to be carried out now, because the check below compares the active scene's name
    // straight away.
    World::Get().ApplyLoadNow();
    if (SceneManager::ActiveSceneName() != args[1]) {
        // The run stops here, so the reason the loader logged goes with the message.
        std::string reason;
        // Each error overwrites the one before, so the last one logged is reported.
        for (const LogLine& l : Log::TakeCaptured())
            if (l.level == LogLevel::Error) reason = l.text;
        return Fail(line, "scene \"" + args[1] + "\" did not load" + (reason.empty() ? "" : ": " + reason));
    }
    // This frame counts against the frame budget like any other.
    Frames(1);
    return true;
}

// Two words ask for a class's field, three for a field of one object found by its path. The answer
// is printed only after every lookup has succeeded, so a failed query adds no line to the output.
bool ScenarioRunner::Get(const std::vector<std::string>& args, int line) {
    if (args.size() == 2) {
        // CLASS.FIELD: a class-level field, or a field of the registered Instance.
        auto dot = args[1].find('.');
        if (dot == std::string::npos) return Fail(line, "usage: get CLASS.FIELD | get PATH COMPONENT.FIELD");
        std::string cls = args[1].substr(0, dot), fieldName = args[1].substr(dot + 1);
        const TypeInfo* type = FindType(cls);
        if (!type) return Fail(line, "unknown class \"" + cls + "\"");
        const FieldDesc* field = type->FindField(fieldName);
        if (!field) return Fail(line, "class " + cls + " has no field \"" + fieldName + "\"");
        std::string value;
        if (field->isStatic) {
            value = FormatField(*field, nullptr);
        } else {
            // Having no live instance is an answer, "none", and not a failure, so a script may ask
            // before the object exists.
            Component* inst = type->LiveInstance();
            value = inst ? FormatField(*field, inst) : "none";
        }
        out_ << args[1] << " = " << value << "\n";
        return true;
    }
    if (args.size() != 3) return Fail(line, "usage: get CLASS.FIELD | get PATH COMPONENT.FIELD");
    const std::string& path = args[1];
    auto dot = args[2].find('.');
    if (dot == std::string::npos) return Fail(line, "usage: get PATH COMPONENT.FIELD");
    std::string comp = args[2].substr(0, dot), fieldName = args[2].substr(dot + 1);
    GameObject* go = ResolvePath(path);
    if (!go) return Fail(line, "no object at \"" + path + "\"");
    std::string value;
    bool known = true;
    // GameObject and Transform are answered from their accessors instead of through FindType. An
    // unlisted field only clears `known`, so all three branches share the error message at the
    // end.
    if (comp == "GameObject") {
        if (fieldName == "active")
            value = go->activeSelf() ? "true" : "false";
        else if (fieldName == "activeInHierarchy")
            value = go->activeInHierarchy() ? "true" : "false";
        else if (fieldName == "name")
            value = go->name();
        else if (fieldName == "tag")
            value = go->tag();
        else
            known = false;
    } else if (comp == "Transform") {
        const Transform& t = go->transform();
        if (fieldName == "position")
            value = Vec(t.position());
        else if (fieldName == "localPosition")
            value = Vec(t.localPosition());
        else if (fieldName == "localScale")
            value = Vec(t.localScale());
        else if (fieldName == "eulerAngles")
            value = Vec(t.eulerAngles());
        else if (fieldName == "localEulerAngles")
            value = Vec(t.localEulerAngles());
        else
            known = false;
    } else {
        // This lookup only tells a class that does not exist from a component the object lacks;
        // the field itself comes from the component's own type information.
        const TypeInfo* type = FindType(comp);
        if (!type) return Fail(line, "unknown component \"" + comp + "\"");
        Component* c = go->GetComponentByName(comp);
        if (!c) return Fail(line, "\"" + path + "\" has no " + comp);
        const FieldDesc* field = c->typeInfo().FindField(fieldName);
        if (!field) {
            known = false;
        } else {
            value = FormatField(*field, c);
        }
    }
    if (!known) return Fail(line, comp + " has no field \"" + fieldName + "\"");
    out_ << path << " " << args[2] << " = " << value << "\n";
    return true;
}

}  // namespace mower
