// The null audio device and the Audio facade: clip lengths from real files, voices that end when
// their clip has played at their pitch, loops, stop and restart, kept settings, bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/test_wav.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace mower {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class NullAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Half a second and a quarter of a second of tone.
        test::WriteFile(halfSecond_, test::WavBytes(test::SineTone(440, 8000, 4000, 1)));
        test::WriteFile(quarterSecond_, test::WavBytes(test::SineTone(440, 22050, 5512, 2), {2, 22050}));
        Log::TakeCaptured();
        clip_ = audio_->LoadClip(halfSecond_, false);
        ASSERT_NE(clip_, 0u);
        voice_ = audio_->CreateVoice();
        audio_->SetClip(voice_, clip_);
    }

    // Frames of 1/60 s run until the voice stops, in seconds; capped at `limit`.
    float SecondsUntilSilent(float limit = 10.0f) {
        float t = 0.0f;
        while (audio_->IsPlaying(voice_) && t < limit) {
            audio_->Update(kFrame);
            t += kFrame;
        }
        return t;
    }

    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) audio_->Update(kFrame);
    }

    test::TempDir dir_;
    std::string halfSecond_ = dir_.File("half.wav");
    std::string quarterSecond_ = dir_.File("quarter.wav");
    std::unique_ptr<IAudioDevice> audio_ = MakeNullAudio();
    AudioClipId clip_ = 0;
    AudioVoiceId voice_ = 0;
};

TEST_F(NullAudioTest, ClipLengthComesFromTheFile) {
    EXPECT_FLOAT_EQ(audio_->ClipLength(clip_), 0.5f);
    const AudioClipId stereo = audio_->LoadClip(quarterSecond_, true);
    EXPECT_NEAR(audio_->ClipLength(stereo), 5512.0 / 22050.0, 1e-6);
    const AudioClipId ogg =
        audio_->LoadClip(std::string(MOWER_SOURCE_DIR) + "/tests/core/data/tone_440hz_mono.ogg", true);
    EXPECT_NEAR(audio_->ClipLength(ogg), 0.5, 0.001);
    // The same file twice is the same clip.
    EXPECT_EQ(audio_->LoadClip(halfSecond_, false), clip_);
    EXPECT_EQ(audio_->ClipLength(0), 0.0f);
    EXPECT_EQ(audio_->ClipLength(12345), 0.0f);
}

