// Sound file decoding: a WAV chunk walker of our own and libvorbisfile for OGG, behind one reader.
//
// libvorbisfile is the reference decoder and checks its input; we still cap what it may cost
// before and while decoding (file size, claimed length, decoded length, gaps in the pages), and a
// chained file that changes layout between links ends where the layout changes. The WAV parser
// checks every size against the file before it trusts it. Both run under the fuzzer
// (fuzz/audio_fuzz.cpp) on the very code below.
#include "engine/core/audio_decoder.h"

#include <vorbis/vorbisfile.h>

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
constexpr int kMaxVorbisChannels = 6;  // the layouts with a defined front left and right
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

// OGG Vorbis through libvorbisfile, reading from the open file through our own callbacks (so the
// same code reads a file on disk or bytes in memory).
class VorbisReader final : public AudioDecoder::Reader {
public:
    static std::unique_ptr<VorbisReader> Open(FilePtr file, AudioFormatInfo* info, std::string* error);
    ~VorbisReader() override {
        if (open_) ov_clear(&vf_);
    }

    std::size_t Read(std::int16_t* out, std::size_t maxFrames) override {
        std::size_t frames = 0;
        while (frames < maxFrames && !ended_) {
            if (decoded_ >= frameCap_) {
                ended_ = true;
                break;
            }
            // Never past the promised length, even inside one packet.
            const std::size_t want = std::size_t(std::min<std::uint64_t>(
                std::min(maxFrames - frames, kDecodeChunkFrames), frameCap_ - decoded_));
            int link = -1;
            const long bytes = ov_read(&vf_, reinterpret_cast<char*>(scratch_.data()),
                                       int(want * std::size_t(sourceChannels_) * 2), 0, 2, 1, &link);
            if (bytes <= 0) {
                // OV_HOLE is a gap in the pages (a damaged file): skip it and keep playing. The
                // count of holes is bounded, or a file of nothing but holes would never end.
                if (bytes == OV_HOLE && ++holes_ < kMaxHoles) continue;
                ended_ = true;
                break;
            }
            // A chained file may switch layout between links; we play only the first layout.
            const vorbis_info* v = ov_info(&vf_, link);
            if (v == nullptr || v->channels != sourceChannels_ || v->rate != rate_) {
                ended_ = true;
                break;
            }
            const std::size_t got = std::min(std::size_t(bytes) / (2 * std::size_t(sourceChannels_)), want);
            MixDown(scratch_.data(), got, out + frames * std::size_t(channels_));
            frames += got;
            decoded_ += got;
        }
        return frames;
    }

    bool Rewind() override {
        ended_ = false;
        holes_ = 0;
        decoded_ = 0;
        return ov_raw_seek(&vf_, 0) == 0;
    }

private:
    // Mono stays mono; two or more channels become stereo from the front left and right, which
    // Vorbis puts at index 0 and 1 (2 and 3 channels) or 0 and 2 (3, 5 and 6 channels).
    void MixDown(const std::int16_t* in, std::size_t frames, std::int16_t* out) const {
        if (channels_ == sourceChannels_) {
            std::memcpy(out, in, frames * std::size_t(channels_) * 2);
            return;
        }
        const int right = (sourceChannels_ == 3 || sourceChannels_ >= 5) ? 2 : 1;
        for (std::size_t i = 0; i < frames; ++i) {
            out[2 * i] = in[i * std::size_t(sourceChannels_)];
            out[2 * i + 1] = in[i * std::size_t(sourceChannels_) + std::size_t(right)];
        }
    }

    static std::size_t ReadCb(void* ptr, std::size_t size, std::size_t n, void* source) {
        return std::fread(ptr, size, n, static_cast<std::FILE*>(source));
    }
    static int SeekCb(void* source, ogg_int64_t offset, int whence) {
        if (offset < 0 && whence == SEEK_SET) return -1;
        if (offset > ogg_int64_t(AudioDecoder::kMaxSoundFileBytes) ||
            offset < -ogg_int64_t(AudioDecoder::kMaxSoundFileBytes))
            return -1;
        return std::fseek(static_cast<std::FILE*>(source), long(offset), whence);
    }
    static long TellCb(void* source) { return std::ftell(static_cast<std::FILE*>(source)); }

    static constexpr int kMaxHoles = 64;

