// The OpenAL Soft audio device. The program gets it through MakeOpenALAudio()
// (engine/backends/openal/openal_factory.h); this header exists for the loopback device, which mixes only
// when asked so tests can inspect the sound that would have reached the speakers.
//
// Limits: one context per device; every call makes this device's context current first, so two
// devices may live side by side but not on two threads. Voices are 2D (relative to the
// listener, no distance attenuation). Clips are never unloaded before the device closes.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/audio_decoder.h"
#include "platform/audio.h"

namespace mower {

class OpenALAudio final : public IAudioDevice {
public:
    // The system's default output; nullptr (after one log line) when there is none.
    static std::unique_ptr<OpenALAudio> OpenDefault();
    // A device that renders 16-bit stereo at `sampleRate` only inside RenderLoopback();
    // nullptr (after one log line) when the library lacks ALC_SOFT_loopback.
    static std::unique_ptr<OpenALAudio> OpenLoopback(int sampleRate);

    ~OpenALAudio() override;
    OpenALAudio(const OpenALAudio&) = delete;
    OpenALAudio& operator=(const OpenALAudio&) = delete;

    // Mixes `frames` stereo frames into `out` (2 * frames values). False unless loopback.
    bool RenderLoopback(std::int16_t* out, int frames);

    AudioClipId LoadClip(const std::string& path, bool stream) override;
    float ClipLength(AudioClipId clip) const override;
    AudioVoiceId CreateVoice() override;
    void DestroyVoice(AudioVoiceId voice) override;
    void SetClip(AudioVoiceId voice, AudioClipId clip) override;
    void Play(AudioVoiceId voice) override;
    void Stop(AudioVoiceId voice) override;
    bool IsPlaying(AudioVoiceId voice) const override;
    void SetLoop(AudioVoiceId voice, bool loop) override;
    void SetMute(AudioVoiceId voice, bool mute) override;
    void SetPitch(AudioVoiceId voice, float pitch) override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    void Update(float realDeltaSeconds) override;

private:
    // A streamed voice keeps this many buffers of kStreamBufferSeconds queued.
    static constexpr int kStreamBuffers = 4;
    static constexpr float kStreamBufferSeconds = 0.2f;

    struct Clip {
        std::string path;
        AudioFormatInfo info;
        bool stream = false;
        ALuint buffer = 0;  // the whole clip; 0 for streams
    };

    struct Voice {
        ALuint source = 0;
        AudioClipId clip = 0;
        bool loop = false;
        bool mute = false;
        float pitch = 1.0f;
        float volume = 1.0f;  // kept while muted, restored on unmute
        // Streaming only.
        std::unique_ptr<AudioDecoder> decoder;
        std::array<ALuint, kStreamBuffers> buffers{};
        bool streaming = false;    // Play() started it and Stop() has not ended it
        bool streamEnded = false;  // the decoder has given its last frame (not looping)
    };

    OpenALAudio(ALCdevice* device, ALCcontext* context, bool loopback);
    void Bind() const;
    Voice* Find(AudioVoiceId voice);
    const Clip* FindClip(AudioClipId clip) const;
    void Halt(Voice& v);
    void StartStream(Voice& v, const Clip& clip);
    bool FillStreamBuffer(Voice& v, ALuint buffer);
    void UpdateStream(Voice& v);
    void ApplyGain(const Voice& v);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    std::unordered_map<AudioClipId, Clip> clips_;
    std::map<std::pair<std::string, bool>, AudioClipId> byPath_;
    std::unordered_map<AudioVoiceId, Voice> voices_;
    AudioClipId nextClip_ = 1;
    AudioVoiceId nextVoice_ = 1;
    std::vector<std::int16_t> scratch_;
};

}  // namespace mower
