// Sound file decoding: a WAV chunk walker of our own and stb_vorbis for OGG, behind one reader.
//
// This is the only translation unit that includes stb_vorbis.h (Debian ships the whole decoder
// in that header), so the decoder is compiled exactly once. stb_vorbis is not hardened against
// hostile input (this version frees stray pointers after some damaged headers): it reads the
// sound files we ship, never downloaded ones. The WAV parser checks every size against the file
// before it trusts it, and survives byte-flipped files under the address sanitizer.
#include "engine/core/audio_decoder.h"

#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/log.h"

namespace mower {

class AudioDecoder::Reader {
public:
    virtual ~Reader() = default;
    virtual std::size_t Read(std::int16_t* out, std::size_t maxFrames) = 0;
    virtual bool Rewind() = 0;
};

namespace {

constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 192000;
constexpr int kMaxVorbisChannels = 6;  // what stb_vorbis can mix down to stereo
constexpr std::size_t kDecodeChunkFrames = 4096;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::uint16_t Le16(const unsigned char* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

bool ReadAt(std::FILE* f, std::uint64_t offset, unsigned char* out, std::size_t n) {
    if (std::fseek(f, long(offset), SEEK_SET) != 0) return false;
    return std::fread(out, 1, n, f) == n;
}

bool RateInRange(long long rate) {
    return rate >= kMinSampleRate && rate <= kMaxSampleRate;
}

void Fail(const std::string& path, const std::string& why) {
    Log::Error("audio: cannot load '" + path + "': " + why);
}

// 16-bit PCM WAV. Reads straight from the file, one block of frames per call.
class WavReader final : public AudioDecoder::Reader {
public:
    // Walks the chunks up to "data". On failure returns nullptr and says why in `error`.
    static std::unique_ptr<WavReader> Open(FilePtr file, AudioFormatInfo* info, std::string* error);

    std::size_t Read(std::int16_t* out, std::size_t maxFrames) override {
        const std::uint64_t left = frames_ - position_;
        const std::size_t want = std::size_t(std::min<std::uint64_t>(maxFrames, left));
        if (want == 0) return 0;
        bytes_.resize(want * blockAlign_);
        const std::size_t got = std::fread(bytes_.data(), 1, bytes_.size(), file_.get()) / blockAlign_;
        const std::size_t values = got * channels_;
        for (std::size_t i = 0; i < values; ++i) out[i] = std::int16_t(Le16(&bytes_[i * 2]));
        position_ += got;
        // The file shrank under us or a read failed: end the clip here rather than return noise.
        if (got < want) position_ = frames_;
        return got;
    }

    bool Rewind() override {
        position_ = 0;
        return std::fseek(file_.get(), long(dataStart_), SEEK_SET) == 0;
    }

private:
    FilePtr file_;
    std::uint64_t dataStart_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t position_ = 0;
    int channels_ = 0;
    std::size_t blockAlign_ = 0;
    std::vector<unsigned char> bytes_;
};

std::unique_ptr<WavReader> WavReader::Open(FilePtr file, AudioFormatInfo* info, std::string* error) {
    std::FILE* f = file.get();
    if (std::fseek(f, 0, SEEK_END) != 0) {
        *error = "cannot seek in the file";
        return nullptr;
    }
    const long end = std::ftell(f);
    const std::uint64_t fileSize = end > 0 ? std::uint64_t(end) : 0;

    unsigned char head[12];
    if (fileSize < 12 || !ReadAt(f, 0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        *error = "not a RIFF WAVE file";
        return nullptr;
    }

    bool haveFormat = false;
    int channels = 0;
    long long rate = 0;
    std::uint64_t pos = 12;
    for (;;) {
        unsigned char chunk[8];
        if (pos + 8 > fileSize || !ReadAt(f, pos, chunk, 8)) {
            *error = haveFormat ? "no data chunk" : "no fmt chunk";
            return nullptr;
        }
        const std::uint32_t size = Le32(chunk + 4);
        pos += 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            const std::size_t n = std::min<std::uint32_t>(size, sizeof fmt);
            if (size < 16 || pos + n > fileSize || !ReadAt(f, pos, fmt, n)) {
                *error = "fmt chunk is cut short";
                return nullptr;
            }
            std::uint16_t tag = Le16(fmt);
            // WAVE_FORMAT_EXTENSIBLE keeps the real format in the first two bytes of its GUID.
            if (tag == 0xFFFE) tag = size >= 40 ? Le16(fmt + 24) : 0;
            channels = Le16(fmt + 2);
            rate = Le32(fmt + 4);
            const int blockAlign = Le16(fmt + 12);
            const int bits = Le16(fmt + 14);
            if (tag != 1) {
                *error = "format " + std::to_string(tag) + " is not integer PCM";
                return nullptr;
            }
            if (bits != 16) {
                *error = std::to_string(bits) + "-bit samples (only 16-bit PCM is read)";
                return nullptr;
            }
            if (channels != 1 && channels != 2) {
                *error = std::to_string(channels) + " channels (only mono and stereo are read)";
                return nullptr;
            }
            if (blockAlign != channels * 2) {
                *error = "block size " + std::to_string(blockAlign) + " does not fit the format";
                return nullptr;
            }
            if (!RateInRange(rate)) {
                *error = "sample rate " + std::to_string(rate) + " Hz is out of range";
                return nullptr;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                *error = "data chunk comes before the fmt chunk";
                return nullptr;
            }
            // A writer that could not seek back leaves 0xFFFFFFFF, a cut file claims too much: trust the
            // file.
            const std::uint64_t bytes = std::min<std::uint64_t>(size, fileSize - pos);
            auto reader = std::unique_ptr<WavReader>(new WavReader());
            reader->channels_ = channels;
            reader->blockAlign_ = std::size_t(channels) * 2;
            reader->frames_ = bytes / reader->blockAlign_;
            reader->dataStart_ = pos;
            if (reader->frames_ == 0) {
                *error = "no samples";
                return nullptr;
            }
            reader->file_ = std::move(file);
            if (!reader->Rewind()) {
                *error = "cannot seek to the samples";
                return nullptr;
            }
            *info = {channels, int(rate), reader->frames_};
            return reader;
        }
        // Chunks are padded to an even size.
        pos += std::uint64_t(size) + (size & 1u);
    }
}

// OGG Vorbis through stb_vorbis, reading from the open file.
class VorbisReader final : public AudioDecoder::Reader {
public:
    static std::unique_ptr<VorbisReader> Open(FilePtr file, AudioFormatInfo* info, std::string* error);
    ~VorbisReader() override { stb_vorbis_close(vorbis_); }

    std::size_t Read(std::int16_t* out, std::size_t maxFrames) override {
        const int values = int(std::min<std::size_t>(maxFrames, 1u << 20)) * channels_;
        const int got = stb_vorbis_get_samples_short_interleaved(vorbis_, channels_, out, values);
        return got > 0 ? std::size_t(got) : 0;
    }

    bool Rewind() override { return stb_vorbis_seek_start(vorbis_) != 0; }

private:
    stb_vorbis* vorbis_ = nullptr;
    int channels_ = 0;
};

std::unique_ptr<VorbisReader> VorbisReader::Open(FilePtr file, AudioFormatInfo* info, std::string* error) {
    std::rewind(file.get());
    int code = 0;
    // stb_vorbis takes the file and closes it, also when the open fails.
    stb_vorbis* vorbis = stb_vorbis_open_file(file.release(), 1, &code, nullptr);
    if (vorbis == nullptr) {
        *error = "not a decodable Ogg Vorbis stream (stb_vorbis error " + std::to_string(code) + ")";
        return nullptr;
    }
    auto reader = std::unique_ptr<VorbisReader>(new VorbisReader());
    reader->vorbis_ = vorbis;
    const stb_vorbis_info v = stb_vorbis_get_info(vorbis);
    if (v.channels < 1 || v.channels > kMaxVorbisChannels) {
        *error =
            std::to_string(v.channels) + " channels (at most " + std::to_string(kMaxVorbisChannels) + ")";
        return nullptr;
    }
    if (!RateInRange(v.sample_rate)) {
        *error = "sample rate " + std::to_string(v.sample_rate) + " Hz is out of range";
        return nullptr;
    }
    reader->channels_ = std::min(v.channels, 2);
    std::uint64_t frames = stb_vorbis_stream_length_in_samples(vorbis);
    if (frames == 0) {
        // No usable end granule (a cut file): count by decoding, once, at load.
        std::vector<std::int16_t> scratch(kDecodeChunkFrames * 2);
        while (std::size_t got = reader->Read(scratch.data(), kDecodeChunkFrames)) frames += got;
        if (!reader->Rewind()) frames = 0;
    }
    if (frames == 0) {
        *error = "no samples";
        return nullptr;
    }
    *info = {reader->channels_, int(v.sample_rate), frames};
    return reader;
}

}  // namespace

AudioDecoder::AudioDecoder(std::unique_ptr<Reader> reader, AudioFormatInfo info, std::string path)
    : reader_(std::move(reader)), info_(info), path_(std::move(path)) {}

AudioDecoder::~AudioDecoder() = default;

std::unique_ptr<AudioDecoder> AudioDecoder::Open(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        Fail(path, "the file cannot be opened");
        return nullptr;
    }
    unsigned char magic[4] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, file.get());
    std::string error;
    AudioFormatInfo info;
    std::unique_ptr<Reader> reader;
    if (got == 4 && std::memcmp(magic, "RIFF", 4) == 0) {
        reader = WavReader::Open(std::move(file), &info, &error);
    } else if (got == 4 && std::memcmp(magic, "OggS", 4) == 0) {
        reader = VorbisReader::Open(std::move(file), &info, &error);
    } else {
        error = got == 0 ? "the file is empty" : "neither a WAV nor an Ogg Vorbis file";
    }
    if (!reader) {
        Fail(path, error);
        return nullptr;
    }
    return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::move(reader), info, path));
}

