// Font packages in the browser: the CJK faces are served beside the page (fonts/...) rather
// than in its data package, and fetched into the page's file system when a text in their
// language first needs them, or at start for the device's language. packages.json in the data
// package (written by tools/web/subset_fonts.py) lists each package's files and sizes; a file
// of another size is refused, so a half-served or wrong file never reaches the rasterizer.
#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>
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

void OnSuccess(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    bool ok = f->status == 200 && std::uint64_t(f->numBytes) == t->file.bytes;
    if (!ok) {
        Log::Error("fonts: " + t->file.path + " came with status " + std::to_string(f->status) + " and " +
                   std::to_string(f->numBytes) + " bytes, not " + std::to_string(t->file.bytes));
    } else {
        const std::filesystem::path target = std::filesystem::path(Resources::PathOf(t->file.path));
        const std::filesystem::path partial = target.string() + ".part";
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(f->data, std::streamsize(f->numBytes));
            ok = bool(out);
        }
        // Whole or not at all: the font set may look for the file at any reload.
        if (ok) std::filesystem::rename(partial, target, ec);
        if (!ok || ec) {
            ok = false;
            Log::Error("fonts: could not store " + t->file.path);
        }
    }
    const std::string package = t->package;
    delete t;
    emscripten_fetch_close(f);
    FileDone(package, ok);
}

void OnError(emscripten_fetch_t* f) {
    auto* t = static_cast<Transfer*>(f->userData);
    Log::Error("fonts: fetching " + t->file.path + " failed (status " + std::to_string(f->status) + ")");
    const std::string package = t->package;
    delete t;
    emscripten_fetch_close(f);
    FileDone(package, false);
}

void Fetch(const std::string& name) {
    auto it = Packages().find(name);
    if (it == Packages().end() || it->second.files.empty()) {
        Log::Error("fonts: no font package \"" + name + "\" in fonts/packages.json");
        FontPackages::Finished(name, false);
        return;
    }
    Package& p = it->second;
    p.left = p.files.size();
    for (const PackageFile& file : p.files) {
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.onsuccess = OnSuccess;
        attr.onerror = OnError;
        attr.userData = new Transfer{name, file};
        emscripten_fetch(&attr, file.path.c_str());  // beside the page, same origin
    }
}

}  // namespace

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
