// The OpenAL Soft audio device: whole clips in one AL buffer each, music streamed through a small
// ring of buffers per voice, refilled in Update().
//
// Streams: kStreamBuffers buffers of kStreamBufferSeconds are queued at Play(); Update() takes
// back the processed ones, refills and requeues them, rewinds the decoder when the voice loops,
// and plays the source again if it ran dry between two updates (a long frame). A stream is over
// when its decoder has given its last frame and the source has played the tail. Pitch goes to
// AL_PITCH clamped to [0, 255] (AL refuses negatives); mute is AL_GAIN 0 with the volume kept.
// Limits: see the header. AL errors are logged, never raised.
#include "engine/backends/openal/openal_audio.h"
#include "engine/backends/openal/library_logs.h"
#include "engine/backends/openal/openal_factory.h"

#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define MOWER_AL_LOOPBACK 1
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/log.h"

namespace mower {
namespace {

constexpr float kMaxPitch = 255.0f;

// Logs and clears a pending AL error; true when there was one.
bool AlFailed(const char* what) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return false;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(error));
    Log::Error(std::string("audio: OpenAL error ") + code + " in " + what);
    return true;
}

ALenum FormatOf(const AudioFormatInfo& info) {
    return info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

#if MOWER_AL_LOOPBACK
LPALCRENDERSAMPLESSOFT RenderSamples() {
    static auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return render;
}
#endif

}  // namespace

std::unique_ptr<IAudioDevice> MakeOpenALAudio() {
    if (std::unique_ptr<OpenALAudio> device = OpenALAudio::OpenDefault()) return device;
    return MakeNullAudio();
}

std::unique_ptr<OpenALAudio> OpenALAudio::OpenDefault() {
    QuietAudioLibraryLogs();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        // Normal on a machine without a sound card: one plain line, not an error.
        const std::string reason = TakeAudioLibraryReason();
        Log::Info("audio: no sound output device" + (reason.empty() ? std::string() : " (" + reason + ")") +
                  "; sound is off");
        return nullptr;
    }
    TakeAudioLibraryReason();
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        Log::Error("audio: the sound device refused a mixing context; the game runs silent");
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenALAudio>(new OpenALAudio(device, context, false));
}

#if MOWER_AL_LOOPBACK
std::unique_ptr<OpenALAudio> OpenALAudio::OpenLoopback(int sampleRate) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE || RenderSamples() == nullptr) {
        Log::Error("audio: this OpenAL has no loopback device");
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (device == nullptr || !formatSupported ||
        formatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT) != ALC_TRUE) {
        Log::Error("audio: no loopback device for 16-bit stereo at " + std::to_string(sampleRate) + " Hz");
        if (device != nullptr) alcCloseDevice(device);
        return nullptr;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        Log::Error("audio: the loopback device refused a mixing context");
        if (context != nullptr) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::unique_ptr<OpenALAudio>(new OpenALAudio(device, context, true));
}
#else
// The browser's OpenAL has no loopback device (tests render through the desktop library).
std::unique_ptr<OpenALAudio> OpenALAudio::OpenLoopback(int) {
    Log::Error("audio: this OpenAL has no loopback device");
    return nullptr;
}
#endif

OpenALAudio::OpenALAudio(ALCdevice* device, ALCcontext* context, bool loopback)
    : device_(device), context_(context), loopback_(loopback) {
    alGetError();
}

