// The sound file decoder: WAV layouts we meet in the wild, the committed Ogg Vorbis tones, piece
// by piece reading against a whole decode, and broken files refused with one log line each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/test_wav.h"
#include "engine/core/audio_decoder.h"
#include "platform/log.h"

namespace mower {
namespace {

const std::string kDataDir = std::string(MOWER_SOURCE_DIR) + "/tests/core/data/";

int ErrorsNaming(const std::string& text) {
    int n = 0;
    for (const LogLine& line : Log::TakeCaptured()) {
        if (line.level == LogLevel::Error && line.text.find(text) != std::string::npos) ++n;
    }
    return n;
}

// Upward zero crossings per second of one channel: a sine's frequency.
double ToneHz(const std::vector<std::int16_t>& samples, int channels, int sampleRate) {
    int crossings = 0;
    for (std::size_t i = channels; i < samples.size(); i += channels) {
        if (samples[i - channels] < 0 && samples[i] >= 0) ++crossings;
    }
    return crossings / (double(samples.size() / channels) / sampleRate);
}

std::vector<std::int16_t> ReadInPieces(AudioDecoder& d, std::size_t piece) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buf(piece * d.Info().channels);
    while (std::size_t got = d.Read(buf.data(), piece)) {
        out.insert(out.end(), buf.begin(), buf.begin() + got * d.Info().channels);
    }
    return out;
}

struct WavCase {
    const char* name;
    test::WavLayout layout;
    int frames;
    int expectFrames;
};

TEST(AudioDecoderTest, ReadsWavLayoutsWholeAndInPieces) {
    const WavCase cases[] = {
        {"mono", {1, 8000}, 4000, 4000},
        {"stereo extensible", {2, 22050, 0xFFFE}, 2205, 2205},
        {"odd chunk before fmt", {1, 11025, 1, 16, true}, 1000, 1000},
        // A writer that never came back to fix the size; and a file cut after 300 frames.
        {"size left unknown", {1, 8000, 1, 16, false, 0xFFFFFFFF}, 800, 800},
        {"claims more than it holds", {2, 8000, 1, 16, false, 2 * 2 * 1000 + 3}, 300, 300},
        {"odd byte count", {1, 8000, 1, 16, false, 2 * 500 - 1}, 500, 499},
    };
    test::TempDir dir;
    Log::TakeCaptured();
    for (const WavCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = test::SineTone(440, c.layout.sampleRate, c.frames, c.layout.channels);
        const std::string path = dir.File("clip.wav");
        test::WriteFile(path, test::WavBytes(samples, c.layout));

        std::optional<PcmClip> whole = AudioDecoder::DecodeAll(path);
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(whole->info.channels, c.layout.channels);
        EXPECT_EQ(whole->info.sampleRate, c.layout.sampleRate);
        EXPECT_EQ(whole->info.frames, std::uint64_t(c.expectFrames));
        EXPECT_FLOAT_EQ(whole->info.Seconds(), float(c.expectFrames) / c.layout.sampleRate);
        const std::vector<std::int16_t> expect(samples.begin(),
                                               samples.begin() + c.expectFrames * c.layout.channels);
        EXPECT_EQ(whole->samples, expect);

        std::unique_ptr<AudioDecoder> d = AudioDecoder::Open(path);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(ReadInPieces(*d, 333), expect);
        EXPECT_TRUE(d->AtEnd());
        ASSERT_TRUE(d->Rewind());
        EXPECT_FALSE(d->AtEnd());
        EXPECT_EQ(ReadInPieces(*d, 4096), expect);
    }
    EXPECT_EQ(ErrorsNaming("audio"), 0);
}

TEST(AudioDecoderTest, DecodesCommittedVorbisTones) {
    struct VorbisCase {
        const char* file;
        int channels, sampleRate, frames;
    };
    const VorbisCase cases[] = {
        {"tone_440hz_mono.ogg", 1, 8000, 4000},
        {"tone_440hz_stereo.ogg", 2, 22050, 5512},
    };
    for (const VorbisCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kDataDir + c.file;
        std::optional<PcmClip> whole = AudioDecoder::DecodeAll(path);
        ASSERT_TRUE(whole.has_value());
        EXPECT_EQ(whole->info.channels, c.channels);
        EXPECT_EQ(whole->info.sampleRate, c.sampleRate);
        EXPECT_NEAR(double(whole->info.frames), c.frames, 2);
        EXPECT_NEAR(ToneHz(whole->samples, c.channels, c.sampleRate), 440.0, 10.0);
        if (c.channels == 2) {
            // The same tone on both sides.
            for (std::size_t i = 0; i < whole->samples.size(); i += 2) {
                ASSERT_NEAR(whole->samples[i], whole->samples[i + 1], 2) << "frame " << i / 2;
            }
        }

        std::unique_ptr<AudioDecoder> d = AudioDecoder::Open(path);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Info().frames, whole->info.frames);
        EXPECT_EQ(ReadInPieces(*d, 700), whole->samples);
        ASSERT_TRUE(d->Rewind());
        EXPECT_EQ(ReadInPieces(*d, 64), whole->samples);
    }
}

