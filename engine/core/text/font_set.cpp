// Font fallback chains on stb_truetype. This is the only file that calls stb_truetype, which is
// compiled here with static linkage so no other copy in the program can clash with ours.
// A font file is sanity-checked before stb_truetype parses it (size, collection index, table
// directory inside the file): that catches a truncated or empty file, not a malicious one.
#include "engine/core/text/font_set.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <hb.h>
#include <nlohmann/json.hpp>

#include "engine/core/text/font_locator.h"
#include "engine/core/text/font_packages.h"
#include "platform/log.h"

// Static linkage leaves the parts of stb_truetype we do not call unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace mower {

namespace {

// Our largest font, the CJK collection, is about 20 MB; anything far above that is not a font
// we ship.
constexpr std::uintmax_t kMaxFontFileBytes = 64u * 1024u * 1024u;

// Indexed by the value of FontRole. LoadConfig matches the list's keys against these names, and
// the position found is the chain the fonts go into.
const char* const kRoleNames[kFontRoleCount] = {"ui", "bold", "icons"};

// Font files store numbers with the high byte first: 00 01 00 00 reads as 65536. The bytes are
// widened before shifting because a first byte of 0x80 or more would not fit a signed int.
std::uint32_t ReadU32(const unsigned char* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t ReadU16(const unsigned char* p) {
    return std::uint16_t((p[0] << 8) | p[1]);
}

// The font directory at `offset` and every table it names lie inside the file.
bool TablesInside(const std::vector<unsigned char>& bytes, std::size_t offset) {
    const std::size_t size = bytes.size();
    // Each bound is checked before the bytes behind it are read: first the 12-byte header, then 16
    // bytes per table record. Ten tables at offset 0 need 172 bytes.
    if (offset + 12 > size) return false;
    const std::size_t numTables = ReadU16(bytes.data() + offset + 4);
    if (offset + 12 + numTables * 16 > size) return false;
    for (std::size_t i = 0; i < numTables; ++i) {
        const unsigned char* record = bytes.data() + offset + 12 + i * 16;
        // Table offsets count from the start of the file, not from this font's directory. The sum
        // is made in 64 bits, since in 32 bits 0xFFFFFFFF + 2 would wrap to 1 and pass.
        const std::uint64_t start = ReadU32(record + 8);
        const std::uint64_t length = ReadU32(record + 12);
        if (start + length > size) return false;
    }
    return true;
}

// Pads to at least four digits and prints longer values whole: U+0041, U+1F600.
std::string HexCodePoint(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}

}  // namespace

// One face of one file. It starts as NotLoaded, and the first use through Usable turns it into
// Ready or Failed for good. LoadConfig may set Waiting instead, which ends only when the list is
// loaded again and the set is rebuilt.
struct FontSet::Font {
    // Waiting: the file comes in a font package that is on its way (font_packages.h).
    enum class State { NotLoaded, Ready, Failed, Waiting };

    std::string path;
    int index = 0;
    std::vector<std::string> languages;  // empty: any text
    std::string package;                 // set while Waiting
    State state = State::NotLoaded;
    // The file's bytes, shared by the faces of one collection (the CJK file holds ten).
    std::shared_ptr<const std::vector<unsigned char>> file;
    // Points into the bytes of `file`, so the two must live equally long.
    stbtt_fontinfo info{};
    float emScale = 0;  // pixels per font unit at a 1 px em
    int ascent = 0, descent = 0, lineGap = 0;
    hb_font_t* shaping = nullptr;  // reads `file`, which never moves once loaded

    // Runs before the members are destroyed, so the HarfBuzz font goes while the bytes it reads
    // still exist.
    ~Font() {
        if (shaping) hb_font_destroy(shaping);
    }
};

// Constructor and destructor are defined here because fonts_ owns Font objects, whose full type is
// known only in this source file.
FontSet::FontSet() = default;
FontSet::~FontSet() = default;

bool FontSet::LoadConfigFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("fonts: cannot read the font list " + path + "; no fonts loaded");
        // An unreadable list also drops the fonts of the one before, the same result as a list
        // that does not parse.
        Clear();
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Relative font paths in the list are taken from the directory the list is in.
    return LoadConfig(text, std::filesystem::path(path).parent_path().string());
}