OpenALAudio::~OpenALAudio() {
    Bind();
    for (auto& [id, v] : voices_) {
        Halt(v);
        alDeleteSources(1, &v.source);
        if (v.buffers[0] != 0) alDeleteBuffers(kStreamBuffers, v.buffers.data());
    }
    for (auto& [id, clip] : clips_) {
        if (clip.buffer != 0) alDeleteBuffers(1, &clip.buffer);
    }
    alGetError();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

bool OpenALAudio::RenderLoopback(std::int16_t* out, int frames) {
    if (!loopback_ || frames <= 0) return false;
#if MOWER_AL_LOOPBACK
    Bind();
    RenderSamples()(device_, out, frames);
    return true;
#else
    (void)out;
    return false;
#endif
}

void OpenALAudio::Bind() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

OpenALAudio::Voice* OpenALAudio::Find(AudioVoiceId voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

const OpenALAudio::Clip* OpenALAudio::FindClip(AudioClipId clip) const {
    auto it = clips_.find(clip);
    return it == clips_.end() ? nullptr : &it->second;
}

AudioClipId OpenALAudio::LoadClip(const std::string& path, bool stream) {
    auto known = byPath_.find({path, stream});
    if (known != byPath_.end()) return known->second;
    Bind();
    Clip clip;
    clip.path = path;
    clip.stream = stream;
    if (stream) {
        // Each voice opens its own reader at Play(); here we only check the file and learn its length.
        std::unique_ptr<AudioDecoder> decoder = AudioDecoder::Open(path);
        if (!decoder) return 0;
        clip.info = decoder->Info();
    } else {
        std::optional<PcmClip> pcm = AudioDecoder::DecodeAll(path);
        if (!pcm) return 0;
        clip.info = pcm->info;
        alGenBuffers(1, &clip.buffer);
        if (AlFailed("alGenBuffers")) return 0;
        alBufferData(clip.buffer, FormatOf(clip.info), pcm->samples.data(),
                     ALsizei(pcm->samples.size() * sizeof(std::int16_t)), clip.info.sampleRate);
        if (AlFailed(("alBufferData for '" + path + "'").c_str())) {
            alDeleteBuffers(1, &clip.buffer);
            return 0;
        }
    }
    const AudioClipId id = nextClip_++;
    clips_.emplace(id, std::move(clip));
    byPath_[{path, stream}] = id;
    return id;
}

float OpenALAudio::ClipLength(AudioClipId clip) const {
    const Clip* c = FindClip(clip);
    return c ? c->info.Seconds() : 0.0f;
}

AudioVoiceId OpenALAudio::CreateVoice() {
    Bind();
    ALuint source = 0;
    alGenSources(1, &source);
    if (AlFailed("alGenSources (too many voices?)")) return 0;
    // Game sounds are 2D: pinned to the listener, never attenuated by distance.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    const AudioVoiceId id = nextVoice_++;
    voices_[id].source = source;
    return id;
}

void OpenALAudio::DestroyVoice(AudioVoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    Bind();
    Halt(*v);
    alDeleteSources(1, &v->source);
    if (v->buffers[0] != 0) alDeleteBuffers(kStreamBuffers, v->buffers.data());
    AlFailed("DestroyVoice");
    voices_.erase(voice);
}

void OpenALAudio::Halt(Voice& v) {
    alSourceStop(v.source);
    // Detaching also empties a stream's queue, so its buffers can be refilled or freed.
    alSourcei(v.source, AL_BUFFER, 0);
    v.streaming = false;
    v.streamEnded = false;
}

void OpenALAudio::SetClip(AudioVoiceId voice, AudioClipId clip) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    Bind();
    Halt(*v);
    if (clip != 0 && FindClip(clip) == nullptr) {
        Log::Error("audio: unknown clip " + std::to_string(clip) + "; the voice is left without one");
        clip = 0;
    }
    v->clip = clip;
    v->decoder.reset();
}

void OpenALAudio::Play(AudioVoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    Bind();
    Halt(*v);
    const Clip* clip = FindClip(v->clip);
    if (clip == nullptr) return;
    if (clip->stream) {
        StartStream(*v, *clip);
    } else {
        alSourcei(v->source, AL_LOOPING, v->loop ? AL_TRUE : AL_FALSE);
        alSourcei(v->source, AL_BUFFER, ALint(clip->buffer));
        alSourcePlay(v->source);
    }
    AlFailed("Play");
}

void OpenALAudio::Stop(AudioVoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    Bind();
    Halt(*v);
    AlFailed("Stop");
}

void OpenALAudio::StartStream(Voice& v, const Clip& clip) {
    // Streams loop by rewinding their decoder; AL looping would replay only the queued buffers.
    alSourcei(v.source, AL_LOOPING, AL_FALSE);
    if (v.buffers[0] == 0) {
        alGenBuffers(kStreamBuffers, v.buffers.data());
        if (AlFailed("alGenBuffers for a stream")) {
            v.buffers.fill(0);
            return;
        }
    }
    if (!v.decoder) {
        v.decoder = AudioDecoder::Open(clip.path);
        if (!v.decoder) return;
    } else if (!v.decoder->Rewind()) {
        return;
    }
    int queued = 0;
    for (ALuint buffer : v.buffers) {
        if (!FillStreamBuffer(v, buffer)) break;
        alSourceQueueBuffers(v.source, 1, &buffer);
        ++queued;
    }
    if (queued == 0) return;
    v.streaming = true;
    alSourcePlay(v.source);
}

bool OpenALAudio::FillStreamBuffer(Voice& v, ALuint buffer) {
    const AudioFormatInfo& info = v.decoder->Info();
    const auto want = std::size_t(std::max(1.0f, float(info.sampleRate) * kStreamBufferSeconds));
    scratch_.resize(want * info.channels);
    std::size_t filled = 0;
    bool rewoundEmpty = false;  // a rewind that yields nothing must not spin forever
    while (filled < want) {
        const std::size_t got = v.decoder->Read(scratch_.data() + filled * info.channels, want - filled);
        if (got > 0) {
            filled += got;
            rewoundEmpty = false;
            continue;
        }
        if (!v.loop || rewoundEmpty || !v.decoder->Rewind()) {
            v.streamEnded = true;
            break;
        }
        rewoundEmpty = true;
    }
    if (filled == 0) return false;
    alBufferData(buffer, FormatOf(info), scratch_.data(),
                 ALsizei(filled * info.channels * sizeof(std::int16_t)), info.sampleRate);
    return !AlFailed("alBufferData for a stream");
}

void OpenALAudio::UpdateStream(Voice& v) {
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(v.source, 1, &buffer);
        if (!v.streamEnded && FillStreamBuffer(v, buffer)) alSourceQueueBuffers(v.source, 1, &buffer);
    }
    ALint state = AL_STOPPED;
    ALint queued = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_PLAYING) {
        // Stopped with fresh buffers queued: it ran dry between two updates, so go on.
        if (queued > 0) {
            alSourcePlay(v.source);
        } else {
            v.streaming = false;
        }
    }
}

