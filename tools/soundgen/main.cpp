// soundgen: synthesizes the game's music and sound effects into resources/sounds/ and checks
// what it wrote by decoding it again.
//   soundgen DIR           render, encode and write every clip and manifest.json, then check
//   soundgen --check DIR   only check the files DIR/manifest.json lists
// Exit status 0 when every file passes, 1 on a failed check, 2 on bad usage or a write error.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tools/soundgen/generator.h"

int main(int argc, char** argv) {
    using namespace mower::soundgen;
    bool checkOnly = false;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            checkOnly = true;
        } else if (dir.empty() && argv[i][0] != '-') {
            dir = argv[i];
        } else {
            dir.clear();
            break;
        }
    }
    if (dir.empty()) {
        std::fprintf(stderr, "usage: soundgen [--check] DIR   (DIR is normally resources/sounds)\n");
        return 2;
    }
    try {
        std::string error;
        if (!checkOnly && !Generate(dir, &error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 2;
        }
    } catch (const std::exception& e) {
        // A score that does not parse is a bug in our own music; say which.
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 2;
    }
    const Report report = Check(dir);
    for (const FileReport& f : report.files) {
        std::printf("%s\n", f.line.empty() ? f.file.c_str() : f.line.c_str());
        for (const std::string& p : f.problems) std::printf("    problem: %s\n", p.c_str());
    }
    for (const std::string& p : report.problems) std::printf("problem: %s\n", p.c_str());
    std::printf("%zu files, %.1f KB in all\n", report.files.size(), report.totalBytes / 1024.0);
    return report.Ok() ? 0 : 1;
}
