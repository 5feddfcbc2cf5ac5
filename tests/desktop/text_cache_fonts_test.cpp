// The renderer's text cache and font packages: a label in a language whose face is on its way
// draws without boxes, and once the package is in place the cache loads the fonts again at the
// next frame (never within a frame, where layouts already handed out stay valid) and the label
// draws every glyph.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/backends/gles/text_cache.h"
#include "engine/core/text/font_packages.h"
#include "platform/resources.h"

namespace mower {
namespace {

namespace fs = std::filesystem;

TEST(TextCacheFonts, AnArrivingPackageIsLoadedAtTheNextFrameAndDrawsTheWaitingGlyphs) {
    const std::string latin = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
    const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (!fs::exists(latin) || !fs::exists(cjk)) GTEST_SKIP() << "Noto fonts are not installed";
    const fs::path dir = fs::temp_directory_path() / ("mower-text-cache-fonts-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "fonts");
    std::ofstream(dir / "fonts.json") << R"({"ui": [{"path": ")" << latin << R"("},
        {"family": "Mower Late Face", "style": "Regular", "lang": ["ja"], "file": "fonts/late.otf", "fetch": "ja"}]})";
    const std::string oldRoot = Resources::Root();
    Resources::SetRoot(dir.string());
    FontPackages::Reset();
    int asked = 0;
    FontPackages::SetFetcher([&](const std::string&) { ++asked; });

    {
        TextCache cache;
        TextStyle style;
        style.fontSize = 24;
        style.language = "ja";
        const int owner = 0;
        const TextLayoutResult& waiting = cache.Layout(&owner, "プレイ", style, {200, 50});
        EXPECT_EQ(waiting.quads.size(), 0u);
        EXPECT_EQ(asked, 1);
        cache.EndFrame();
        EXPECT_EQ(cache.MissingGlyphs(), 0);

        fs::create_symlink(cjk, dir / "fonts" / "late.otf");
        FontPackages::Finished("ja", true);
        // Within the frame the old set stays: what was handed out is still valid.
        EXPECT_EQ(cache.Layout(&owner, "プレイ", style, {200, 50}).quads.size(), 0u);
        cache.EndFrame();
        const TextLayoutResult& arrived = cache.Layout(&owner, "プレイ", style, {200, 50});
        EXPECT_EQ(arrived.quads.size(), 3u);
        EXPECT_EQ(arrived.missingGlyphs, 0);
        // A text no face has shows its box and is counted for the frame.
        const int other = 0;
        cache.Layout(&other, "\U0001F600", style, {200, 50});
        cache.EndFrame();
        EXPECT_EQ(cache.MissingGlyphs(), 1);
        EXPECT_EQ(TextCache::MissingGlyphsLastFrame(), 1);
    }
    FontPackages::Reset();
    Resources::SetRoot(oldRoot);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mower