bool OpenALAudio::IsPlaying(AudioVoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    const Voice& v = it->second;
    Bind();
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
    // A stream that ran dry still has music to come; the next Update() plays it again.
    return v.streaming && !v.streamEnded;
}

void OpenALAudio::SetLoop(AudioVoiceId voice, bool loop) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    Bind();
    v->loop = loop;
    const Clip* clip = FindClip(v->clip);
    if (clip != nullptr && clip->stream) {
        // Looping switched on while the tail plays: carry on from the top.
        if (loop && v->streaming && v->streamEnded && v->decoder->Rewind()) v->streamEnded = false;
    } else {
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
}

void OpenALAudio::SetMute(AudioVoiceId voice, bool mute) {
    Voice* v = Find(voice);
    if (v == nullptr) return;
    v->mute = mute;
    ApplyGain(*v);
}

void OpenALAudio::SetPitch(AudioVoiceId voice, float pitch) {
    if (std::isnan(pitch)) {
        Log::Error("audio: pitch NaN ignored");
        return;
    }
    Voice* v = Find(voice);
    if (v == nullptr) return;
    Bind();
    v->pitch = std::clamp(pitch, 0.0f, kMaxPitch);
    alSourcef(v->source, AL_PITCH, v->pitch);
}

void OpenALAudio::SetVolume(AudioVoiceId voice, float volume) {
    if (std::isnan(volume)) {
        Log::Error("audio: volume NaN ignored");
        return;
    }
    Voice* v = Find(voice);
    if (v == nullptr) return;
    v->volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyGain(*v);
}

void OpenALAudio::ApplyGain(const Voice& v) {
    Bind();
    alSourcef(v.source, AL_GAIN, v.mute ? 0.0f : v.volume);
}

void OpenALAudio::Update(float /*realDeltaSeconds*/) {
    Bind();
    for (auto& [id, v] : voices_) {
        if (v.streaming) UpdateStream(v);
    }
    AlFailed("Update");
}

}  // namespace mower
