// A headless engine for tests: a fresh world, a temporary resources folder with the scenes and
// templates a test writes, and helpers to step frames.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/world.h"
#include "platform/engine.h"

namespace mower::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        Log::TakeCaptured();
        dir_ = std::filesystem::temp_directory_path() /
               ("mower-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_ / "scenes");
        Resources::SetRoot(dir_.string());
    }
    void TearDown() override {
        World::Get().Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void WriteResource(const std::string& name, const std::string& text) {
        auto path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        Resources::ClearCache();
    }
    void WriteScene(const std::string& name, const std::string& json) {
        WriteResource("scenes/" + name + ".json", json);
    }
    // Loads a scene at once and runs its first frame, as the scenario runner does.
    void LoadNow(const std::string& name) {
        SceneManager::LoadScene(name);
        World::Get().ApplyLoadNow();
        Frame();
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().Frame(1.0f / 60.0f);
    }
    static bool LogHas(const std::vector<LogLine>& lines, const std::string& needle) {
        for (auto& l : lines)
            if (l.text.find(needle) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path dir_;
    static inline int counter_ = 0;
};

}  // namespace mower::test