// Chains and caches hold positions in fonts_, so they must be emptied together with it. languages_
// may stay, because the cache keys that refer to it are gone.
void FontSet::Clear() {
    fonts_.clear();
    for (int r = 0; r < kFontRoleCount; ++r) {
        chains_[r].clear();
        cache_[r].clear();
    }
}

bool FontSet::LoadConfig(std::string_view jsonText, const std::string& baseDir) {
    Clear();

    // Parsing without exceptions: malformed text gives a discarded value, tested next. False is
    // returned only for a list that is not an object; a bad role or entry is logged and skipped,
    // and the rest still loads.
    const nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("fonts: the font list is not a JSON object; no fonts loaded");
        return false;
    }

    FontLocator locator;  // for this list only: fontconfig's configuration goes with it
    for (const auto& [key, value] : doc.items()) {
        if (!key.empty() && key[0] == '_') continue;  // notes for whoever edits the file
        int role = -1;
        for (int r = 0; r < kFontRoleCount; ++r) {
            if (key == kRoleNames[r]) role = r;
        }
        if (role < 0) {
            Log::Error("fonts: unknown role \"" + key + "\" in the font list (ignored)");
            continue;
        }
        if (!value.is_array()) {
            Log::Error("fonts: role \"" + key + "\" is not a list of fonts (ignored)");
            continue;
        }
        for (const nlohmann::json& entry : value) {
            std::string file;
            int index = 0;
            std::vector<std::string> languages;
            // Takes one language or an array of them. Without any the list stays empty, which
            // makes the face serve any text.
            if (entry.is_object() && entry.contains("lang")) {
                const nlohmann::json& lang = entry["lang"];
                if (lang.is_string()) languages.push_back(NormalizeLanguage(lang.get<std::string>()));
                if (lang.is_array()) {
                    for (const nlohmann::json& l : lang)
                        if (l.is_string()) languages.push_back(NormalizeLanguage(l.get<std::string>()));
                }
            }
            // An entry with a family is settled in this branch, in the order bundled file, awaited
            // package, installed font; a "path" beside it is not looked at.
            if (entry.is_object() && entry.contains("family") && entry["family"].is_string()) {
                // A bundled copy wins, so a build that ships its fonts draws the same everywhere.
                const std::string family = entry["family"].get<std::string>();
                const std::string style = entry.value("style", std::string("Regular"));
                if (entry.contains("file") && entry["file"].is_string()) {
                    std::filesystem::path bundled(entry["file"].get<std::string>());
                    if (bundled.is_relative()) bundled = std::filesystem::path(baseDir) / bundled;
                    // With an error code the check does not throw; a path that cannot be examined
                    // counts as missing.
                    std::error_code ec;
                    if (std::filesystem::is_regular_file(bundled, ec)) {
                        chains_[role].push_back(AddFont(bundled.string(), 0, languages));
                        continue;
                    }
                    // The file is fetched after start: the face waits for it in its place.
                    if (entry.contains("fetch") && entry["fetch"].is_string() &&
                        FontPackages::CanWaitFor(entry["fetch"].get<std::string>())) {
                        const int font = AddFont(bundled.string(), 0, languages);
                        // AddFont may return a face that another entry has already set to Waiting;
                        // it then keeps the package named first.
                        if (fonts_[std::size_t(font)]->state == Font::State::NotLoaded) {
                            fonts_[std::size_t(font)]->state = Font::State::Waiting;
                            fonts_[std::size_t(font)]->package = entry["fetch"].get<std::string>();
                        }
                        chains_[role].push_back(font);
                        continue;
                    }
                }
                // Also reached when the package has failed or no fetcher is installed, so an
                // installed font can still fill the place.
                const std::optional<LocatedFont> installed = locator.Find(family, style);
                if (!installed) {
                    Log::Info("fonts: no installed or bundled font \"" + family + " " + style +
                              "\" (skipped)");
                    continue;
                }
                chains_[role].push_back(AddFont(installed->path, installed->index, languages));
                continue;
            }
            if (entry.is_string()) {
                file = entry.get<std::string>();
            } else if (entry.is_object() && entry.contains("path") && entry["path"].is_string()) {
                file = entry["path"].get<std::string>();
                if (entry.contains("index")) {
                    // Compared as long long before narrowing: 4294967296 would become 0 as an int
                    // and pick the wrong face.
                    if (!entry["index"].is_number_integer() || entry["index"].get<long long>() < 0 ||
                        entry["index"].get<long long>() > 255) {
                        Log::Error("fonts: bad collection index for " + file + " (skipped)");
                        continue;
                    }
                    index = entry["index"].get<int>();
                }
            } else {
                Log::Error("fonts: an entry of role \"" + key +
                           "\" is neither a path, {path, index} nor {family, style} (skipped)");
                continue;
            }
            std::filesystem::path full(file);
            if (full.is_relative()) full = std::filesystem::path(baseDir) / full;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(full, ec)) {
                Log::Info("fonts: font file not found: " + full.string() + " (skipped)");
                continue;
            }
            // The order of pushing is the order in which Search tries the fonts. The file has only
            // been found to exist so far; it is opened on first use.
            chains_[role].push_back(AddFont(full.string(), index, languages));
        }
    }
    // Starts at 1 because role 0 is "ui" itself, the chain the others fall back to. A chain of
    // faces that are still waiting counts as filled.
    for (int r = 1; r < kFontRoleCount; ++r) {
        if (chains_[r].empty())
            Log::Info(std::string("fonts: no font for role \"") + kRoleNames[r] + "\"; using \"ui\"");
    }
    if (chains_[int(FontRole::Ui)].empty()) Log::Error("fonts: no font for role \"ui\"; text will not show");
    return true;
}

