// Writing and checking the sounds folder (see generator.h).
#include "tools/soundgen/generator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "tools/soundgen/catalogue.h"
#include "tools/soundgen/check.h"
#include "tools/soundgen/ogg.h"

namespace mower::soundgen {

namespace fs = std::filesystem;

namespace {

// Manifest and Check both walk this list, so a new role has to be added here before its sounds are
// listed or checked. Generate writes the clips whatever their role.
constexpr const char* kRoles[] = {"music", "effects", "eat", "car", "preview"};

// 32-bit FNV-1a: each byte is xored in and the product wraps modulo 2^32, as unsigned arithmetic
// defines. Reading unsigned char keeps bytes above 127 from sign-extending. Generate hashes the
// file name with it, so EncodeOgg gets the same number on each run.
std::uint32_t Fnv1a(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

nlohmann::ordered_json Manifest() {
    nlohmann::ordered_json root;
    root["rate"] = kRate;
    root["channels"] = 1;
    for (const char* role : kRoles) {
        // A role without sounds still gets an empty array, which Check accepts. ordered_json keeps
        // its members in a vector, so adding a key to root may move this array; the reference is
        // used only until the next role is added.
        auto& list = root[role] = nlohmann::ordered_json::array();
        for (const Sound& s : Catalogue()) {
            if (s.role != role) continue;
            nlohmann::ordered_json entry;
            entry["index"] = s.index;
            entry["file"] = "sounds/" + s.file;
            entry["loop"] = s.loop;
            entry["what"] = s.what;
            list.push_back(entry);
        }
    }
    return root;
}

}  // namespace

bool Report::Ok() const {
    if (!problems.empty()) return false;
    for (const FileReport& f : files) {
        if (!f.problems.empty()) return false;
    }
    return true;
}

bool Generate(const std::string& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    const auto& sounds = Catalogue();
    std::vector<std::future<std::vector<std::uint8_t>>> jobs;
    std::vector<std::string> errors(sounds.size());
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        // i is captured by value because the loop moves on while the job runs. launch::async rules
        // out deferred jobs, which would render one by one inside get().
        jobs.push_back(std::async(std::launch::async, [&sounds, &errors, i] {
            const Sound& s = sounds[i];
            const Clip clip = s.render();
            return EncodeOgg(clip, s.quality, Fnv1a(s.file), s.what, &errors[i]);
        }));
    }
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        // get() waits for this job and rethrows what it threw. Results are taken in catalogue
        // order, so the failure reported is the first in that order, not in time.
        const auto bytes = jobs[i].get();
        if (bytes.empty()) {
            if (error) *error = sounds[i].file + ": " + errors[i];
            return false;
        }
        if (!WriteFile((fs::path(dir) / sounds[i].file).string(), bytes)) {
            if (error) *error = "cannot write " + (fs::path(dir) / sounds[i].file).string();
            return false;
        }
    }
    // Written last, so a clip that fails leaves the previous manifest.json as it was, though
    // earlier clips may already be replaced.
    std::ofstream manifest(fs::path(dir) / "manifest.json", std::ios::trunc);
    manifest << Manifest().dump(2) << "\n";
    // A failed open sets the same flag, so this test covers it too.
    if (!manifest) {
        if (error) *error = "cannot write manifest.json in " + dir;
        return false;
    }
    return true;
}

Report Check(const std::string& dir) {
    Report report;
    std::ifstream in(fs::path(dir) / "manifest.json");
    // With exceptions off, bad JSON gives a discarded value instead of a throw, and an unopened
    // file gives null; the next test catches both.
    const auto manifest = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (manifest.is_discarded() || !manifest.is_object()) {
        report.problems.push_back("manifest.json missing or not JSON");
        return report;
    }
    for (const char* role : kRoles) {
        if (!manifest.contains(role) || !manifest[role].is_array()) {
            report.problems.push_back(std::string("manifest has no list '") + role + "'");
            continue;
        }
        int expected = 0;
        for (const auto& entry : manifest[role]) {
            FileReport f;
            f.file = entry.value("file", std::string());
            // expected advances on a mismatch too: indices 0, 2, 2 flag only the second entry,
            // while 0, 2, 3 flag the last two. A missing index reads as -1 and fails.
            if (entry.value("index", -1) != expected++) {
                f.problems.push_back(std::string("index out of order in '") + role + "'");
            }
            const bool loop = entry.value("loop", false);
            // Manifest names are relative to resources/; the files sit in this folder.
            const fs::path path = fs::path(dir) / fs::path(f.file).filename();
            std::vector<std::uint8_t> bytes;
            std::string error;
            const auto clip = ReadFile(path.string(), bytes) ? DecodeOgg(bytes, &error) : std::nullopt;
            if (!clip) {
                f.problems.push_back("cannot read or decode " + path.string() + " " + error);
                report.files.push_back(f);
                continue;
            }
            f.bytes = bytes.size();
            // Only files that decoded reach this sum.
            report.totalBytes += f.bytes;
            const Levels l = Measure(*clip);
            f.seconds = l.seconds;
            f.problems = Problems(l, loop);
            char line[256];
            std::snprintf(
                line, sizeof line,
                "%-26s %-7s %2d  %6.2f s  %6.1f KB  peak %5.1f dBFS  RMS %5.1f dBFS  centroid %5.0f Hz  "
                "<150 Hz %4.1f%%  200 Hz-5 kHz %4.1f%%  ends %.4f/%.4f  seam %.4f (steps %.4f)",
                f.file.c_str(), role, entry.value("index", -1), l.seconds, f.bytes / 1024.0, GainToDb(l.peak),
                GainToDb(l.rms), l.centroidHz, 100.0 * l.shareUnder150, 100.0 * l.shareSpeaker, l.first,
                l.last, l.seamStep, l.typicalStep);
            f.line = line;
            report.files.push_back(f);
        }
    }
    // Reaching the budget already fails: the total may be at most 3145727 bytes.
    if (report.totalBytes >= kBudgetBytes) {
        report.problems.push_back("all files together take " + std::to_string(report.totalBytes) +
                                  " bytes, over the budget of " + std::to_string(kBudgetBytes));
    }
    return report;
}

}  // namespace mower::soundgen