std::optional<PcmClip> AudioDecoder::DecodeAll(const std::string& path) {
    std::unique_ptr<AudioDecoder> decoder = Open(path);
    if (!decoder) return std::nullopt;
    const AudioFormatInfo& info = decoder->Info();
    const auto maxFrames = std::uint64_t(double(kMaxWholeClipSeconds) * info.sampleRate);
    if (info.frames > maxFrames) {
        Fail(path, "longer than " + std::to_string(int(kMaxWholeClipSeconds)) + " s; stream it instead");
        return std::nullopt;
    }
    PcmClip clip;
    clip.info = info;
    clip.samples.reserve(std::size_t(info.frames) * info.channels);
    std::uint64_t frames = 0;
    std::vector<std::int16_t> chunk(kDecodeChunkFrames * info.channels);
    while (frames < maxFrames) {
        const std::size_t got = decoder->Read(chunk.data(), kDecodeChunkFrames);
        if (got == 0) break;
        clip.samples.insert(clip.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
        frames += got;
    }
    if (frames == 0) {
        Fail(path, "no samples could be decoded");
        return std::nullopt;
    }
    // The header's count is a promise; what decoded is the truth.
    clip.info.frames = frames;
    return clip;
}

std::size_t AudioDecoder::Read(std::int16_t* out, std::size_t maxFrames) {
    if (atEnd_ || maxFrames == 0) return 0;
    const std::size_t got = reader_->Read(out, maxFrames);
    if (got == 0) atEnd_ = true;
    return got;
}

bool AudioDecoder::Rewind() {
    atEnd_ = false;
    if (reader_->Rewind()) return true;
    atEnd_ = true;
    Log::Error("audio: cannot rewind '" + path_ + "'");
    return false;
}

}  // namespace mower