int FontSet::AddFont(const std::string& path, int index, std::vector<std::string> languages) {
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        // The same file and index share one Font across roles, loaded once. The languages of the
        // first entry stay; those passed with a repeat are dropped. Paths are compared as text, so
        // two spellings of one file make two fonts.
        if (fonts_[i]->path == path && fonts_[i]->index == index) return int(i);
    }
    auto font = std::make_unique<Font>();
    font->path = path;
    font->index = index;
    font->languages = std::move(languages);
    fonts_.push_back(std::move(font));
    // Fonts are only appended until Clear, so this position stays valid for chains and cached
    // glyphs.
    return int(fonts_.size()) - 1;
}

std::string FontSet::FontName(int font) const {
    if (font < 0 || font >= FontCount()) return "(none)";
    const Font& f = *fonts_[font];
    return f.index ? f.path + "#" + std::to_string(f.index) : f.path;
}

std::size_t FontSet::LoadedBytes() const {
    std::vector<const void*> seen;
    std::size_t total = 0;
    for (const auto& f : fonts_) {
        // Faces of one collection share their bytes, so each buffer is counted once, known by its
        // address. Faces not loaded yet have none and add nothing.
        if (!f->file || std::find(seen.begin(), seen.end(), f->file.get()) != seen.end()) continue;
        seen.push_back(f->file.get());
        total += f->file->size();
    }
    return total;
}

