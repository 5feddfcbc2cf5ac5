// Tests of the sound generator: the score notation, loop seams, the Vorbis round trip, the
// countdown timing, and that every shipped clip renders clean, the same each run, and lands
// in a folder the game can read.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "tools/soundgen/catalogue.h"
#include "tools/soundgen/check.h"
#include "tools/soundgen/generator.h"
#include "tools/soundgen/ogg.h"
#include "tools/soundgen/score.h"

namespace mower::soundgen {
namespace {

TEST(SoundgenScore, PitchNames) {
    // The octave number steps at C, so C4 is 60 and G0 is 19. An accidental shifts the note after
    // its octave is fixed and may cross that boundary: Cb4 is 59, one below C4, and B#3 is 60, the
    // same key as C4.
    const std::map<std::string, int> cases = {{"C4", 60},  {"A4", 69},  {"F#5", 78}, {"Bb3", 58},
                                              {"Cb4", 59}, {"B#3", 60}, {"G0", 19}};
    for (const auto& [name, midi] : cases) EXPECT_EQ(ParsePitch(name), midi) << name;
    // Refused in turn: an unknown letter, a missing octave, a stray character where the octave
    // belongs, a lower-case letter and an empty name.
    for (const char* bad : {"H2", "C", "C#x", "c4", ""})
        EXPECT_THROW(ParsePitch(bad), std::invalid_argument) << bad;
}

TEST(SoundgenScore, MelodyStepsAndBars) {
    const Score score(44100, 120.0, 2);
    // A rest yields no note but still takes its steps. The first bar is 4 + 4 + 8 = 16 steps, so
    // E5 is the second note and starts at step 8, and G5 opens the next bar at step 16.
    const auto notes = score.Melody("C5:4 r:4 E5:8 | G5:16");
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].midi, 76);
    EXPECT_DOUBLE_EQ(notes[1].time, score.StepTime(8));
    EXPECT_DOUBLE_EQ(notes[1].length, score.StepTime(8));
    EXPECT_DOUBLE_EQ(notes[2].time, score.StepTime(16));
    // A miscounted bar and a melody longer than the song are both refused.
    EXPECT_THROW(score.Melody("C5:4 E5:3"), std::invalid_argument);
    EXPECT_THROW(score.Melody("C5:16 D5:16 E5:16"), std::invalid_argument);
    // The loop is a whole number of steps, whatever the tempo.
    EXPECT_EQ(score.Length(), score.StepSamples() * 32u);
}

TEST(SoundgenScore, ChordsAndGrids) {
    // The root counts semitones above C, so A is 9 and tone 0 over base 48 is 57. The minor third
    // makes tone 1 equal 60.
    const Chord am = ParseChord("Am");
    EXPECT_EQ(am.root, 9);
    EXPECT_EQ(am.Tone(0, 48), 57);
    EXPECT_EQ(am.Tone(1, 48), 60);
    EXPECT_EQ(am.Tone(3, 48), 69);  // past the triad: root an octave up
    EXPECT_EQ(ParseChord("G7").intervals, (std::vector<int>{0, 4, 7, 10}));
    EXPECT_THROW(ParseChord("Qm"), std::invalid_argument);

    const Score score(44100, 120.0, 2);
    // The space and bar marks take no steps. Hits fall at 0, 4 and 8 of each 12-step pass, and the
    // third pass is cut at step 32, which leaves 0, 4, 8, 12, 16, 20, 24 and 28: eight hits.
    const auto hits = score.Hits("x... o... | X...");  // 12 steps, repeated over 32
    ASSERT_EQ(hits.size(), 8u);
    EXPECT_DOUBLE_EQ(hits[3].time, score.StepTime(12));
    EXPECT_DOUBLE_EQ(hits[1].velocity, 0.5);
    EXPECT_DOUBLE_EQ(hits[2].velocity, 1.0);
}

