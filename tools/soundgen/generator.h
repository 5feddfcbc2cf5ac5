// Writing the game's sounds folder and checking it: every catalogue clip rendered, encoded and
// written, a manifest that maps the game's sound arrays to files, and a read-back that decodes
// each file and measures it.
// Limits: writes into an existing folder, replacing files of the same names; other files
// there are left alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mower::soundgen {

// Under this, all files together, so the sounds stay a small part of the download.
inline constexpr std::uintmax_t kBudgetBytes = 3u * 1024u * 1024u;

struct FileReport {
    std::string file;  // as named in the manifest, "sounds/..."
    std::string line;  // one readable line of figures
    std::uintmax_t bytes = 0;
    double seconds = 0.0;
    std::vector<std::string> problems;
};

struct Report {
    std::vector<FileReport> files;
    std::vector<std::string> problems;  // folder-wide: manifest, budget, missing files
    std::uintmax_t totalBytes = 0;
    bool Ok() const;
};

// Renders and writes everything plus manifest.json. Renders run in parallel; output bytes do
// not depend on it. Returns false with `error` set when a file cannot be written.
bool Generate(const std::string& dir, std::string* error);
// Reads manifest.json from `dir` and decodes and measures each file it lists.
Report Check(const std::string& dir);

}  // namespace mower::soundgen
