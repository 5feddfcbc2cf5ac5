// Writes a sine tone as Ogg Vorbis: make_tone_ogg OUT HZ SECONDS RATE CHANNELS.
// Used once to make the audio tests' fixtures (tests/core/data); the tests never run it.
// Limits: one tone on every channel, quality 0.1; no error recovery beyond a message.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// An Ogg page is its header followed directly by its body. A short write of either part counts as
// failure, and an empty body passes.
bool WritePage(std::FILE* out, const ogg_page& page) {
    return std::fwrite(page.header, 1, size_t(page.header_len), out) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, size_t(page.body_len), out) == size_t(page.body_len);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: make_tone_ogg OUT HZ SECONDS RATE CHANNELS\n");
        return 2;
    }
    const double hz = std::atof(argv[2]);
    const double seconds = std::atof(argv[3]);
    const int rate = std::atoi(argv[4]);
    const int channels = std::atoi(argv[5]);
    // The fraction of a frame is dropped. Text that is not a number reads as 0, so a bad length or
    // rate gives 0 frames and is refused below.
    const long frames = long(seconds * rate);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || frames <= 0 || channels < 1 || channels > 8) {
        std::fprintf(stderr, "make_tone_ogg: bad arguments or cannot write %s\n", argv[1]);
        return 1;
    }

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) {
        std::fprintf(stderr, "make_tone_ogg: the encoder refuses %d Hz x %d\n", rate, channels);
        return 1;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);  // fixed serial: the same arguments give the same bytes

    ogg_packet header, headerComment, headerCode;
    // A Vorbis stream must open with these three packets in this order. The flush that follows
    // forces them out, so the audio starts on a page of its own.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    bool ok = true;
    while (ogg_stream_flush(&stream, &page) != 0) ok = ok && WritePage(out, page);

    const double twoPi = 6.283185307179586;
    long written = 0;
    bool eos = false;
    while (!eos) {
        // For 2500 frames the blocks are 1024, 1024 and 452; the next pass gets 0 and signals the
        // end.
        const long n = std::min(1024L, frames - written);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (long i = 0; i < n; ++i) {
                // The phase comes from the position in the whole tone, not in the block, so the
                // sine runs on without a jump between blocks.
                const float s = float(0.5 * std::sin(twoPi * hz * double(written + i) / rate));
                for (int c = 0; c < channels; ++c) buffer[c][i] = s;
            }
            vorbis_analysis_wrote(&dsp, int(n));
            written += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        }
        // The encoder holds samples back until it can form a block, so one write may yield no
        // block or several.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here: the block goes through the bitrate manager, which hands out
            // the finished packets.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    ok = ok && WritePage(out, page);
                    // The outer loop ends only once the page marked as last has been handled.
                    // After a failed write the pages are still drained but no longer written.
                    if (ogg_page_eos(&page) != 0) eos = true;
                }
            }
        }
    }

    // Cleared in reverse order of setup, because the block refers to the encoder state and that
    // state to the info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // The close comes first in the condition so that it runs even after a failure. It can fail
    // itself, when the last buffered bytes are written out.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::fprintf(stderr, "make_tone_ogg: writing %s failed\n", argv[1]);
    return ok ? 0 : 1;
}
