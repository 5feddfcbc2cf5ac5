// Build settings: the shipped file, then one overlay file; dotted keys over nested objects.
#include "services/BuildSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/app.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace mower {

namespace {

// Keeps the settings in one process-wide map from dotted key to text. Load empties it, flattens
// the shipped resource into it and then at most one overlay file, so an overlay key replaces the
// shipped value and keys the overlay leaves out keep theirs. Lookups read the same map, which the
// boot step at order 10 fills; a Get before that finds nothing unless Set put it there.
struct SettingsState {
    std::map<std::string, std::string, std::less<>> values;
    std::string sources;
};

// Built at the first call, so the map exists even when another file's static initialiser asks for
// it before this file's own have run.
SettingsState& State() {
    static SettingsState s;
    return s;
}

// Flattens {"a": {"b": "x"}} into "a.b" = "x". Members named "note" are comments.
void Flatten(const JsonValue& node, const std::string& prefix, const std::string& file) {
    for (const std::string& name : node.MemberNames()) {
        if (name == "note") continue;
        const JsonValue v = node[name];
        const std::string key = prefix.empty() ? name : prefix + "." + name;
        // Only objects and texts are taken. A number, boolean, array or null ends in the error
        // branch, so a numeric id must be written in quotes.
        if (v.IsObject())
            Flatten(v, key, file);
        else if (v.IsString())
            State().values[key] = v.AsString();
        else
            Log::Error("build settings " + file + ": \"" + key + "\" is not a text; ignored");
    }
}

// The result says whether the file could be opened, not whether its settings were used. A file
// with broken JSON logs its own error and still gives true, so Load does not add a second "cannot
// read" error; the values and sources stay as they were.
bool ReadOverlay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    JsonValue doc = JsonValue::Parse(ss.str(), &error);
    if (!doc.IsObject()) {
        Log::Error("build settings " + path + " not read: " + (error.empty() ? "not an object" : error));
        return true;
    }
    Flatten(doc, "", path);
    State().sources += ", " + path;
    return true;
}

}  // namespace

void BuildSettings::Load() {
    SettingsState& s = State();
    s.values.clear();
    s.sources.clear();
    JsonValue shipped = Resources::LoadJson("config/build_settings");
    if (shipped.IsObject()) {
        Flatten(shipped, "", "config/build_settings.json");
        s.sources = "config/build_settings.json";
    } else {
        s.sources = "(no shipped settings)";
    }
    // An empty variable counts as unset. Once it names a file, the data folder's file is not
    // tried, even if the named one cannot be opened.
    if (const char* env = std::getenv("MOWER_BUILD_SETTINGS"); env && *env) {
        // Named on purpose by whoever runs the build: a missing file is worth an error.
        if (!ReadOverlay(env))
            Log::Error(std::string("build settings: cannot read $MOWER_BUILD_SETTINGS file ") + env);
    } else if (!Application::persistentDataPath().empty()) {
        std::filesystem::path local =
            std::filesystem::path(Application::persistentDataPath()) / "build_settings.json";
        // With an error code, is_regular_file reports a file-system error as "no file" instead of
        // throwing during boot.
        std::error_code ec;
        if (std::filesystem::is_regular_file(local, ec)) ReadOverlay(local.string());
    }
}

std::string BuildSettings::Get(std::string_view key) {
    // An absent key and a key set to "" give the same result here; Has tells them apart.
    auto it = State().values.find(key);
    return it == State().values.end() ? std::string() : it->second;
}

bool BuildSettings::Has(std::string_view key) {
    return State().values.count(key) > 0;
}

void BuildSettings::Set(std::string_view key, std::string value) {
    State().values[std::string(key)] = std::move(value);
}

void BuildSettings::Clear() {
    State().values.clear();
    State().sources.clear();
}

const std::string& BuildSettings::Sources() {
    return State().sources;
}

[[maybe_unused]] static const bool gBootStep =
    Application::RegisterBootStep(10, "build settings", [] { BuildSettings::Load(); });

}  // namespace mower