bool FontSet::Load(Font& font) const {
    const std::string name = font.index ? font.path + "#" + std::to_string(font.index) : font.path;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(font.path, ec);
    // 12 bytes is the length of the header that is read before anything else. A failed size query
    // sets ec and is caught here too.
    if (ec || size < 12 || size > kMaxFontFileBytes) {
        Log::Error("fonts: " + name + " is missing, empty or too large (skipped)");
        return false;
    }
    for (const auto& other : fonts_) {
        // Reuses the bytes another face of this file has already loaded. Failed faces let go of
        // theirs below, so what is found here has passed the checks once.
        if (other.get() != &font && other->path == font.path && other->file) font.file = other->file;
    }
    if (!font.file) {
        auto bytes = std::make_shared<std::vector<unsigned char>>(std::size_t(size));
        std::ifstream in(font.path, std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(size));
        // The byte count is compared as well, so a file that shrank after its size was taken is
        // not parsed with a zeroed tail.
        if (!in || in.gcount() != std::streamsize(size)) {
            Log::Error("fonts: could not read all of " + name + " (skipped)");
            return false;
        }
        font.file = std::move(bytes);
    }
    const std::vector<unsigned char>& bytes = *font.file;
    const unsigned char* data = bytes.data();
    // Gives 1 for a plain font, the stored count for a collection and 0 for other data. It looks
    // no further than the first 12 bytes, which the size check above ensures are there.
    const int count = stbtt_GetNumberOfFonts(data);
    // A collection lists one 4-byte offset per font after a 12-byte header.
    if (count <= 0 || font.index >= count || (count > 1 && 12 + 4 * std::size_t(count) > bytes.size())) {
        Log::Error("fonts: " + name + " is not a font file or has no font at that index (skipped)");
        font.file.reset();
        return false;
    }
    // Looks up the face in the collection's offset list, so it has to follow the check that the
    // list fits: ten fonts need 12 + 40 = 52 bytes.
    const int offset = stbtt_GetFontOffsetForIndex(data, font.index);
    // stb_truetype is not told the file's length and follows table offsets as they stand, so
    // TablesInside must come before stbtt_InitFont.
    if (offset < 0 || !TablesInside(bytes, std::size_t(offset)) ||
        !stbtt_InitFont(&font.info, data, offset)) {
        Log::Error("fonts: " + name + " is damaged (skipped)");
        font.file.reset();
        return false;
    }
    // The inverse of the font's units per em: with 1000 units it is 0.001, and multiplying by a
    // pixel size gives the scale for that size.
    font.emScale = stbtt_ScaleForMappingEmToPixels(&font.info, 1.0f);
    stbtt_GetFontVMetrics(&font.info, &font.ascent, &font.descent, &font.lineGap);

    // The blob refers to the bytes without copying or owning them; `file` keeps them alive for as
    // long as the shaping font.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data), unsigned(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, unsigned(font.index));
    // The face holds its own reference to the blob, and the font later one to the face. Dropping
    // ours leaves font.shaping as the owner of all three.
    hb_blob_destroy(blob);
    const unsigned upem = hb_face_get_upem(face);
    font.shaping = hb_font_create(face);
    hb_face_destroy(face);
    // Font units in, font units out: the layout scales to pixels itself, so one HarfBuzz font
    // serves every size. The units agree with stb_truetype's (both read the font's own em).
    hb_font_set_scale(font.shaping, int(upem), int(upem));
    return true;
}

const FontSet::Font* FontSet::Usable(int font) const {
    if (font < 0 || font >= FontCount()) return nullptr;
    Font& f = *fonts_[font];
    // Files are opened here on first use, even from const methods. A failure is remembered, so a
    // bad file is read and logged once. Waiting faces give nullptr without touching the disk.
    if (f.state == Font::State::NotLoaded) f.state = Load(f) ? Font::State::Ready : Font::State::Failed;
    return f.state == Font::State::Ready ? &f : nullptr;
}

