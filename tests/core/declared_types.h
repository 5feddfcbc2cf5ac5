// Every component type the sources declare, found by reading the sources themselves, so a type
// added in a new file is checked without anyone listing it. Used by each test program to prove
// that it links every type (registration runs from static initialisers, and a program that drops
// an object file loses its types silently).
#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace mower::test {

struct DeclaredType {
    std::string name;
    std::string file;  // relative to the source tree
    bool operator<(const DeclaredType& o) const { return name < o.name; }
};

// The classes declared with MOWER_COMPONENT under the engine, the platform headers and the game
// folders (tests and benchmarks declare their own types and are left out).
inline std::set<DeclaredType> DeclaredComponentTypes(const std::filesystem::path& sourceDir) {
    static const char* const kFolders[] = {"platform", "engine",       "match",    "field", "progression",
                                           "frontend", "localization", "services", "sdk",   "app"};
    static const std::regex kDeclaration(R"(^\s*MOWER_COMPONENT\(\s*([A-Za-z_]\w*)\s*,)");
    std::set<DeclaredType> out;
    for (const char* folder : kFolders) {
        std::error_code ec;
        const auto root = sourceDir / folder;
        if (!std::filesystem::exists(root, ec)) continue;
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

}  // namespace mower::test
