// The AudioSource component and the per-frame audio upkeep: field changes pushed to the device,
// the device advanced by the frame's real time, and every source's isPlaying refreshed.
// Clips are cached by (resource name, streaming) for the installed device; another device, or
// an engine reset, empties the cache, since clip ids belong to the device that made them. A name that is
// not a readable resource logs once and leaves the source silent.
// Limits: sources are not positioned (no 3D attenuation); one clip per source at a time.
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/system.h"
#include "engine/core/world.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace mower {

namespace {

class ClipCache {
public:
    void Clear() {
        for (auto& clips : clips_) clips.clear();
        device_ = nullptr;
    }
    AudioClipId Get(const std::string& name, bool stream) {
        IAudioDevice* device = &Audio::Device();
        if (device != device_) {
            for (auto& clips : clips_) clips.clear();
            device_ = device;
        }
        // Looked up by the caller's string: a clip set every frame costs no copy of its name.
        auto& clips = clips_[stream ? 1 : 0];
        if (auto it = clips.find(name); it != clips.end()) return it->second;
        AudioClipId id = 0;
        if (!Resources::Exists(name))
            Log::Error("AudioSource: no sound resource \"" + name + "\"");
        else if ((id = device->LoadClip(Resources::PathOf(name), stream)) == 0)
            Log::Error("AudioSource: sound \"" + name + "\" does not decode");
        // Failures are kept too, so a bad name logs once.
        clips.emplace(name, id);
        return id;
    }

private:
    IAudioDevice* device_ = nullptr;
    std::map<std::string, AudioClipId, std::less<>> clips_[2];  // [0] loaded whole, [1] streamed
};

ClipCache& Clips() {
    static ClipCache cache;
    return cache;
}

// Advances the device once per frame on real time, so sounds keep their length while the game
// is paused, and brings every source's fields and isPlaying up to date.
class AudioSystem final : public ISystem {
public:
    static AudioSystem& Get() {
        static AudioSystem system;
        static const bool added = (World::Get().AddSystem(&system), true);
        (void)added;
        return system;
    }

    int Order() const override { return 200; }  // after the UI and game systems moved things

    void EndFrame() override {
        Audio::Device().Update(World::Get().unscaledDeltaTime);
        std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
        for (auto& s : sources_) s->Sync();
    }
    // A reset usually comes with a new device, which may sit where the old one was.
    void Reset() override {
        sources_.clear();
        Clips().Clear();
    }

    void Add(AudioSource* source) {
        for (auto& s : sources_)
            if (s.Get() == source) return;
        sources_.push_back(source);
    }

private:
    std::vector<Ref<AudioSource>> sources_;
};

// Registered before main, so no system list is grown while the world walks it.
[[maybe_unused]] AudioSystem& gEarlyAudio = AudioSystem::Get();

}  // namespace

MOWER_REGISTER(AudioSource)

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field(MOWER_MEMBER(clip))
        .Field(MOWER_MEMBER(playOnAwake))
        .Field(MOWER_MEMBER(loop))
        .Field(MOWER_MEMBER(mute))
        .Field(MOWER_MEMBER(pitch))
        .Field(MOWER_MEMBER(volume))
        .Field(MOWER_MEMBER(stream))
        .Field(MOWER_MEMBER(isPlaying))
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
}

bool AudioSource::EnsureVoice() {
    if (voice_) return true;
    voice_ = Audio::Device().CreateVoice();
    if (!voice_) return false;
    IAudioDevice& d = Audio::Device();
    d.SetLoop(voice_, appliedLoop_ = loop);
    d.SetMute(voice_, appliedMute_ = mute);
    d.SetPitch(voice_, appliedPitch_ = pitch);
    d.SetVolume(voice_, appliedVolume_ = volume);
    loadedClip_ = 0;
    loadedName_.clear();
    return true;
}

void AudioSource::LoadClipIfChanged() {
    if (!voice_) return;
    if (clip == loadedName_ && stream == loadedStream_ && (loadedClip_ || clip.empty())) return;
    loadedName_ = clip;
    loadedStream_ = stream;
    loadedClip_ = clip.empty() ? 0 : Clips().Get(clip, stream);
    Audio::Device().SetClip(voice_, loadedClip_);
}

void AudioSource::PreloadClip(const std::string& name, bool stream) {
    if (!name.empty()) Clips().Get(name, stream);
}

void AudioSource::ReserveClipName(std::size_t size) {
    clip.reserve(size);
    loadedName_.reserve(size);
}

void AudioSource::SetClip(const std::string& name) {
    clip = name;
    if (!voice_) return;  // applied when the source is enabled
    LoadClipIfChanged();
    // Setting a clip always stops the source, even when it is the same clip.
    Audio::Device().Stop(voice_);
    isPlaying = false;
}

void AudioSource::Play() {
    if (!EnsureVoice()) return;
    Sync();
    LoadClipIfChanged();
    if (!loadedClip_) {
        if (clip.empty()) Log::Error("AudioSource.Play on " + name() + ": no clip");
        isPlaying = false;
        return;
    }
    Audio::Device().Play(voice_);
    isPlaying = Audio::Device().IsPlaying(voice_);
    AudioSystem::Get().Add(this);
}

void AudioSource::Stop() {
    if (voice_) Audio::Device().Stop(voice_);
    isPlaying = false;
}

void AudioSource::SetMute(bool value) {
    mute = value;
    Sync();
}
void AudioSource::SetPitch(float value) {
    pitch = value;
    Sync();
}
void AudioSource::SetVolume(float value) {
    volume = value;
    Sync();
}
void AudioSource::SetLoop(bool value) {
    loop = value;
    Sync();
}

bool AudioSource::IsPlayingNow() const {
    return voice_ && Audio::Device().IsPlaying(voice_);
}

void AudioSource::Sync() {
    if (!voice_) return;
    IAudioDevice& d = Audio::Device();
    // A NaN would differ from itself every frame; refuse it once and keep the last good value.
    if (std::isnan(pitch)) {
        Log::Error("AudioSource " + name() + ": pitch NaN ignored");
        pitch = appliedPitch_;
    }
    if (std::isnan(volume)) {
        Log::Error("AudioSource " + name() + ": volume NaN ignored");
        volume = appliedVolume_;
    }
    if (loop != appliedLoop_) d.SetLoop(voice_, appliedLoop_ = loop);
    if (mute != appliedMute_) d.SetMute(voice_, appliedMute_ = mute);
    if (pitch != appliedPitch_) d.SetPitch(voice_, appliedPitch_ = pitch);
    if (volume != appliedVolume_) d.SetVolume(voice_, appliedVolume_ = volume);
    isPlaying = d.IsPlaying(voice_);
}

void AudioSource::OnEnable() {
    if (!EnsureVoice()) return;
    AudioSystem::Get().Add(this);
    LoadClipIfChanged();
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    if (voice_) Audio::Device().DestroyVoice(voice_);
    voice_ = 0;
    isPlaying = false;
}

}  // namespace mower
