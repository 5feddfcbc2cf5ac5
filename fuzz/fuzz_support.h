// Shared set-up for the fuzz harnesses: headless services, quiet logs, a scratch folder.
// Each harness is one libFuzzer target (LLVMFuzzerTestOneInput) built by the `fuzz` preset.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/options.h"
#include "app/setup.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace mower::fuzz {

// A fresh folder in memory (/dev/shm where there is one: harnesses write a file per input, and a
// disk's truncate costs more than the input), one per fuzzing process.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "mower-fuzz-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        return std::string(made ? made : "/tmp");
    }();
    return dir;
}

inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// The headless program's services, with the game's own resources folder.
inline void SetUpHeadlessServices() {
    Log::SetEcho(false);
    Options options;
    SetUpHeadless(options);
    Resources::SetRoot(MOWER_SOURCE_DIR "/resources");
}

// A resources folder that is the game's own except for the entries the harness writes itself
// (made as empty folders); every other entry is a link to the real one.
inline std::string OverlayResources(std::initializer_list<const char*> own) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(ScratchDir()) / "resources";
    std::error_code ec;
    fs::create_directories(root, ec);
    for (const auto& entry : fs::directory_iterator(MOWER_SOURCE_DIR "/resources", ec)) {
        const std::string name = entry.path().filename().string();
        bool mine = false;
        for (const char* o : own) mine = mine || name == o;
        if (mine) {
            fs::create_directories(root / name, ec);
        } else {
            fs::create_symlink(entry.path(), root / name, ec);
        }
    }
    return root.string();
}

}  // namespace mower::fuzz
