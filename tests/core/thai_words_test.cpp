// Thai line breaks between words (the dictionary's boundaries joined with the rules' own), on the
// game's own Thai texts, and the Thai consent window laid out at its real box sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_fixture.h"
#include "engine/core/text/font_set.h"
#include "engine/core/text/glyph_atlas.h"
#include "engine/core/text/line_break.h"
#include "engine/core/text/rich_tags.h"
#include "engine/core/text/text_layout.h"
#include "engine/core/text/thai_words.h"
#include "engine/core/text/utf8.h"
#include "localization/PrivacyLocalizator.h"
#include "platform/app.h"
#include "platform/ui.h"

namespace mower {
namespace {

// The text with a '|' wherever a line may end.
std::string Marked(const std::string& text) {
    const std::u32string cps = DecodeUtf8(text);
    std::vector<LineBreak> breaks;
    FindLineBreaks(cps, "th", breaks);
    std::u32string out;
    for (std::size_t j = 0; j < cps.size(); ++j) {
        if (j > 0 && (breaks[j] == LineBreak::Preferred || breaks[j] == LineBreak::Allowed)) out += U'|';
        out += cps[j];
    }
    return EncodeUtf8(out);
}

std::string Unmarked(std::string marked) {
    std::erase(marked, '|');
    return marked;
}

// The expected words are the dictionary's (libthai 0.1.29), taken from a reviewed run: each is
// a Thai word as a reader splits the sentence ("ฯลฯ" is ours: the dictionary cuts it). A build without the
// dictionary breaks only at spaces, which the same table checks once the marks inside words are taken out.
TEST(ThaiWords, TheGamesTextsBreakBetweenWords) {
    const char* cases[] = {
        // Loading...; I have read and accept the privacy policy; privacy policy; check the
        // connection; accept (one word, no break); allow ads suited to you.
        "กำลัง|โหลด...",
        "ฉัน|ได้|อ่าน|และ|ยอมรับ|นโยบาย|ความ|เป็น|ส่วนตัว|แล้ว",
        "นโยบาย|ความ|เป็น|ส่วนตัว",
        "ตรวจสอบ|การ|เชื่อม|ต่อ",
        "ยอมรับ",
        "อนุญาต|โฆษณา|ที่|ปรับ|ให้|เหมาะ|กับ|คุณ",
        // The first start needs the internet: the spaces' breaks stay, words part between them.
        "สำหรับ|การ|เปิด|แอป|ครั้ง|แรก |คุณ|ต้อง|ยอมรับ|ข้อ|กำหนด|การ|ใช้งาน|ฉบับ|ปัจจุบัน |ต้อง|เชื่อม|ต่อ|"
        "อินเทอร์เน็ต",
        // Punctuation ends a run of Thai: no break before the colon or the marks, one after
        // their spaces.
        "คำ|เตือน: |คุณ|จะ|ไม่|สามารถ|ใช้|แอป|ได้|หาก|ปฏิเสธ! |ดำเนิน|การ|ต่อ|หรือ|ไม่?",
        // Thai beside Latin words and digits: the runs' edges follow the rules (a break after a
        // space, none where Thai and Latin letters touch).
        "Level |5 |ระดับ|ที่ |10",
        "เปิด|แอปMowerArena",
        // Price 100 baht in Thai digits: the number stays with the words around it.
        "ราคา๑๐๐บาท",
        // "such as grass, trees and so on": "ฯลฯ" is a word of its own, whole, the abbreviation
        // sign of "กรุงเทพฯ" (Bangkok) stays with its word.
        "เช่น|หญ้า|ต้นไม้|ฯลฯ",
        "ฯลฯ",
        "กรุงเทพฯ|เป็น|เมือง",
    };
    const bool dictionary = ThaiWordsAvailable();
    for (const std::string expected : cases) {
        std::string want = expected;
        if (!dictionary) {
            // Without the dictionary only the rules' breaks (after spaces) remain.
            std::string plain;
            for (std::size_t i = 0; i < expected.size(); ++i)
                if (expected[i] != '|' || (i > 0 && expected[i - 1] == ' ')) plain += expected[i];
            want = plain;
        }
        EXPECT_EQ(Marked(Unmarked(expected)), want);
    }
}

// A dictionary boundary never splits a cluster: not before a vowel or tone mark that belongs to
// the consonant before, not after a vowel written before its consonant, and not before the
// repetition sign.
TEST(ThaiWords, BreaksKeepClustersWhole) {
    const char* texts[] = {
        "เด็กๆเล่นกันทุกวัน",  // children play every day (with the repetition sign)
        "ไม่มีอินเทอร์เน็ต",   // no internet
        "แข่งขันตัดหญ้าให้เร็วที่สุด",
        "สำหรับการเปิดแอปครั้งแรกคุณต้องยอมรับข้อกำหนดการใช้งานฉบับปัจจุบัน",
    };
    for (const std::string text : texts) {
        const std::u32string cps = DecodeUtf8(text);
        std::vector<LineBreak> breaks;
        FindLineBreaks(cps, "th", breaks);
        int inside = 0;
        for (std::size_t j = 1; j < cps.size(); ++j) {
            if (breaks[j] == LineBreak::None) continue;
            ++inside;
            EXPECT_FALSE(IsCombiningMark(cps[j])) << text << " at " << j;
            EXPECT_NE(cps[j], U'\u0E46') << text << " at " << j;
            EXPECT_NE(cps[j], U'\u0E30') << text << " at " << j;
            EXPECT_NE(cps[j], U'\u0E32') << text << " at " << j;
            EXPECT_NE(cps[j], U'\u0E33') << text << " at " << j;
            EXPECT_FALSE(cps[j - 1] >= 0x0E40 && cps[j - 1] <= 0x0E44) << text << " at " << j;
        }
        if (ThaiWordsAvailable()) EXPECT_GT(inside, 0) << text;
    }
}

// The consent window in Thai, as a first start shows it: every label's lines fit its box, none
// starts with a mark or ends on a leading vowel, and the long texts part between words. The
// policy line has no space at all: without the dictionary it would part inside a word.
class ThaiConsentWindow : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (!std::filesystem::exists("/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"))
            GTEST_SKIP() << "Noto Sans Thai is not installed";
        Resources::SetRoot(std::string(MOWER_SOURCE_DIR) + "/resources");
        Resources::ClearCache();
        auto device = std::make_unique<HeadlessDevice>();
        device->language = "Thai";
        Application::Install(std::move(device));
        PrivacyLocalizator::Reset();
    }
    void TearDown() override {
        PrivacyLocalizator::Reset();
        Application::Install(std::make_unique<HeadlessDevice>());
        EngineTest::TearDown();
    }
};

