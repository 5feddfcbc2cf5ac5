// Every component type the sources declare, found by reading the sources themselves, so a type
// added in a new file is checked without anyone listing it. Used by each test program to prove
// that it links every type (registration runs from static initialisers, and a program that drops
// an object file loses its types silently).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/reflect.h"

namespace mower::test {

struct DeclaredType {
    std::string name;
    std::string file;  // relative to the source tree
    bool operator<(const DeclaredType& o) const { return name < o.name; }
};

// The classes declared with MOWER_COMPONENT in the source tree's code folders (tests and
// benchmarks declare their own types and are left out).
inline std::set<DeclaredType> DeclaredComponentTypes(const std::filesystem::path& sourceDir) {
    // Every top-level folder of code: a game folder added later is checked without an edit here.
    static const std::set<std::string> kNotCode = {"tests", "bench", "tools", "build", "resources", "docs"};
    static const std::regex kDeclaration(R"(^\s*MOWER_COMPONENT\(\s*([A-Za-z_]\w*)\s*,)");
    std::set<DeclaredType> out;
    std::error_code ec;
    for (const auto& top : std::filesystem::directory_iterator(sourceDir, ec)) {
        const std::string folder = top.path().filename().string();
        if (!top.is_directory() || folder.empty() || folder[0] == '.' || kNotCode.count(folder) ||
            folder.rfind("build", 0) == 0)
            continue;
        const auto root = top.path();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line))
                if (std::regex_search(line, m, kDeclaration))
                    out.insert({m[1].str(), std::filesystem::relative(entry.path(), sourceDir).string()});
        }
    }
    return out;
}

// Fails for each declared type this program does not register.
inline void ExpectEveryDeclaredTypeRegistered(const std::filesystem::path& sourceDir) {
    const auto declared = DeclaredComponentTypes(sourceDir);
    // The scan itself must find the game: a moved folder would otherwise pass with nothing checked.
    ASSERT_GT(declared.size(), 50u);
    for (const DeclaredType& t : declared)
        EXPECT_NE(FindType(t.name), nullptr) << t.name << " (" << t.file << ") is not registered: "
                                             << "MOWER_REGISTER missing, or its object file not linked";
}

}  // namespace mower::test
