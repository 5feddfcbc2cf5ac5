// The AudioSource component against a recording device: one voice per enabled source, settings
// written to the fields reach the device, the device advances once per frame on real time,
// clips load once, and isPlaying follows the device.
#include <gtest/gtest.h>

#include <map>

#include "core/engine_fixture.h"
#include "platform/audio.h"

namespace mower {
namespace {

// Remembers what it was told; voices play for `clipLength` real seconds.
class RecordingAudio final : public IAudioDevice {
public:
    // The state the device holds for one voice. left is the real time still to play, already
    // divided by pitch, and it only means something while playing is true.
    struct Voice {
        AudioClipId clip = 0;
        bool playing = false, loop = false, mute = false;
        float pitch = 1, volume = 1;
        double left = 0;
    };
    std::map<AudioVoiceId, Voice> voices;
    std::map<std::string, int> loads;  // path -> LoadClip calls
    int updates = 0;
    float lastDelta = 0;
    float clipLength = 0.5f;

    // Nothing is opened or decoded: any path gets a fresh non-zero id, even one loaded before.
    // Sharing a clip is therefore up to the caller, and loads shows whether it did.
    AudioClipId LoadClip(const std::string& path, bool) override {
        ++loads[path];
        return ++nextClip_;
    }
    float ClipLength(AudioClipId) const override { return clipLength; }
    AudioVoiceId CreateVoice() override {
        voices[++nextVoice_] = Voice{};
        return nextVoice_;
    }
    void DestroyVoice(AudioVoiceId v) override { voices.erase(v); }
    // Stops the voice even when c is the clip it already has.
    void SetClip(AudioVoiceId v, AudioClipId c) override {
        voices[v].clip = c;
        voices[v].playing = false;
    }
    // A voice without a clip stays silent. The length is fixed here from the current pitch: 0.5 s
    // at pitch 0.8 gives 0.625 s, and a later SetPitch does not change what is left.
    void Play(AudioVoiceId v) override {
        voices[v].playing = voices[v].clip != 0;
        voices[v].left = clipLength / voices[v].pitch;
    }
    void Stop(AudioVoiceId v) override { voices[v].playing = false; }
    bool IsPlaying(AudioVoiceId v) const override {
        // Looked up with find because operator[] would add an entry for a destroyed id, and is not
        // available in a const method.
        auto it = voices.find(v);
        return it != voices.end() && it->second.playing;
    }
    void SetLoop(AudioVoiceId v, bool on) override { voices[v].loop = on; }
    void SetMute(AudioVoiceId v, bool on) override { voices[v].mute = on; }
    void SetPitch(AudioVoiceId v, float p) override { voices[v].pitch = p; }
    void SetVolume(AudioVoiceId v, float g) override { voices[v].volume = g; }
    void Update(float dt) override {
        ++updates;
        lastDelta = dt;
        // The order of the tests matters: a looping voice stops at !v.loop, so its time left is
        // not counted down.
        for (auto& [id, v] : voices)
            if (v.playing && !v.loop && (v.left -= dt) <= 0) v.playing = false;
    }

private:
    // Raised before use, so the first id is 1 and 0 stays free to mean no clip.
    AudioClipId nextClip_ = 0;
    AudioVoiceId nextVoice_ = 0;
};

const char* kScene = R"({"roots": [
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "sounds/a.ogg", "loop": true, "pitch": 0.8}]},
  {"name": "Click", "components": [{"type": "AudioSource", "clip": "sounds/a.ogg", "playOnAwake": false}]},
  {"name": "Off", "active": false, "components": [{"type": "AudioSource", "clip": "sounds/a.ogg"}]}
]})";

class AudioSourceTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto owned = std::make_unique<RecordingAudio>();
        // Install takes the ownership, so a plain pointer is kept for the checks. It is valid
        // until TearDown installs nullptr. The device has to be in place before the scene loads,
        // as loading creates the voices.
        audio = owned.get();
        Audio::Install(std::move(owned));
        WriteResource("sounds/a.ogg", "not decoded by the recording device");
        WriteScene("Sounds", kScene);
        LoadNow("Sounds");
        music = FindByPath("Music")->GetComponent<AudioSource>();
        click = FindByPath("Click")->GetComponent<AudioSource>();
    }
    void TearDown() override {
        // The engine goes down first, while the device that holds the voices is still installed.
        EngineTest::TearDown();
        Audio::Install(nullptr);
    }
    // Holds only for the two voices made on load; any source but music maps to id 2. Indexing a
    // destroyed voice would add an empty one and upset the voice count.
    RecordingAudio::Voice& VoiceOf(AudioSource* s) {
        // The voices are made in creation order: Music, then Click.
        return audio->voices[s == music ? 1 : 2];
    }
    RecordingAudio* audio = nullptr;
    AudioSource* music = nullptr;
    AudioSource* click = nullptr;
};