TEST_F(ThaiConsentWindow, LinesFitTheirBoxesAndPartBetweenWords) {
    LoadNow("Entry");
    GameObject* window = FindByPath("PrivacyUI/PrivacyPolicyApplyWindow");
    ASSERT_TRUE(window);
    GameObject* denied = window->Find("DeniedWindow");
    ASSERT_TRUE(denied);
    denied->SetActive(true);
    Frame();

    FontSet fonts;
    fonts.LoadConfigFile(std::string(MOWER_SOURCE_DIR) + "/resources/fonts.json");
    GlyphAtlas atlas(fonts, 1024, 1024);
    TextLayout layout(fonts, atlas);
    std::map<std::string, std::string> wrapped;
    int labels = 0;
    for (Text* text : window->GetComponentsInChildren<Text>(true)) {
        if (text->text.empty()) continue;
        ++labels;
        // As the renderer lays a label out at its rest size on the reference canvas.
        TextStyle style;
        style.role = text->bold ? FontRole::Bold : FontRole::Ui;
        style.fontSize = text->fontSize;
        style.wrap = text->wrap;
        style.lineSpacing = text->lineSpacing;
        style.language = "th";
        const std::string shown = StripRichTags(text->text);
        const Rect box = text->rectTransform()->rect();
        const std::u32string cps = DecodeUtf8(shown);
        const std::string name = text->gameObject()->name();
        EXPECT_LE(layout.Measure(shown, style, box.width).y, box.height + 1) << name << ": " << shown;
        const ShapedText& shaped = layout.Shape(shown, style, box.width);
        ASSERT_TRUE(shaped.ok) << shown;
        std::vector<std::string> lines;
        for (const ShapedLine& line : shaped.lines) {
            EXPECT_LE(line.width, box.width + 1) << name << ": " << shown;
            std::uint32_t lo = ~0u, hi = 0;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                lo = std::min(lo, shaped.glyphs[i].cluster);
                hi = std::max(hi, shaped.glyphs[i].cluster);
            }
            if (lo > hi) continue;
            std::size_t end = hi + 1;
            while (end < cps.size() && IsCombiningMark(cps[end])) ++end;
            EXPECT_FALSE(IsCombiningMark(cps[lo])) << name << ": a line starts with a mark";
            EXPECT_FALSE(cps[end - 1] >= 0x0E40 && cps[end - 1] <= 0x0E44)
                << name << ": a leading vowel ends a line";
            lines.push_back(EncodeUtf8(cps.substr(lo, end - lo)));
        }
        if (lines.size() > 1) {
            std::string joined;
            for (const std::string& l : lines) joined += (joined.empty() ? "" : "/") + l;
            wrapped[text->gameObject()->Path()] = joined;
        }
    }
    EXPECT_GE(labels, 9);
    if (!ThaiWordsAvailable()) return;
    // Lines as Noto Sans Thai measures them, from a reviewed run.
    const std::map<std::string, std::string> expected = {
        {"PrivacyUI/PrivacyPolicyApplyWindow/panel/Info",
         "สำหรับการเปิดแอปครั้งแรก คุณต้องยอมรับข้อ/กำหนดการใช้งานฉบับปัจจุบัน ต้องเชื่อมต่อ/อินเทอร์เน็ต"},
        {"PrivacyUI/PrivacyPolicyApplyWindow/panel/PolicyToggle/Label",
         "ฉันได้อ่านและยอมรับนโยบายความเป็น/ส่วนตัวแล้ว"},
        {"PrivacyUI/PrivacyPolicyApplyWindow/DeniedWindow/panel/Text",
         "คำเตือน: คุณจะไม่สามารถใช้แอปได้หาก/ปฏิเสธ! ดำเนินการต่อหรือไม่?"},
    };
    EXPECT_EQ(wrapped, expected);
}

}  // namespace
}  // namespace mower
