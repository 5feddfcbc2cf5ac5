// Small WAV files for the audio tests: sine tones written byte by byte, so a test can also bend a
// header field to make a broken file. Header-only; used by the core and the desktop tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace mower::test {

// Interleaved 16-bit sine, the same on every channel.
inline std::vector<std::int16_t> SineTone(double hz, int sampleRate, int frames, int channels,
                                          double amplitude = 0.5) {
    std::vector<std::int16_t> out;
    out.reserve(std::size_t(frames) * channels);
    for (int i = 0; i < frames; ++i) {
        const double s = amplitude * std::sin(6.283185307179586 * hz * i / sampleRate);
        for (int c = 0; c < channels; ++c) out.push_back(std::int16_t(std::lround(s * 32767.0)));
    }
    return out;
}

struct WavLayout {
    int channels = 1;
    int sampleRate = 8000;
    int formatTag = 1;  // 1 = PCM, 0xFFFE = extensible (PCM subformat)
    int bits = 16;
    bool junkChunkFirst = false;  // an odd-sized chunk before "fmt ", as editors leave them
    std::int64_t dataSize = -1;   // the size the data chunk claims; -1 = the true size
};

inline void PutLe(std::vector<unsigned char>& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline std::vector<unsigned char> WavBytes(const std::vector<std::int16_t>& samples,
                                           const WavLayout& w = {}) {
    std::vector<unsigned char> b;
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    PutLe(b, 0, 4);  // patched below
    tag("WAVE");
    if (w.junkChunkFirst) {
        tag("LIST");
        PutLe(b, 3, 4);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // three bytes and the pad byte
    }
    const bool extensible = w.formatTag == 0xFFFE;
    tag("fmt ");
    PutLe(b, extensible ? 40 : 16, 4);
    PutLe(b, std::uint32_t(w.formatTag), 2);
    PutLe(b, std::uint32_t(w.channels), 2);
    PutLe(b, std::uint32_t(w.sampleRate), 4);
    PutLe(b, std::uint32_t(w.sampleRate * w.channels * w.bits / 8), 4);
    PutLe(b, std::uint32_t(w.channels * w.bits / 8), 2);
    PutLe(b, std::uint32_t(w.bits), 2);
    if (extensible) {
        PutLe(b, 22, 2);
        PutLe(b, std::uint32_t(w.bits), 2);
        PutLe(b, 0, 4);
        PutLe(b, 1, 2);  // KSDATAFORMAT_SUBTYPE_PCM starts 01 00, then a fixed tail
        const unsigned char tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        b.insert(b.end(), tail, tail + 14);
    }
    tag("data");
    const std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    PutLe(b, w.dataSize < 0 ? bytes : std::uint32_t(w.dataSize), 4);
    for (std::int16_t s : samples) PutLe(b, std::uint16_t(s), 2);
    const std::uint32_t riff = std::uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<unsigned char>(riff >> (8 * i));
    return b;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder under the system's temporary one, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mower-audio-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace mower::test