FontGlyph FontSet::Search(const std::vector<int>& chain, char32_t cp, const std::string& language) const {
    // First the fonts for any text and those made for this language, in chain order; then the
    // other languages' faces, so a Han character in an English text still shows.
    for (int pass = 0; pass < 2; ++pass) {
        for (int font : chain) {
            const Font& entry = *fonts_[font];
            const bool mine =
                entry.languages.empty() ||
                std::find(entry.languages.begin(), entry.languages.end(), language) != entry.languages.end();
            // Each face is looked at in exactly one pass. With a chain of any-text, zh-Hans and ja
            // faces and the language "ja", the order is any-text, ja, then zh-Hans.
            if (mine != (pass == 0)) continue;
            if (entry.state == Font::State::Waiting) {
                // This text's own face is on its way: draw nothing rather than a box until it
                // is here (the set is loaded again then). Other languages' faces are not fetched
                // for a stray character.
                if (pass == 0) {
                    FontPackages::Request(entry.package);
                    // A valid font with glyph 0 stops the search here and in FindGlyph;
                    // Waiting(font) tells this blank from a missing-glyph box.
                    return {font, 0};
                }
                continue;
            }
            const Font* f = Usable(font);
            if (!f) continue;
            // Glyph 0 means the font lacks the character, so the search goes on to the next face.
            const int glyph = stbtt_FindGlyphIndex(&f->info, int(cp));
            if (glyph > 0) return {font, std::uint32_t(glyph)};
        }
    }
    return {};
}

bool FontSet::Waiting(int font) const {
    return font >= 0 && font < FontCount() && fonts_[std::size_t(font)]->state == Font::State::Waiting;
}

bool FontSet::HasGlyph(int font, char32_t cp) const {
    const Font* f = Usable(font);
    return f && stbtt_FindGlyphIndex(&f->info, int(cp)) > 0;
}

// The returned font still belongs to this set: callers must not destroy it, and it dies at the
// next Clear. Its results are in font units, to be multiplied by UnitScale.
hb_font_t* FontSet::ShapingFont(int font) const {
    const Font* f = Usable(font);
    return f ? f->shaping : nullptr;
}

float FontSet::UnitScale(int font, float pixelSize) const {
    const Font* f = Usable(font);
    // With 1000 units per em at 20 pixels the scale is 0.02, so an advance of 600 units is 12
    // pixels. An unusable font gives 0.
    return f ? f->emScale * pixelSize : 0.0f;
}

FontGlyph FontSet::FindGlyph(FontRole role, char32_t cp, std::string_view language) const {
    // An empty language uses slot 0 without adding an entry, which relies on languages_ having its
    // entry for no language there.
    std::size_t lang = 0;
    if (!language.empty()) {
        const auto known = std::find(languages_.begin(), languages_.end(), language);
        // Taken before the language is added: for a new one the distance to the end is the
        // position it is about to get, and adding may invalidate the iterators.
        lang = std::size_t(known - languages_.begin());
        if (known == languages_.end()) languages_.emplace_back(language);
    }
    // Language position in the high half, code point in the low half: position 2 with U+4E00 gives
    // 0x200004E00. Roles need no bits, as each has its own cache.
    const std::uint64_t key = (std::uint64_t(lang) << 32) | std::uint64_t(cp);
    auto& cache = cache_[int(role)];
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    // The reference is taken only after a possible addition, which could have moved the strings.
    const std::string& langName = languages_[lang];
    FontGlyph found = Search(chains_[int(role)], cp, langName);
    if (found.font < 0 && role != FontRole::Ui) found = Search(chains_[int(FontRole::Ui)], cp, langName);
    if (found.font < 0) {
        // Draw the primary font's missing-glyph box rather than nothing, so a gap is visible.
        found = {PrimaryFont(role), 0};
        // Reached once per role, language and character, because the box is cached as well;
        // repeated text does not repeat the log line.
        if (found.font >= 0) Log::Info("fonts: no font has " + HexCodePoint(cp) + "; drawing a box");
    }
    // Blanks of waiting faces are cached too, so they stay blank until Clear empties the cache for
    // a reloaded list.
    cache.emplace(key, found);
    return found;
}

// Takes the first face in the chain that actually loads, passing over failed and waiting ones.
// Other roles then try "ui", which ends the recursion by returning -1.
int FontSet::PrimaryFont(FontRole role) const {
    for (int font : chains_[int(role)]) {
        if (Usable(font)) return font;
    }
    if (role != FontRole::Ui) return PrimaryFont(FontRole::Ui);
    return -1;
}