TEST(SoundgenLoop, TailsAndFilterStateCrossTheSeam) {
    // Positions wrap around the 1000-sample loop in both directions: 1005 lands on sample 5 and -1
    // on sample 999.
    Mix mix(1000, 1000, true);
    mix.Add(1005, 1.0);
    mix.Add(-1, 2.0);
    Clip clip = mix.Take();
    EXPECT_EQ(clip.samples[5], 1.0f);
    EXPECT_EQ(clip.samples[999], 2.0f);

    // A low-pass on a steady loop must already be settled at the first sample.
    clip.samples.assign(1000, 1.0f);
    double state = 0.0;
    // The filter keeps its state outside the lambda. A single pass from zero would give 0.01 at
    // the first sample, so the check holds only if the loop has already run through the filter
    // before the kept pass. After 1000 samples the remaining error is 0.99^1000, about 0.00004.
    Apply(clip, [&](double x) { return state += 0.01 * (x - state); });
    EXPECT_NEAR(clip.samples.front(), 1.0f, 1e-3);
    EXPECT_NEAR(clip.samples.back(), 1.0f, 1e-3);
}

TEST(SoundgenOgg, RoundTripKeepsRateLengthAndSignal) {
    for (const int rate : {22050, 44100}) {
        // One sample is the shortest clip, and the two odd lengths do not fill a whole number of
        // Vorbis blocks, so the end of the stream has to be trimmed to the exact sample.
        for (const std::size_t length : {std::size_t(1), std::size_t(22051), std::size_t(70001)}) {
            Clip in;
            in.rate = rate;
            for (std::size_t i = 0; i < length; ++i) {
                in.samples.push_back(float(0.5 * std::sin(kTwoPi * 440.0 * double(i) / rate)));
            }
            std::string error;
            const auto bytes = EncodeOgg(in, 0.4f, 7, "test", &error);
            ASSERT_FALSE(bytes.empty()) << error;
            const auto out = DecodeOgg(bytes, &error);
            ASSERT_TRUE(out) << error;
            EXPECT_EQ(out->rate, rate);
            // This must stop the test on a mismatch, because the error sum below indexes both
            // clips up to the same length.
            ASSERT_EQ(out->samples.size(), length) << "rate " << rate;
            if (length < 1000) continue;
            double err = 0.0;
            for (std::size_t i = 0; i < length; ++i) err += std::pow(out->samples[i] - in.samples[i], 2);
            // The sine's RMS is 0.5 / sqrt(2), about -9 dB, so an error under -35 dB lies at least
            // 26 dB below the signal.
            EXPECT_LT(GainToDb(std::sqrt(err / double(length))), -35.0)
                << "rate " << rate << " length " << length;
        }
    }
}

TEST(SoundgenCatalogue, CoversEveryIndexTheGamePlays) {
    // fonTrack 0-3, soundTrack 0-2, eatSound 0-4, carSound 0-1, and the shop preview engine.
    const std::map<std::string, int> counts = {
        {"music", 4}, {"effects", 3}, {"eat", 5}, {"car", 2}, {"preview", 1}};
    std::map<std::string, int> next;
    std::set<std::string> files;
    for (const Sound& s : Catalogue()) {
        ASSERT_TRUE(counts.count(s.role)) << s.role;
        // A role's counter starts at zero when first looked up, so entries of one role must stand
        // in the catalogue in index order, without gaps or repeats.
        EXPECT_EQ(s.index, next[s.role]++) << s.file;
        EXPECT_TRUE(files.insert(s.file).second) << "duplicate " << s.file;
        EXPECT_FALSE(s.what.empty());
        EXPECT_NE(s.render, nullptr);
    }
    // Comparing the whole maps also catches a role with too few clips or with none, which the loop
    // alone would pass.
    EXPECT_EQ(next, counts);
}