TEST_F(AudioSourceTest, EnabledSourcesGetOneVoiceEachAndPlayOnAwakeStarts) {
    EXPECT_EQ(audio->voices.size(), 2u) << "the inactive source makes no voice";
    EXPECT_TRUE(music->isPlaying);
    EXPECT_FALSE(click->isPlaying);
    EXPECT_TRUE(VoiceOf(music).loop);
    EXPECT_FLOAT_EQ(VoiceOf(music).pitch, 0.8f);
    ASSERT_EQ(audio->loads.size(), 1u);
    EXPECT_EQ(audio->loads.begin()->first, Resources::PathOf("sounds/a.ogg"));
    EXPECT_EQ(audio->loads.begin()->second, 1) << "both sources share one loaded clip";

    for (GameObject* root : SceneManager::RootObjects())
        if (root->name() == "Off") root->SetActive(true);
    EXPECT_EQ(audio->voices.size(), 3u);

    Destroy(FindByPath("Music"));
    Frame();
    EXPECT_EQ(audio->voices.size(), 2u) << "the voice goes with its source";
}

TEST_F(AudioSourceTest, IsPlayingFollowsTheDeviceAndTheDeviceRunsOnRealTime) {
    click->Play();
    EXPECT_TRUE(click->isPlaying);
    Time::SetTimeScale(0);  // a paused game still hears its sounds end
    int before = audio->updates;
    // 20 frames are 0.33 s, short of the 0.5 s clip; the 15 below bring it to 0.58 s. Both checks
    // stay clear of frame 30, where rounding would decide.
    Frame(20);
    EXPECT_EQ(audio->updates - before, 20) << "one device update per frame";
    EXPECT_FLOAT_EQ(audio->lastDelta, 1.0f / 60.0f);
    EXPECT_TRUE(click->isPlaying);
    Frame(15);
    EXPECT_FALSE(click->isPlaying) << "0.5 s of clip has played out after 35 frames";
    Time::SetTimeScale(1);
}

TEST_F(AudioSourceTest, FieldWritesReachTheDeviceByTheEndOfTheFrame) {
    click->mute = true;
    click->volume = 0.25f;
    // The plain field write has not reached the device yet; the frame carries it over.
    EXPECT_FALSE(VoiceOf(click).mute);
    Frame();
    EXPECT_TRUE(VoiceOf(click).mute);
    EXPECT_FLOAT_EQ(VoiceOf(click).volume, 0.25f);
    click->SetPitch(1.5f);
    EXPECT_FLOAT_EQ(VoiceOf(click).pitch, 1.5f) << "setters apply at once";
}

TEST_F(AudioSourceTest, ChangingTheClipStopsAndDisablingStops) {
    music->SetClip("sounds/a.ogg");
    EXPECT_FALSE(music->isPlaying) << "setting a clip stops, even the same clip";
    // Started again so that the checks after SetEnabled see a playing voice stop, not one SetClip
    // had already silenced.
    music->Play();
    music->SetEnabled(false);
    EXPECT_FALSE(music->isPlaying);
    EXPECT_FALSE(VoiceOf(music).playing);
}

TEST_F(AudioSourceTest, AMissingClipLogsOnceAndStaysSilent) {
    Log::TakeCaptured();
    // The recording device would accept and play this path, so the silence has to come from the
    // component's side.
    click->SetClip("sounds/none.ogg");
    click->Play();
    // The second Play shows that the failure is not logged again on each try.
    click->Play();
    EXPECT_FALSE(click->isPlaying);
    int lines = 0;
    for (const LogLine& l : Log::TakeCaptured()) lines += l.text.find("sounds/none.ogg") != std::string::npos;
    EXPECT_EQ(lines, 1);
    click->SetClip("../outside.ogg");
    click->Play();
    EXPECT_FALSE(click->isPlaying) << "a name outside the resources is never opened";
}

}  // namespace
}  // namespace mower
