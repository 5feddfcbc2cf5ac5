// Font packages in the browser: the CJK faces are served beside the page (fonts/...) rather
// than in its data package, and fetched into the page's file system when a text in their
// language first needs them, or at start for the device's language. packages.json in the data
// package (written by tools/web/subset_fonts.py) lists each package's files and sizes; a file
// of another size is refused, so a half-served or wrong file never reaches the rasterizer.
// The page starts the device language's files at load (web/shell.html); the rest is fetched
// here through the browser's fetch.
#include <emscripten.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backends/web/web_app.h"
#include "engine/core/text/font_packages.h"
#include "engine/core/text/font_set.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace mower {

namespace {

// Far above any subset we make (a CJK face of the game's texts is a few hundred KB).
constexpr std::uint64_t kMaxFontBytes = 16u * 1024u * 1024u;
// A stalled transfer gives up, so the waiting texts show their boxes rather than nothing.
constexpr unsigned kFetchTimeoutMs = 30000;

struct PackageFile {
    std::string path;  // under resources/, and the address beside the page
    std::uint64_t bytes = 0;
};

struct Package {
    std::vector<std::string> languages;
    std::vector<PackageFile> files;
    std::size_t left = 0;  // files not yet in place
    bool failed = false;
};

struct Transfer {
    std::string package;
    PackageFile file;
};

std::map<std::string, Package>& Packages() {
    static std::map<std::string, Package> packages;
    return packages;
}

// A relative path of plain names under fonts/, as the subsetter writes them.
bool SafeFontPath(const std::string& path) {
    if (path.rfind("fonts/", 0) != 0 || path.find("..") != std::string::npos ||
        path.find('\\') != std::string::npos)
        return false;
    for (char c : path)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

void FileDone(const std::string& name, bool ok) {
    auto it = Packages().find(name);
    if (it == Packages().end()) return;
    Package& p = it->second;
    if (p.failed) return;
    if (!ok) {
        p.failed = true;
        FontPackages::Finished(name, false);
        return;
    }
    if (--p.left == 0) FontPackages::Finished(name, true);
}

std::map<int, Transfer>& Transfers() {
    static std::map<int, Transfer> transfers;
    return transfers;
}

// clang-format off
// Takes the file the page started fetching at load (shell.html's Module.mowerFonts) or fetches
// it now, checks its size, writes it whole (a partial name, then renamed) and reports back.
EM_JS(void, mower_js_fetch_font, (const char* path, const char* target, double bytes, int timeoutMs, int handle), {
    var p = UTF8ToString(path), t = UTF8ToString(target);
    var started = Module.mowerFonts || Promise.resolve({});
    var download = started.then(function (early) {
        var got = early[p];
        if (got) delete early[p];
        return got || fetch(p).then(function (r) {
            if (!r.ok) throw new Error("status " + r.status);
            return r.arrayBuffer();
        });
    });
    var late = new Promise(function (_, no) {
        setTimeout(function () { no(new Error("no answer in " + timeoutMs / 1000 + " s")); }, timeoutMs);
    });
    Promise.race([download, late]).then(function (buffer) {
        if (buffer.byteLength !== bytes) throw new Error(buffer.byteLength + " bytes, not " + bytes);
        FS.writeFile(t + ".part", new Uint8Array(buffer));
        FS.rename(t + ".part", t);
        Module._mower_web_font_done(handle, 1, 0);
    }).catch(function (e) {
        Module._mower_web_font_done(handle, 0, stringToNewUTF8(String(e && e.message || e)));
    });
});
// clang-format on

void Fetch(const std::string& name) {
    auto it = Packages().find(name);
    if (it == Packages().end() || it->second.files.empty()) {
        Log::Error("fonts: no font package \"" + name + "\" in fonts/packages.json");
        FontPackages::Finished(name, false);
        return;
    }
    Package& p = it->second;
    p.left = p.files.size();
    static int next = 0;
    for (const PackageFile& file : p.files) {
        const int handle = ++next;
        Transfers()[handle] = Transfer{name, file};
        // Beside the page, same origin; written where the font list names the file.
        mower_js_fetch_font(file.path.c_str(), Resources::PathOf(file.path).c_str(), double(file.bytes),
                            int(kFetchTimeoutMs), handle);
    }
}

}  // namespace

// The page's answer for one file (why: a message the page allocated, or null).
extern "C" EMSCRIPTEN_KEEPALIVE void mower_web_font_done(int handle, int ok, char* why) {
    auto it = Transfers().find(handle);
    if (it == Transfers().end()) {
        std::free(why);
        return;
    }
    const Transfer t = it->second;
    Transfers().erase(it);
    if (!ok) Log::Error("fonts: fetching " + t.file.path + " failed: " + (why ? why : "?"));
    std::free(why);
    FileDone(t.package, ok != 0);
}

void InstallWebFontPackages() {
    const std::string manifest = Resources::PathOf("fonts/packages.json");
    std::ifstream in(manifest, std::ios::binary);
    if (!in) {
        Log::Info("fonts: no " + manifest + "; every face is in the data package");
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("packages") || !doc["packages"].is_object()) {
        Log::Error("fonts: " + manifest + " is not a package list; CJK texts will show boxes");
        return;
    }
    for (const auto& [name, entry] : doc["packages"].items()) {
        Package p;
        if (entry.is_object() && entry.contains("lang") && entry["lang"].is_array())
            for (const auto& l : entry["lang"])
                if (l.is_string()) p.languages.push_back(NormalizeLanguage(l.get<std::string>()));
        if (entry.is_object() && entry.contains("files") && entry["files"].is_array()) {
            for (const auto& f : entry["files"]) {
                if (!f.is_object() || !f.contains("path") || !f["path"].is_string() || !f.contains("bytes") ||
                    !f["bytes"].is_number_unsigned() || f["bytes"].get<std::uint64_t>() > kMaxFontBytes ||
                    !SafeFontPath(f["path"].get<std::string>())) {
                    Log::Error("fonts: a bad file entry in package \"" + name +
                               "\" (the package is left out)");
                    p.files.clear();
                    break;
                }
                p.files.push_back({f["path"].get<std::string>(), f["bytes"].get<std::uint64_t>()});
            }
        }
        Packages()[name] = std::move(p);
    }
    FontPackages::SetFetcher(Fetch);

    // The device's language is known now: its faces start on their way at once, beside the
    // game's own start, rather than at the first text that needs them.
    const std::string language = NormalizeLanguage(Application::systemLanguage());
    for (const auto& [name, p] : Packages()) {
        for (const std::string& l : p.languages)
            if (l == language) FontPackages::Request(name);
    }
}

}  // namespace mower