TEST(SoundgenCatalogue, EveryClipRendersCleanAndTheSameTwice) {
    const auto& sounds = Catalogue();
    std::vector<std::future<std::pair<Clip, Clip>>> jobs;
    for (const Sound& s : sounds) {
        // Each job renders its clip twice in a row while other clips render on other threads, so
        // mutable state shared between renders can show up as a difference. The captured reference
        // stays valid because the futures wait for their jobs before the catalogue reference goes
        // out of scope.
        jobs.push_back(
            std::async(std::launch::async, [&s] { return std::make_pair(s.render(), s.render()); }));
    }
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const Sound& s = sounds[i];
        const auto [a, b] = jobs[i].get();
        EXPECT_EQ(a.samples, b.samples) << s.file << " differs between renders";
        EXPECT_EQ(a.rate, kRate) << s.file;
        const bool loop = s.loop;
        EXPECT_EQ(a.loop, loop) << s.file;
        // Checked before measuring, since one NaN or infinity would spoil the sums the levels are
        // built from.
        for (float v : a.samples) ASSERT_TRUE(std::isfinite(v)) << s.file;
        const Levels levels = Measure(a);
        const auto problems = Problems(levels, loop);
        EXPECT_TRUE(problems.empty()) << s.file << ": " << (problems.empty() ? "" : problems.front());
        if (s.role == "music" && loop) {
            EXPECT_GE(a.Seconds(), 15.0) << s.file;
            EXPECT_LE(a.Seconds(), 75.0) << s.file;
            // Voiced for a phone's speaker: next to nothing under 150 Hz, the bulk in 200 Hz-5 kHz.
            EXPECT_LT(levels.shareUnder150, 0.05) << s.file;
            EXPECT_GT(levels.shareSpeaker, 0.85) << s.file;
            EXPECT_GT(levels.centroidHz, 800.0) << s.file;
        }
        if (s.role == "music" && s.index == 2) {
            EXPECT_GE(a.Seconds(), 60.0) << "a match hears its track twice at most";
        }
        if (s.role == "car") {
            EXPECT_GE(a.Seconds(), 5.0) << s.file << ": a short engine loop is heard repeating";
        }
    }
}

// Mean square over [from, to) seconds.
double Energy(const Clip& c, double from, double to) {
    // A negative start is clamped because converting a negative double to an unsigned size is
    // undefined.
    const auto a = std::size_t(std::max(0.0, from) * c.rate);
    const auto b = std::min(c.samples.size(), std::size_t(to * c.rate));
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += double(c.samples[i]) * c.samples[i];
    // Dividing by the sample count lets windows of different lengths be compared. An empty window
    // gives 0 instead of dividing by zero.
    return b > a ? sum / double(b - a) : 0.0;
}

TEST(SoundgenMusic, CountdownTicksLandOnTheNumbersAtItsPitch) {
    // The numbers change every 0.9 s of real time; at pitch 0.8 that is 0.72 s of the file.
    const Clip c = RenderCountdownMusic();
    // Playing at pitch 0.8 stretches the clip, so a file of 2.88 s lasts 3.6 s: four numbers of
    // 0.9 s.
    EXPECT_NEAR(c.Seconds() * (1.0 / kCountdownPitch), 3.6, 0.05);
    // The tick at time zero is left out because there is nothing before it to compare with.
    for (int k = 1; k < 4; ++k) {
        const double at = k * 0.9 * kCountdownPitch;
        // The 30 ms from the tick must carry over three times the mean energy of the 50 ms that
        // end 10 ms before it. For the first tick that compares 0.72-0.75 s with 0.66-0.71 s.
        EXPECT_GT(Energy(c, at, at + 0.03), 3.0 * Energy(c, at - 0.06, at - 0.01)) << "tick " << k;
    }
}

TEST(SoundgenFolder, GeneratedFilesDecodeWithinBudgetAndMatchTheManifest) {
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // removal below clears leftovers from an earlier run that had the same id.
    const auto dir = std::filesystem::temp_directory_path() / ("soundgen_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::string error;
    ASSERT_TRUE(Generate(dir.string(), &error)) << error;

    const Report report = Check(dir.string());
    // Problems are reported one by one without stopping, so a single run lists them all.
    for (const auto& p : report.problems) ADD_FAILURE() << p;
    for (const auto& f : report.files) {
        for (const auto& p : f.problems) ADD_FAILURE() << f.file << ": " << p;
    }
    EXPECT_EQ(report.files.size(), Catalogue().size());
    EXPECT_LT(report.totalBytes, kBudgetBytes);

    std::ifstream in(dir / "manifest.json");
    const auto manifest = nlohmann::json::parse(in);
    EXPECT_EQ(manifest["music"][2]["file"], "sounds/music_2.ogg");
    EXPECT_EQ(manifest["music"][3]["loop"], false);
    EXPECT_EQ(manifest["car"][1]["loop"], true);
    EXPECT_EQ(manifest["eat"].size(), 5u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mower::soundgen