    FilePtr file_;
    OggVorbis_File vf_{};
    bool open_ = false;
    int sourceChannels_ = 0;
    int channels_ = 0;
    long rate_ = 0;
    bool ended_ = false;
    int holes_ = 0;
    std::uint64_t decoded_ = 0;
    std::uint64_t frameCap_ = 0;
    std::vector<std::int16_t> scratch_;
};

std::unique_ptr<VorbisReader> VorbisReader::Open(FilePtr file, AudioFormatInfo* info, std::string* error) {
    std::rewind(file.get());
    auto reader = std::unique_ptr<VorbisReader>(new VorbisReader());
    reader->file_ = std::move(file);
    // No close callback: the reader owns the file, also when the open fails.
    const ov_callbacks callbacks = {&VorbisReader::ReadCb, &VorbisReader::SeekCb, nullptr,
                                    &VorbisReader::TellCb};
    const int rc = ov_open_callbacks(reader->file_.get(), &reader->vf_, nullptr, 0, callbacks);
    if (rc != 0) {
        *error = "not a decodable Ogg Vorbis stream (vorbisfile error " + std::to_string(rc) + ")";
        return nullptr;
    }
    reader->open_ = true;
    const vorbis_info* v = ov_info(&reader->vf_, -1);
    if (v == nullptr) {
        *error = "no stream information";
        return nullptr;
    }
    if (v->channels < 1 || v->channels > kMaxVorbisChannels) {
        *error =
            std::to_string(v->channels) + " channels (at most " + std::to_string(kMaxVorbisChannels) + ")";
        return nullptr;
    }
    if (!RateInRange(v->rate)) {
        *error = "sample rate " + std::to_string(v->rate) + " Hz is out of range";
        return nullptr;
    }
    reader->sourceChannels_ = v->channels;
    reader->channels_ = std::min(v->channels, 2);
    reader->rate_ = v->rate;
    reader->scratch_.resize(kDecodeChunkFrames * std::size_t(v->channels));
    const auto cap = std::uint64_t(double(AudioDecoder::kMaxStreamSeconds) * double(v->rate));
    const ogg_int64_t total = ov_pcm_total(&reader->vf_, -1);
    if (total > 0 && std::uint64_t(total) > cap) {
        *error = "claims " + std::to_string(total / v->rate) + " s, longer than the " +
                 std::to_string(int(AudioDecoder::kMaxStreamSeconds)) + " s a sound may last";
        return nullptr;
    }
    reader->frameCap_ = cap;
    std::uint64_t frames = total > 0 ? std::uint64_t(total) : 0;
    if (frames == 0) {
        // No usable end position (a cut or unseekable file): count by decoding, once, at load.
        std::vector<std::int16_t> counted(kDecodeChunkFrames * 2);
        while (std::size_t got = reader->Read(counted.data(), kDecodeChunkFrames)) frames += got;
        if (!reader->Rewind()) frames = 0;
    }
    if (frames == 0) {
        *error = "no samples";
        return nullptr;
    }
    // Never play past what the length promised.
    reader->frameCap_ = frames;
    *info = {reader->channels_, int(v->rate), frames};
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
    return OpenFile(file.release(), path);
}

std::unique_ptr<AudioDecoder> AudioDecoder::OpenMemory(const void* data, std::size_t size,
                                                       const std::string& name) {
    if (size == 0) {
        Fail(name, "the file is empty");
        return nullptr;
    }
    // fmemopen reads the caller's bytes in place; they must outlive the decoder.
    FilePtr file(fmemopen(const_cast<void*>(data), size, "rb"));
    if (!file) {
        Fail(name, "the bytes cannot be read");
        return nullptr;
    }
    return OpenFile(file.release(), name);
}

std::unique_ptr<AudioDecoder> AudioDecoder::OpenFile(std::FILE* handle, const std::string& path) {
    FilePtr file(handle);
    std::string error;
    AudioFormatInfo info;
    std::unique_ptr<Reader> reader;
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
    std::rewind(file.get());
    unsigned char magic[4] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, file.get());
    if (size > long(AudioDecoder::kMaxSoundFileBytes)) {
        error = std::to_string(size) + " bytes, more than the " +
                std::to_string(AudioDecoder::kMaxSoundFileBytes) + " a sound file may have";
    } else if (size < 0) {
        error = "cannot tell the file's size";
    } else if (got == 4 && std::memcmp(magic, "RIFF", 4) == 0) {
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