// Our test tones keep all their audio in one page: cut inside it, nothing whole is left to play.
// That is one log line and silence; a cut file with whole pages left plays those (the fuzz corpus
// covers it).
TEST(AudioDecoderTest, CutVorbisFileIsSilenceWithOneLogLine) {
    std::ifstream in(kDataDir + "tone_440hz_mono.ogg", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 2700u);
    bytes.resize(bytes.size() - 90);
    test::TempDir dir;
    const std::string path = dir.File("cut.ogg");
    test::WriteFile(path, bytes);

    Log::TakeCaptured();
    EXPECT_EQ(AudioDecoder::Open(path), nullptr);
    EXPECT_EQ(ErrorsNaming(path), 1);
    // The same bytes from memory take the same path.
    EXPECT_EQ(AudioDecoder::OpenMemory(bytes.data(), bytes.size(), "cut in memory"), nullptr);
    EXPECT_EQ(ErrorsNaming("cut in memory"), 1);
}

TEST(AudioDecoderTest, RefusesBrokenFilesWithOneLogLine) {
    const auto tone = test::SineTone(440, 8000, 100, 1);
    auto wav = [&](test::WavLayout layout) { return test::WavBytes(tone, layout); };
    auto patched = [&](std::size_t at, std::vector<unsigned char> with) {
        std::vector<unsigned char> b = test::WavBytes(tone);
        std::copy(with.begin(), with.end(), b.begin() + at);
        return b;
    };
    const std::vector<unsigned char> textFile = {'h', 'e', 'l', 'l', 'o', '\n'};
    std::vector<unsigned char> headerOnly = test::WavBytes(tone);
    headerOnly.resize(36);
    std::vector<unsigned char> huge = test::WavBytes(tone);
    // An unknown chunk that claims 4 GB where the data chunk should start.
    std::copy_n("JUNK\xff\xff\xff\xff", 8, huge.begin() + 36);

    struct BadCase {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* why;
    };
    const std::vector<BadCase> cases = {
        {"empty", {}, "empty"},
        {"text", textFile, "neither a WAV nor an Ogg Vorbis"},
        {"riff but not wave", patched(8, {'A', 'V', 'I', ' '}), "not a RIFF WAVE"},
        {"8-bit", wav({1, 8000, 1, 8}), "8-bit"},
        {"float samples", wav({1, 8000, 3, 16}), "not integer PCM"},
        {"three channels", wav({3, 8000}), "3 channels"},
        {"block size lies", patched(32, {4, 0}), "block size"},
        {"rate zero", patched(24, {0, 0, 0, 0}), "sample rate 0"},
        {"fmt too short", patched(16, {8, 0, 0, 0}), "fmt chunk"},
        {"no data chunk", headerOnly, "no data chunk"},
        {"chunk past the end", huge, "no data chunk"},
        {"data before fmt", patched(12, {'d', 'a', 't', 'a'}), "before the fmt"},
        {"no samples", wav({1, 8000, 1, 16, false, 1}), "no samples"},
        {"ogg capture but garbage", {'O', 'g', 'g', 'S', 0, 2, 9, 9, 9, 9, 9, 9, 9, 9}, "Ogg Vorbis"},
    };
    test::TempDir dir;
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".snd");
        test::WriteFile(path, c.bytes);
        Log::TakeCaptured();
        EXPECT_EQ(AudioDecoder::Open(path), nullptr);
        std::vector<LogLine> lines = Log::TakeCaptured();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find(path), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.why), std::string::npos) << lines[0].text;
        EXPECT_FALSE(AudioDecoder::DecodeAll(path).has_value());
        EXPECT_EQ(ErrorsNaming(path), 1);
    }
    EXPECT_EQ(AudioDecoder::Open(dir.File("missing.ogg")), nullptr);
    EXPECT_EQ(ErrorsNaming("cannot be opened"), 1);
}

