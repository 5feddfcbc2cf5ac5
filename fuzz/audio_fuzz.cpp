// The sound decoder the game uses (WAV and Ogg Vorbis) on arbitrary bytes: it must refuse or
// play them within the length it reported, never crash, hang or run away with memory.
#include <cstdint>
#include <vector>

#include "engine/core/audio_decoder.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mower::Log::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using mower::AudioDecoder;
    auto decoder = AudioDecoder::OpenMemory(data, size, "fuzz");
    if (decoder) {
        std::vector<std::int16_t> buf(2 * 1024);
        std::uint64_t frames = 0;
        while (std::size_t got = decoder->Read(buf.data(), 1024)) frames += got;
        if (frames > decoder->Info().frames) __builtin_trap();  // played more than it promised
        if (decoder->Rewind()) decoder->Read(buf.data(), 1024);
    }
    mower::Log::TakeCaptured();
    return 0;
}
