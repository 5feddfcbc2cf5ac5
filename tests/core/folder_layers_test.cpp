// The code folders form layers: no folder includes one that (directly or through others)
// includes it back. Read from the sources, so a folder or an include added later is checked too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace mower::test {
namespace {

namespace fs = std::filesystem;

struct Edge {
    std::string file;  // one file that makes the edge
};

// folder -> included folder -> an example file
std::map<std::string, std::map<std::string, Edge>> IncludeGraph(const fs::path& root) {
    static const std::set<std::string> kNotCode = {"tests", "bench", "tools", "resources", "docs"};
    std::set<std::string> folders;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (top.is_directory() && name[0] != '.' && !kNotCode.count(name) && name.rfind("build", 0) != 0)
            folders.insert(name);
    }
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([A-Za-z_]+)/)");
    std::map<std::string, std::map<std::string, Edge>> graph;
    for (const std::string& folder : folders) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(entry.path());
            std::smatch m;
            for (std::string line; std::getline(in, line);) {
                if (!std::regex_search(line, m, kInclude)) continue;
                const std::string to = m[1].str();
                if (to != folder && folders.count(to))
                    graph[folder].emplace(to, Edge{fs::relative(entry.path(), root).string()});
            }
        }
    }
    return graph;
}

TEST(FolderLayers, NoFolderIncludesOneThatIncludesItBack) {
    const auto graph = IncludeGraph(MOWER_SOURCE_DIR);
    ASSERT_TRUE(graph.count("match")) << "the scan found no game folder";
    // For every edge a -> b, b must not reach a.
    std::function<bool(const std::string&, const std::string&, std::set<std::string>&)> reaches =
        [&](const std::string& from, const std::string& to, std::set<std::string>& seen) {
            if (from == to) return true;
            if (!seen.insert(from).second) return false;
            auto it = graph.find(from);
            if (it == graph.end()) return false;
            for (const auto& [next, edge] : it->second)
                if (reaches(next, to, seen)) return true;
            return false;
        };
    for (const auto& [from, edges] : graph)
        for (const auto& [to, edge] : edges) {
            std::set<std::string> seen;
            EXPECT_FALSE(reaches(to, from, seen)) << from << "/ includes " << to << "/ (" << edge.file
                                                  << "), which leads back to " << from << "/";
        }
}

}  // namespace
}  // namespace mower::test
