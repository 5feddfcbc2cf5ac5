// OGG Vorbis in and out (see ogg.h).
#include "tools/soundgen/ogg.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace mower::soundgen {

namespace {

// Turns a mono clip into Ogg Vorbis bytes held in memory and back again, and moves whole files
// between disk and byte vectors. Encoding feeds samples in chunks to the Vorbis analyser, whose
// blocks become packets and then pages, and each finished page is copied here onto the end of one
// output vector. Decoding runs the other way: libvorbisfile pulls bytes through callbacks that
// share a cursor over the caller's vector, and the floats it hands back are collected into a clip.
void Append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> EncodeOgg(const Clip& clip, float quality, std::uint32_t serial,
                                    const std::string& title, std::string* error) {
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Only `info` has been set up at this point, so it alone is cleared before the empty result
    // goes back.
    if (vorbis_encode_init_vbr(&info, 1, clip.rate, quality) != 0) {
        vorbis_info_clear(&info);
        if (error) *error = "the encoder refused rate " + std::to_string(clip.rate) + " / quality";
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, int(serial));

    ogg_packet header, headerComment, headerCode;
    // A Vorbis stream must begin with these three packets in this order: identification, comment,
    // setup. Without them a decoder cannot read the audio packets.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Audio starts on a fresh page, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    // Moves everything the encoder has ready into `out`. Pageout yields a page only once enough
    // data has gathered, so a part-filled page stays in `stream` until later packets or the final
    // flush push it out.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here because the bitrate manager receives the block next and
            // hands out the packets itself.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) Append(out, page);
            }
        }
    };
    constexpr std::size_t kChunk = 4096;
    // The last chunk may be short: 10000 samples go in as 4096, 4096 and 1808. An empty clip skips
    // the loop and still gets its end of stream below.
    for (std::size_t at = 0; at < clip.samples.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, clip.samples.size() - at);
        // The buffer belongs to the encoder and must be requested anew for each chunk, since the
        // write call moves its fill position on.
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        std::copy_n(clip.samples.begin() + std::ptrdiff_t(at), n, buffer[0]);
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);  // end of stream: the last page carries the exact length
    // The encoder holds back samples for overlap and lookahead, so without this second drain the
    // tail of the clip would be lost.
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    // Torn down in reverse order of setup; `info` goes last because the analysis state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace {
// libvorbisfile reads from memory through these callbacks.
struct MemorySource {
    const std::vector<std::uint8_t>* bytes;
    // Stays between 0 and the vector's size, which keeps the subtraction in ReadMemory from
    // wrapping.
    std::size_t at = 0;
};

// Follows fread's contract: the result counts items, not bytes. With 100 bytes left, a request for
// 4096 items of size 1 returns 100, and the next one returns 0 for the end.
std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* m = static_cast<MemorySource*>(source);
    const std::size_t want = size * count;
    const std::size_t n = std::min(want, m->bytes->size() - m->at);
    std::memcpy(out, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

// Follows fseek: 0 is success, and a target outside the data returns -1 with the cursor unmoved.
// Landing exactly at the end is allowed, as libvorbisfile seeks there to learn the length through
// TellMemory.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemorySource*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(m->at)
                                                  : ogg_int64_t(m->bytes->size());
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > ogg_int64_t(m->bytes->size())) return -1;
    m->at = std::size_t(to);
    return 0;
}

long TellMemory(void* source) {
    return long(static_cast<MemorySource*>(source)->at);
}
}  // namespace

std::optional<Clip> DecodeOgg(const std::vector<std::uint8_t>& bytes, std::string* error) {
    MemorySource source{&bytes};
    OggVorbis_File vf;
    // There is no close callback because the bytes stay the caller's.
    const ov_callbacks callbacks = {&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    const int rc = ov_open_callbacks(&source, &vf, nullptr, 0, callbacks);
    if (rc != 0) {
        if (error) *error = "vorbisfile could not open the stream (error " + std::to_string(rc) + ")";
        return std::nullopt;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    Clip clip;
    clip.rate = info ? int(info->rate) : 0;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(&vf, &pcm, 4096, &link);
        // A hole is a negative code for a gap in the data, so it must be tested before the check
        // below, which would end decoding there.
        if (got == OV_HOLE) continue;
        if (got <= 0) break;
        // Mono is all the generator writes; the first channel is the clip.
        for (long i = 0; i < got; ++i) clip.samples.push_back(pcm[0][i]);
    }
    ov_clear(&vf);
    return clip;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The old contents of `out` are replaced only after the file has opened; an empty file gives
    // an empty vector and true.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace mower::soundgen
