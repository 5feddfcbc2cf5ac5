// Sound file decoding shared by every audio device: OGG Vorbis (through libvorbisfile) and PCM WAV
// (our own parser), to interleaved 16-bit samples, either whole or piece by piece for music.
//
// Limits: WAV must be 16-bit integer PCM, mono or stereo (plain or WAVE_FORMAT_EXTENSIBLE); a
// data chunk that claims more bytes than the file holds is cut to what is there. Vorbis files
// with 3 to 6 channels are mixed down to stereo; more are refused. Sample rates outside
// [1000, 192000] Hz are refused, and a whole decode stops at kMaxWholeClipSeconds (music should
// stream). Files over kMaxSoundFileBytes and streams claiming more than kMaxStreamSeconds are
// refused before any decoding. The format is told by the file's first bytes, never by its name.
// Every failure is one error log line naming the file; damaged data ends the sound early, it
// never crashes. Not thread-safe; one decoder per reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mower {

struct AudioFormatInfo {
    int channels = 0;          // 1 or 2, after any mix-down
    int sampleRate = 0;        // frames per second
    std::uint64_t frames = 0;  // samples per channel in the whole file

    float Seconds() const { return sampleRate > 0 ? float(double(frames) / sampleRate) : 0.0f; }
};

// A whole clip in memory: `samples` holds info.frames * info.channels interleaved values.
struct PcmClip {
    AudioFormatInfo info;
    std::vector<std::int16_t> samples;
};

class AudioDecoder {
public:
    // A whole decode longer than this is refused; such clips belong in a stream.
    static constexpr float kMaxWholeClipSeconds = 600.0f;
    // Nothing we ship comes near these; they bound what a damaged file can make us do.
    static constexpr float kMaxStreamSeconds = 3600.0f;
    static constexpr std::size_t kMaxSoundFileBytes = 64u << 20;

    // Opens `path` and reads its header. nullptr (after one error log line) when the file is
    // missing, of an unknown kind, or not decodable within the limits above.
    static std::unique_ptr<AudioDecoder> Open(const std::string& path);
    // The same over bytes in memory (they must outlive the decoder); `name` is for log lines.
    static std::unique_ptr<AudioDecoder> OpenMemory(const void* data, std::size_t size,
                                                    const std::string& name);
    // Decodes the whole file; nullopt (after one error log line) on any failure.
    static std::optional<PcmClip> DecodeAll(const std::string& path);

    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    const AudioFormatInfo& Info() const { return info_; }
    // Reads up to `maxFrames` frames into `out` (room for maxFrames * Info().channels values).
    // Returns the frames read; 0 once the end is reached or the data turns out to be damaged.
    std::size_t Read(std::int16_t* out, std::size_t maxFrames);
    // Back to the first frame; false (with a log line) if the file cannot be read again.
    bool Rewind();
    // True once Read() has returned 0 since the last Open or Rewind.
    bool AtEnd() const { return atEnd_; }

    // The file's kind, as its readers implement it (defined in the .cpp).
    class Reader;

private:
    // Takes the open file over, also when it fails.
    static std::unique_ptr<AudioDecoder> OpenFile(std::FILE* file, const std::string& path);
    AudioDecoder(std::unique_ptr<Reader> reader, AudioFormatInfo info, std::string path);

    std::unique_ptr<Reader> reader_;
    AudioFormatInfo info_;
    std::string path_;
    bool atEnd_ = false;
};

}  // namespace mower