TEST(AudioDecoderTest, ByteFlippedWavHeadersFailCleanlyOrReadWithinTheFile) {
    const std::vector<unsigned char> good = test::WavBytes(test::SineTone(440, 8000, 300, 2), {2, 8000});
    test::TempDir dir;
    const std::string path = dir.File("flipped.wav");
    std::mt19937 rng(20240611);
    std::vector<std::int16_t> buf(2 * 256);
    int opened = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<unsigned char> bytes = good;
        for (int k = 1 + int(rng() % 4); k > 0; --k) bytes[rng() % 48] = static_cast<unsigned char>(rng());
        if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
        test::WriteFile(path, bytes);
        Log::TakeCaptured();
        std::unique_ptr<AudioDecoder> d = AudioDecoder::Open(path);
        if (!d) {
            ASSERT_EQ(Log::TakeCaptured().size(), 1u) << "round " << round;
            continue;
        }
        ++opened;
        const AudioFormatInfo info = d->Info();
        ASSERT_LE(info.frames * info.channels * 2, bytes.size()) << "round " << round;
        std::uint64_t frames = 0;
        while (std::size_t got = d->Read(buf.data(), 256 / info.channels)) frames += got;
        EXPECT_LE(frames, info.frames) << "round " << round;
    }
    // The flips must leave enough files whole for the reading half to count.
    EXPECT_GT(opened, 20);
}

// Damaged Ogg Vorbis files: bytes flipped anywhere in the headers and audio, or cut, each either
// refused with one log line or played within the length it reported (ASan/UBSan in the asan
// preset and the fuzzer check the memory side).
TEST(AudioDecoderTest, DamagedVorbisFilesFailCleanlyOrPlayWithinTheirLength) {
    std::ifstream in(kDataDir + "tone_440hz_stereo.ogg", std::ios::binary);
    const std::vector<unsigned char> good((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 200u);
    std::mt19937 rng(20261225);
    std::vector<std::int16_t> buf(2 * 512);
    for (int round = 0; round < 300; ++round) {
        std::vector<unsigned char> bytes = good;
        for (int k = 1 + int(rng() % 6); k > 0; --k)
            bytes[rng() % bytes.size()] = static_cast<unsigned char>(rng());
        if (rng() % 5 == 0) bytes.resize(rng() % bytes.size());
        Log::TakeCaptured();
        std::unique_ptr<AudioDecoder> d = AudioDecoder::OpenMemory(bytes.data(), bytes.size(), "flipped.ogg");
        if (!d) {
            ASSERT_EQ(ErrorsNaming("flipped.ogg"), 1) << "round " << round;
            continue;
        }
        std::uint64_t frames = 0;
        while (std::size_t got = d->Read(buf.data(), 512)) frames += got;
        EXPECT_LE(frames, d->Info().frames) << "round " << round;
    }
}

// The fuzzer's seeds, and the inputs it once crashed on, kept as fixtures: each refused with one
// log line or played within its length (a packet that ran past the promised end was one).
TEST(AudioDecoderTest, FuzzCorpusFilesPlayWithinTheirLength) {
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(MOWER_SOURCE_DIR) + "/fuzz/corpus/audio")) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                               std::istreambuf_iterator<char>());
        ++files;
        Log::TakeCaptured();
        std::unique_ptr<AudioDecoder> d = AudioDecoder::OpenMemory(bytes.data(), bytes.size(), "corpus");
        if (!d) {
            EXPECT_EQ(ErrorsNaming("corpus"), 1);
            continue;
        }
        EXPECT_LE(ReadInPieces(*d, 1000).size(), d->Info().frames * std::size_t(d->Info().channels));
    }
    EXPECT_GE(files, 5);
}

// The Ogg page checksum (polynomial 0x04c11db7, no reflection, computed with its own field at
// bytes 22-25 read as zero), so a test can forge a page.
std::uint32_t OggCrc(const unsigned char* page, std::size_t size) {
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= std::uint32_t(i >= 22 && i < 26 ? 0 : page[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// A last page that claims a length of years: the sound is what the pages hold, nothing more is
// promised, allocated or played.
TEST(AudioDecoderTest, AClaimedLengthOfYearsPlaysOnlyWhatIsThere) {
    std::ifstream in(kDataDir + "tone_440hz_mono.ogg", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Find the last page and give it a granule position of 2^40 frames, with a valid checksum.
    std::size_t last = 0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::equal(bytes.begin() + i, bytes.begin() + i + 4, "OggS")) last = i;
    ASSERT_GT(last, 0u);
    for (int b = 0; b < 8; ++b) bytes[last + 6 + b] = b == 5 ? 1 : 0;
    const std::uint32_t crc = OggCrc(bytes.data() + last, bytes.size() - last);
    for (int b = 0; b < 4; ++b) bytes[last + 22 + b] = static_cast<unsigned char>(crc >> (8 * b));

    test::TempDir dir;
    const std::string path = dir.File("forever.ogg");
    test::WriteFile(path, bytes);
    std::optional<PcmClip> clip = AudioDecoder::DecodeAll(path);
    ASSERT_TRUE(clip.has_value());
    EXPECT_LE(clip->info.frames, 4096u);
    EXPECT_EQ(clip->samples.size(), clip->info.frames);
}

}  // namespace
}  // namespace mower