FontVerticalMetrics FontSet::VerticalMetrics(int font, float pixelSize) const {
    const Font* f = Usable(font);
    if (!f) return {};
    const float s = f->emScale * pixelSize;
    // Descent keeps the font's sign, normally negative: 800 and -200 units of a 1000-unit em
    // become 16 and -4 at 20 pixels.
    return {f->ascent * s, f->descent * s, f->lineGap * s};
}

GlyphBox FontSet::BitmapBox(int font, std::uint32_t glyph, float pixelSize) const {
    const Font* f = Usable(font);
    if (!f || glyph >= std::uint32_t(f->info.numGlyphs) || pixelSize <= 0) return {};
    // Glyphs without an outline, such as a space, give an empty box and need no bitmap.
    if (stbtt_IsGlyphEmpty(&f->info, int(glyph))) return {};
    const float s = f->emScale * pixelSize;
    GlyphBox box;
    // The box is in whole pixels relative to the glyph origin with y growing downwards, so the
    // part above the baseline has negative y.
    stbtt_GetGlyphBitmapBox(&f->info, int(glyph), s, s, &box.x0, &box.y0, &box.x1, &box.y1);
    if (box.x1 < box.x0 || box.y1 < box.y0) return {};
    return box;
}

bool FontSet::Rasterize(int font, std::uint32_t glyph, float pixelSize, std::uint8_t* dst, int width,
                        int height, int stride) const {
    // The buffer must hold `height` rows placed `stride` bytes apart, one coverage byte per pixel.
    // A stride below the width would make rows overlap and is refused; when false is returned
    // nothing has been written.
    const Font* f = Usable(font);
    if (!f || !dst || glyph >= std::uint32_t(f->info.numGlyphs) || width <= 0 || height <= 0 ||
        stride < width)
        return false;
    const float s = f->emScale * pixelSize;
    // The top left of the glyph's BitmapBox lands on the first byte of dst, and what exceeds width
    // or height is cut off. Use the box of the same pixel size to fit the whole glyph.
    stbtt_MakeGlyphBitmap(&f->info, dst, width, height, stride, s, s, int(glyph));
    return true;
}

std::string NormalizeLanguage(std::string_view language) {
    std::string code;
    // Folds case and separators before the lookup, so "zh_TW" becomes "zh-tw" and then "zh-Hant".
    // The cast is needed because tolower is undefined for negative char values.
    for (char c : language) code += c == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    static const std::pair<std::string_view, std::string_view> kAliases[] = {
        {"japanese", "ja"},
        {"japan", "ja"},
        {"chineesesimplified", "zh-Hans"},
        {"ivrit", "he"},
        {"ja-jp", "ja"},
        {"korean", "ko"},
        {"ko-kr", "ko"},
        {"cn", "zh-Hant"},
        {"zh-hant", "zh-Hant"},
        {"zh-tw", "zh-Hant"},
        {"zh-hk", "zh-Hant"},
        {"zh-mo", "zh-Hant"},
        {"chinesetraditional", "zh-Hant"},
        {"zh", "zh-Hans"},
        {"zh-hans", "zh-Hans"},
        {"zh-cn", "zh-Hans"},
        {"zh-sg", "zh-Hans"},
        {"chinese", "zh-Hans"},
        {"chinesesimplified", "zh-Hans"},
        {"arabic", "ar"},
        {"persian", "fa"},
        {"hebrew", "he"},
        {"iw", "he"},
        {"hindi", "hi"},
        {"thai", "th"},
    };
    // Whole codes are compared after folding, so aliases must be written in lower case with
    // hyphens. An unlisted code comes back folded: "pt_BR" gives "pt-br". Search compares
    // languages exactly, so one passed to FindGlyph must already have this form.
    for (const auto& [alias, tag] : kAliases)
        if (code == alias) return std::string(tag);
    return code;
}

}  // namespace mower