TEST_F(NullAudioTest, PlaysForTheClipLengthAtItsPitch) {
    const struct {
        float pitch;
        float seconds;
    } cases[] = {{1.0f, 0.5f}, {2.0f, 0.25f}, {0.5f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        audio_->SetPitch(voice_, c.pitch);
        audio_->Play(voice_);
        EXPECT_TRUE(audio_->IsPlaying(voice_));
        EXPECT_NEAR(SecondsUntilSilent(), c.seconds, kFrame * 1.01f);
    }
}

TEST_F(NullAudioTest, PitchChangedWhilePlayingAppliesFromThen) {
    audio_->Play(voice_);
    Run(0.25f);  // half the clip at pitch 1
    ASSERT_TRUE(audio_->IsPlaying(voice_));
    audio_->SetPitch(voice_, 2.0f);
    EXPECT_NEAR(SecondsUntilSilent(), 0.125f, kFrame * 1.01f);
}

TEST_F(NullAudioTest, LoopPlaysOnUntilSwitchedOff) {
    audio_->SetLoop(voice_, true);
    audio_->Play(voice_);
    Run(3.3f);
    EXPECT_TRUE(audio_->IsPlaying(voice_));
    // One long frame wraps instead of ending the loop.
    audio_->Update(7.9f);
    EXPECT_TRUE(audio_->IsPlaying(voice_));
    audio_->SetLoop(voice_, false);
    EXPECT_LE(SecondsUntilSilent(), 0.5f + kFrame);
}

TEST_F(NullAudioTest, StopAndPlayRestartFromTheTop) {
    audio_->Play(voice_);
    Run(0.4f);
    audio_->Stop(voice_);
    EXPECT_FALSE(audio_->IsPlaying(voice_));
    Run(1.0f);
    EXPECT_FALSE(audio_->IsPlaying(voice_));

    audio_->Play(voice_);
    Run(0.4f);
    audio_->Play(voice_);  // again while playing: from the start
    EXPECT_NEAR(SecondsUntilSilent(), 0.5f, kFrame * 1.01f);
}

TEST_F(NullAudioTest, SettingsOutliveStopAndClipChanges) {
    audio_->SetPitch(voice_, 2.0f);
    audio_->SetMute(voice_, true);
    audio_->SetVolume(voice_, 0.3f);
    audio_->Play(voice_);
    // Muted is not stopped: it runs to its end as if heard.
    EXPECT_NEAR(SecondsUntilSilent(), 0.25f, kFrame * 1.01f);

    const AudioClipId other = audio_->LoadClip(quarterSecond_, false);
    audio_->Play(voice_);
    audio_->SetClip(voice_, other);  // a new clip stops the old one
    EXPECT_FALSE(audio_->IsPlaying(voice_));
    audio_->Play(voice_);
    EXPECT_NEAR(SecondsUntilSilent(), 0.125f, kFrame * 1.01f);
}

TEST_F(NullAudioTest, NaNPitchIsRefusedWithALogLine) {
    audio_->SetPitch(voice_, 2.0f);
    audio_->SetPitch(voice_, std::numeric_limits<float>::quiet_NaN());
    audio_->SetVolume(voice_, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Log::TakeCaptured().size(), 2u);
    audio_->Play(voice_);
    EXPECT_NEAR(SecondsUntilSilent(), 0.25f, kFrame * 1.01f);
}

TEST_F(NullAudioTest, VoicesWithoutAClipOrDestroyedStaySilent) {
    const AudioVoiceId empty = audio_->CreateVoice();
    audio_->Play(empty);
    EXPECT_FALSE(audio_->IsPlaying(empty));
    audio_->SetClip(empty, 999);  // unknown clip: as none, and said so
    EXPECT_EQ(Log::TakeCaptured().size(), 1u);
    audio_->Play(empty);
    EXPECT_FALSE(audio_->IsPlaying(empty));

    audio_->Play(voice_);
    audio_->DestroyVoice(voice_);
    EXPECT_FALSE(audio_->IsPlaying(voice_));
    // A stale id is a no-op, and ids are not handed out again.
    audio_->Play(voice_);
    audio_->SetPitch(voice_, 3.0f);
    EXPECT_FALSE(audio_->IsPlaying(voice_));
    EXPECT_NE(audio_->CreateVoice(), voice_);
}

TEST_F(NullAudioTest, BadFilesLoadAsNoClipWithALogLine) {
    test::WriteFile(dir_.File("junk.ogg"), {'n', 'o', 'p', 'e'});
    for (const std::string& path : {dir_.File("junk.ogg"), dir_.File("missing.wav")}) {
        SCOPED_TRACE(path);
        Log::TakeCaptured();
        EXPECT_EQ(audio_->LoadClip(path, false), 0u);
        EXPECT_EQ(audio_->LoadClip(path, true), 0u);
        const std::vector<LogLine> lines = Log::TakeCaptured();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].level, LogLevel::Error);
        EXPECT_NE(lines[0].text.find(path), std::string::npos);
    }
}

TEST(AudioFacadeTest, NullDeviceUntilInstalledAndAfterUninstall) {
    Audio::Install(nullptr);
    IAudioDevice& fallback = Audio::Device();
    test::TempDir dir;
    test::WriteFile(dir.File("a.wav"), test::WavBytes(test::SineTone(440, 8000, 800, 1)));
    const AudioClipId clip = fallback.LoadClip(dir.File("a.wav"), false);
    ASSERT_NE(clip, 0u);
    EXPECT_FLOAT_EQ(fallback.ClipLength(clip), 0.1f);
    const AudioVoiceId voice = fallback.CreateVoice();
    fallback.SetClip(voice, clip);
    fallback.Play(voice);
    EXPECT_TRUE(fallback.IsPlaying(voice));

    Audio::Install(MakeNullAudio());
    EXPECT_NE(&Audio::Device(), &fallback);
    EXPECT_EQ(Audio::Device().ClipLength(clip), 0.0f);

    // Back to the very same fallback, its voices intact.
    Audio::Install(nullptr);
    EXPECT_EQ(&Audio::Device(), &fallback);
    EXPECT_TRUE(Audio::Device().IsPlaying(voice));
    fallback.DestroyVoice(voice);
}

}  // namespace
}  // namespace mower
