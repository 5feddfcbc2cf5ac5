// A resources folder for tests beside the shipped one: every entry linked to the real files, the
// scenes folder made anew so a test can put its own or rewritten scenes in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace mower::test {

inline std::filesystem::path ShippedResources() {
    return std::filesystem::path(MOWER_SOURCE_DIR) / "resources";
}

// Fills `copy`: links to every shipped entry but `scenes`, and in `copy/scenes` links to the
// shipped scenes `linkScene` takes (by file name).
inline void LinkShippedResources(const std::filesystem::path& copy,
                                 const std::function<bool(const std::string&)>& linkScene) {
    namespace fs = std::filesystem;
    const fs::path real = ShippedResources();
    fs::create_directories(copy / "scenes");
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "scenes")
            fs::create_directory_symlink(entry.path(), copy / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(real / "scenes"))
        if (linkScene(entry.path().filename().string()))
            fs::create_symlink(entry.path(), copy / "scenes" / entry.path().filename());
}

// The shipped match scene's text with the first `from` replaced by `to`; unchanged, and
// `found` false, when it holds no `from`.
inline std::string PatchedMatchScene(const std::string& from, const std::string& to, bool& found) {
    std::ifstream in(ShippedResources() / "scenes" / "GameScreen.json");
    std::string text(std::istreambuf_iterator<char>(in), {});
    const auto at = text.find(from);
    found = at != std::string::npos;
    if (found) text.replace(at, from.size(), to);
    return text;
}

}  // namespace mower::test
