// The process-wide audio device, and the null device that tests and the headless runner use.
//
// The null device makes no sound but keeps every voice's state as a real device would: a voice
// plays from Play() until Stop(), or until Update() has advanced it by its clip's length (real
// seconds times pitch) when it does not loop. Clip lengths come from the files' headers through
// the shared decoder, so a clip that a real device could not load is refused here too. Pitch is
// clamped to [0, 255] and volume to [0, 1]; a NaN is refused with a log line. Not thread-safe.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/core/audio_decoder.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace mower {
namespace {

constexpr float kMaxPitch = 255.0f;

class NullAudio final : public IAudioDevice {
public:
    AudioClipId LoadClip(const std::string& path, bool stream) override {
        auto known = byPath_.find({path, stream});
        if (known != byPath_.end()) return known->second;
        // Opening reads the header only; that is all the length needs.
        std::unique_ptr<AudioDecoder> decoder = AudioDecoder::Open(path);
        if (!decoder) return 0;
        const AudioClipId id = nextClip_++;
        clips_[id] = double(decoder->Info().frames) / decoder->Info().sampleRate;
        byPath_[{path, stream}] = id;
        return id;
    }

    float ClipLength(AudioClipId clip) const override {
        auto it = clips_.find(clip);
        return it == clips_.end() ? 0.0f : float(it->second);
    }

    AudioVoiceId CreateVoice() override {
        const AudioVoiceId id = nextVoice_++;
        voices_[id] = Voice{};
        return id;
    }

    void DestroyVoice(AudioVoiceId voice) override { voices_.erase(voice); }

    void SetClip(AudioVoiceId voice, AudioClipId clip) override {
        if (Voice* v = Find(voice)) {
            if (clip != 0 && !clips_.count(clip)) {
                Log::Error("audio: unknown clip " + std::to_string(clip) + "; the voice is left without one");
                clip = 0;
            }
            // As on a real source: changing the clip stops what was playing.
            v->clip = clip;
            v->playing = false;
            v->position = 0.0;
        }
    }

    void Play(AudioVoiceId voice) override {
        if (Voice* v = Find(voice)) {
            v->playing = v->clip != 0;
            v->position = 0.0;
        }
    }

    void Stop(AudioVoiceId voice) override {
        if (Voice* v = Find(voice)) {
            v->playing = false;
            v->position = 0.0;
        }
    }

    bool IsPlaying(AudioVoiceId voice) const override {
        auto it = voices_.find(voice);
        return it != voices_.end() && it->second.playing;
    }

    void SetLoop(AudioVoiceId voice, bool loop) override {
        if (Voice* v = Find(voice)) v->loop = loop;
    }

    void SetMute(AudioVoiceId voice, bool mute) override {
        if (Voice* v = Find(voice)) v->mute = mute;
    }

    void SetPitch(AudioVoiceId voice, float pitch) override {
        if (std::isnan(pitch)) {
            Log::Error("audio: pitch NaN ignored");
            return;
        }
        if (Voice* v = Find(voice)) v->pitch = std::clamp(pitch, 0.0f, kMaxPitch);
    }

    void SetVolume(AudioVoiceId voice, float volume) override {
        if (std::isnan(volume)) {
            Log::Error("audio: volume NaN ignored");
            return;
        }
        if (Voice* v = Find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
    }

    void Update(float realDeltaSeconds) override {
        if (!(realDeltaSeconds > 0.0f)) return;
        for (auto& [id, v] : voices_) {
            if (!v.playing) continue;
            const double length = clips_.find(v.clip)->second;  // a playing voice has a clip
            v.position += double(realDeltaSeconds) * v.pitch;
            if (v.position < length) continue;
            if (v.loop) {
                v.position = std::fmod(v.position, length);
            } else {
                v.playing = false;
                v.position = 0.0;
            }
        }
    }

private:
    struct Voice {
        AudioClipId clip = 0;
        bool playing = false;
        bool loop = false;
        bool mute = false;  // kept for parity; a muted voice still runs to its end
        float pitch = 1.0f;
        float volume = 1.0f;
        double position = 0.0;  // seconds into the clip, at pitch 1
    };

    Voice* Find(AudioVoiceId voice) {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }

    std::unordered_map<AudioClipId, double> clips_;  // length in seconds
    std::map<std::pair<std::string, bool>, AudioClipId> byPath_;
    std::unordered_map<AudioVoiceId, Voice> voices_;
    AudioClipId nextClip_ = 1;
    AudioVoiceId nextVoice_ = 1;
};

std::unique_ptr<IAudioDevice>& Installed() {
    static std::unique_ptr<IAudioDevice> device;
    return device;
}

// Never destroyed, so a reference taken before Install() stays valid.
IAudioDevice& Fallback() {
    static NullAudio device;
    return device;
}

}  // namespace

std::unique_ptr<IAudioDevice> MakeNullAudio() {
    return std::make_unique<NullAudio>();
}

void Audio::Install(std::unique_ptr<IAudioDevice> device) {
    Installed() = std::move(device);
}

IAudioDevice& Audio::Device() {
    // Until the program installs one (or after it installs nullptr), sounds go nowhere.
    std::unique_ptr<IAudioDevice>& device = Installed();
    return device ? *device : Fallback();
}

}  // namespace mower
