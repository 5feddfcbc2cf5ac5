// The shipped build configuration: the Android variant starts from the common record, and every
// identifier of an outside service comes from the build settings, never from the data.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/engine_fixture.h"
#include "progression/ProjectConfig.h"
#include "services/BuildSettings.h"

namespace mower {
namespace {

// Checks how configuration records are put together from JSON files, their base records and the
// build settings. The fixture copies the shipped records into the test's own folder, where a test
// can add a broken one beside them. BuildSettings is shared by the whole process, so it is emptied
// before and after each test. Settings must be filled before Load, and the captured log is emptied
// just before it, so that the lines checked come from that load.
class ProjectConfigTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (const char* f : {"ProjectConfig.json", "AndroidProjectConfig.json", "IOSProjectConfig.json"}) {
            std::string rel = std::string("MowerArena/ScriptableObjects/") + f;
            std::filesystem::create_directories((dir_ / rel).parent_path());
            std::filesystem::copy_file(std::string(MOWER_SOURCE_DIR) + "/resources/" + rel, dir_ / rel);
        }
        BuildSettings::Clear();
    }
    void TearDown() override {
        BuildSettings::Clear();
        EngineTest::TearDown();
    }
};

TEST_F(ProjectConfigTest, IdentifiersComeFromTheBuildSettings) {
    BuildSettings::Set("networkA.rewardedId", "rewarded-from-settings");
    BuildSettings::Set("networkB.gameId", "game-from-settings");
    BuildSettings::Set("crossPromotion.id", "promo-from-settings");
    Log::TakeCaptured();
    auto android = AndroidProjectConfig::Load();
    EXPECT_EQ(android->General.Rewarded, "rewarded-from-settings");
    EXPECT_EQ(android->General.NetworkBGameId, "game-from-settings");
    EXPECT_EQ(android->Android.ZentrixId, "promo-from-settings");
    EXPECT_EQ(android->General.RewardedTag, "rewardedVideo") << "placement names are plain data";
    EXPECT_EQ(android->General.ProdutName, "Mower Arena") << "the common record comes from the base";
    EXPECT_TRUE(android->ApplyKeyOnStart);
    // This key was left unset on purpose: the field stays empty and the log names the key.
    EXPECT_EQ(android->General.NetworkAAppId, "");
    EXPECT_TRUE(LogHas(Log::TakeCaptured(), "\"networkA.appId\" is not set"));

    auto ios = IOSProjectConfig::Load();
    EXPECT_EQ(ios->General.Rewarded, "rewarded-from-settings");
}

TEST_F(ProjectConfigTest, ALoopOfBasesOrAMissingFileFallsBackToDefaults) {
    // The record names itself as its base. Its own version still applies, while the text "yes" is
    // not taken for a boolean and leaves the flag false.
    WriteResource("Loop.json", R"({"base": "Loop", "General": {"Version": "9"}, "ApplyInfoOnStart": "yes"})");
    Log::TakeCaptured();
    auto loop = ProjectConfig::Load("Loop");
    EXPECT_EQ(loop->General.Version, "9");
    EXPECT_FALSE(loop->ApplyInfoOnStart);
    auto lines = Log::TakeCaptured();
    EXPECT_TRUE(LogHas(lines, "base chain too long"));
    EXPECT_TRUE(LogHas(lines, "ApplyInfoOnStart is not true or false"));
    // With no file at all the defaults remain, and for Android that includes ApplyKeyOnStart being
    // true.
    auto missing = AndroidProjectConfig::Load("Nothing/Here");
    EXPECT_EQ(missing->General.Rewarded, "");
    EXPECT_TRUE(missing->ApplyKeyOnStart);
}

}  // namespace
}  // namespace mower
