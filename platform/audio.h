// The audio device: clips and sources. Game code uses the AudioSource component; this is the
// contract a backend implements. Pitch is a playback-rate factor (1 = as recorded), clamped to
// [0, 255], the range audio libraries accept. Volume is linear gain in [0, 1].
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mower {

using AudioClipId = std::uint32_t;   // 0 = no clip
using AudioVoiceId = std::uint32_t;  // 0 = no voice

class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;

    // Loads an OGG Vorbis (or WAV) file. `stream` decodes while playing (music) instead of
    // decoding whole up front. Returns 0 with an error log line when the file does not decode.
    virtual AudioClipId LoadClip(const std::string& path, bool stream) = 0;
    // Length of a clip in seconds (0 for an unknown clip).
    virtual float ClipLength(AudioClipId clip) const = 0;

    virtual AudioVoiceId CreateVoice() = 0;
    virtual void DestroyVoice(AudioVoiceId voice) = 0;
    virtual void SetClip(AudioVoiceId voice, AudioClipId clip) = 0;
    virtual void Play(AudioVoiceId voice) = 0;  // from the start
    virtual void Stop(AudioVoiceId voice) = 0;
    virtual bool IsPlaying(AudioVoiceId voice) const = 0;
    virtual void SetLoop(AudioVoiceId voice, bool loop) = 0;
    virtual void SetMute(AudioVoiceId voice, bool mute) = 0;
    virtual void SetPitch(AudioVoiceId voice, float pitch) = 0;
    virtual void SetVolume(AudioVoiceId voice, float volume) = 0;

    // Refills streaming voices and retires finished ones; called once per frame with the real
    // seconds since the last call (the null device advances its voices by it).
    virtual void Update(float realDeltaSeconds) = 0;
};

// Backends. The null device keeps every state (playing, loop, pitch, mute) and advances playing
// voices by the real time passed to Update() so that `IsPlaying` turns false at a clip's end;
// it is what tests and the headless runner use.
std::unique_ptr<IAudioDevice> MakeNullAudio();

// The process-wide audio device.
class Audio {
public:
    static void Install(std::unique_ptr<IAudioDevice> device);
    static IAudioDevice& Device();
};

}  // namespace mower

// ---------------------------------------------------------------------------------------------
// The AudioSource component: one voice of the process-wide device per source, created when the
// source is first enabled and destroyed with it. Clips are sound resources by name
// ("sounds/effect_0.ogg"), loaded once and shared. Settings written straight to the fields
// (mute, pitch, volume, loop) reach the device at the end of the frame; the setters apply at
// once. `isPlaying` is refreshed from the device every frame (and by Play/Stop), so it turns
// false when a clip has played out. Disabling the source stops it.

#include "platform/component.h"

namespace mower {

class AudioSource : public Component {
    MOWER_COMPONENT(AudioSource, Component)
public:
    std::string clip;         // sound resource name; "" = none
    bool playOnAwake = true;  // start the clip whenever the source is enabled
    bool loop = false;
    bool mute = false;       // a muted source keeps playing silently
    float pitch = 1.0f;      // playback-rate factor
    float volume = 1.0f;     // linear gain 0..1
    bool stream = false;     // decode while playing (long music tracks)
    bool isPlaying = false;  // read-only: the device's state, refreshed every frame
    static void Reflect(TypeBuilder<AudioSource>& t);

    // Sets the clip by resource name (stops what was playing, as a device source does).
    void SetClip(const std::string& name);
    // Loads a clip into the process's clip cache now (as SetClip would at its first use), so a
    // sound first played mid-match costs no load then. A missing clip logs as SetClip's does.
    static void PreloadClip(const std::string& name, bool stream = false);
    // Room for clip names this long, so a source that switches between clips allocates nothing.
    void ReserveClipName(std::size_t size);
    void Play();  // from the start
    void Stop();
    void SetMute(bool value);
    void SetPitch(float value);
    void SetVolume(float value);
    void SetLoop(bool value);
    // The device's own answer, for callers that cannot wait for the frame's refresh.
    bool IsPlayingNow() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Pushes field changes to the device and refreshes isPlaying (the engine calls this each frame).
    void Sync();

private:
    bool EnsureVoice();
    void LoadClipIfChanged();
    AudioVoiceId voice_ = 0;
    AudioClipId loadedClip_ = 0;
    std::string loadedName_;
    bool loadedStream_ = false;
    // What the device was last told, so field writes can be found and applied.
    bool appliedLoop_ = false, appliedMute_ = false;
    float appliedPitch_ = 1.0f, appliedVolume_ = 1.0f;
};

}  // namespace mower
