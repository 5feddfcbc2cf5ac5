// Resources by name from the resources folder, with the place of any data error in the log.
#include "platform/resources.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "engine/core/scene_data.h"
#include "platform/log.h"

namespace mower {
namespace {
struct ResourceState {
    std::string root = "resources";
    std::map<std::string, TemplateRef, std::less<>> templates;
};
ResourceState& State() {
    static ResourceState s;
    return s;
}

// Names come from our own data, but keep them inside the folder all the same.
bool SafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        auto slash = name.find('/', start);
        std::string_view part =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

void Resources::SetRoot(std::string path) {
    State().root = std::move(path);
    State().templates.clear();
    ForgetKeptScenes();
}
const std::string& Resources::Root() {
    return State().root;
}

std::string Resources::PathOf(std::string_view fileName) {
    return (std::filesystem::path(State().root) / std::string(fileName)).string();
}

bool Resources::Exists(std::string_view fileName) {
    if (!SafeName(fileName)) return false;
    // Names can come from the runner or from data: a name too long for the filesystem or a
    // symlink loop is a missing resource with a reason, never an exception.
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(PathOf(fileName), ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
        std::string shown(fileName.substr(0, 120));
        if (fileName.size() > 120) shown += "...";
        Log::Error("resource " + shown + " cannot be read: " + ec.message());
    }
    return regular && !ec;
}

std::optional<std::string> Resources::LoadText(std::string_view name, std::string_view extension) {
    std::string file = std::string(name) + std::string(extension);
    if (!SafeName(file)) {
        Log::Error("resource name refused: " + file);
        return std::nullopt;
    }
    auto text = ReadFile(PathOf(file));
    if (!text) Log::Error("missing resource: " + file);
    return text;
}

JsonValue Resources::LoadJson(std::string_view name) {
    auto text = LoadText(name, ".json");
    if (!text) return {};
    std::string error;
    JsonValue v = JsonValue::Parse(*text, &error);
    if (v.IsNull()) Log::Error("malformed resource " + std::string(name) + ".json: " + error);
    return v;
}

TemplateRef Resources::LoadTemplate(std::string_view name) {
    auto& cache = State().templates;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    TemplateRef ref;
    ref.name = name;
    // Parsed at its first copy (most templates a scene names are never copied in a match).
    if (auto text = LoadText(name, ".json")) ref.data = ReadTemplate(name, std::move(*text));
    // Failures are cached too, so a missing or broken template logs once.
    cache.emplace(std::string(name), ref);
    return ref;
}

void Resources::ClearCache() {
    State().templates.clear();
    ForgetKeptScenes();
}

}  // namespace mower
