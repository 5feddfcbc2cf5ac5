// The OpenAL device, heard through a loopback device that mixes only when asked: pitch changes
// the tone, mute is silence that gives the kept volume back, clips end or loop, streams outlive
// their first buffers and recover from running dry. Without loopback (an OpenAL build lacking
// it) the same device is checked for state only, on OpenAL Soft's null output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/test_wav.h"
#include "engine/backends/openal/openal_audio.h"
#include "engine/backends/openal/openal_factory.h"
#include "platform/log.h"

namespace mower {
namespace {

// Before the library reads its configuration: no sound card needed, and none disturbed.
const bool kNullDriver = (setenv("ALSOFT_DRIVERS", "null", 1), true);

constexpr int kRate = 48000;
constexpr int kUpdateFrames = 800;  // one update per 1/60 s of mixing

struct Heard {
    std::vector<std::int16_t> left;
    int Peak() const {
        int peak = 0;
        for (std::int16_t s : left) peak = std::max(peak, std::abs(int(s)));
        return peak;
    }
    // Upward zero crossings per second: a sine's frequency.
    double Hz() const {
        int crossings = 0;
        for (std::size_t i = 1; i < left.size(); ++i) crossings += left[i - 1] < 0 && left[i] >= 0;
        return crossings / (double(left.size()) / kRate);
    }
};

class OpenALLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kNullDriver);
        audio_ = OpenALAudio::OpenLoopback(kRate);
        if (!audio_) FAIL() << "this OpenAL has no ALC_SOFT_loopback (OpenAL Soft has)";
        Log::TakeCaptured();
    }
    void TearDown() override {
        // No AL error may pass silently.
        for (const LogLine& line : Log::TakeCaptured()) ADD_FAILURE() << line.text;
    }

    AudioClipId Tone(const std::string& name, double hz, double seconds, int channels, bool stream) {
        const std::string path = dir_.File(name);
        const int frames = int(seconds * kRate);
        test::WriteFile(path, test::WavBytes(test::SineTone(hz, kRate, frames, channels), {channels, kRate}));
        const AudioClipId clip = audio_->LoadClip(path, stream);
        EXPECT_NE(clip, 0u) << name;
        return clip;
    }

    AudioVoiceId VoiceWith(AudioClipId clip) {
        const AudioVoiceId voice = audio_->CreateVoice();
        EXPECT_NE(voice, 0u);
        audio_->SetClip(voice, clip);
        return voice;
    }

    // Mixes `seconds` in frame-sized steps, updating after each unless told not to.
    Heard Listen(double seconds, bool update = true) {
        Heard heard;
        std::vector<std::int16_t> block(kUpdateFrames * 2);
        for (int done = 0; done < int(seconds * kRate); done += kUpdateFrames) {
            EXPECT_TRUE(audio_->RenderLoopback(block.data(), kUpdateFrames));
            for (int i = 0; i < kUpdateFrames; ++i) heard.left.push_back(block[i * 2]);
            if (update) audio_->Update(float(kUpdateFrames) / kRate);
        }
        return heard;
    }

    test::TempDir dir_;
    std::unique_ptr<OpenALAudio> audio_;
};

TEST_F(OpenALLoopbackTest, PitchScalesTheTone) {
    const AudioClipId clip = Tone("a440.wav", 440, 2.0, 1, false);
    const struct {
        float pitch;
        double hz;
    } cases[] = {{1.0f, 440}, {2.0f, 880}, {0.5f, 220}, {-3.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pitch);
        const AudioVoiceId voice = VoiceWith(clip);
        audio_->SetPitch(voice, c.pitch);
        audio_->Play(voice);
        Listen(0.02);  // past the start-up ramp
        const Heard heard = Listen(0.25);
        EXPECT_NEAR(heard.Hz(), c.hz, c.hz * 0.02 + 1.0);
        // A negative pitch is clamped to a standstill: still playing, nothing moving.
        EXPECT_TRUE(audio_->IsPlaying(voice));
        audio_->DestroyVoice(voice);
    }
    Listen(0.02);  // the fade-out of the last one
    EXPECT_LE(Listen(0.05).Peak(), 1);
}

TEST_F(OpenALLoopbackTest, MuteIsSilenceAndGivesTheKeptVolumeBack) {
    const AudioVoiceId voice = VoiceWith(Tone("a440.wav", 440, 2.0, 1, false));
    audio_->SetLoop(voice, true);
    audio_->Play(voice);
    Listen(0.02);
    const int full = Listen(0.1).Peak();
    ASSERT_GT(full, 5000);

    audio_->SetMute(voice, true);
    Listen(0.02);
    EXPECT_LE(Listen(0.1).Peak(), 1);
    audio_->SetVolume(voice, 0.5f);  // taken while muted, heard on unmute
    EXPECT_LE(Listen(0.1).Peak(), 1);
    EXPECT_TRUE(audio_->IsPlaying(voice));

    audio_->SetMute(voice, false);
    Listen(0.02);
    EXPECT_NEAR(Listen(0.1).Peak(), full / 2, full * 0.05);
}

TEST_F(OpenALLoopbackTest, ClipsEndOrLoop) {
    const AudioClipId clip = Tone("short.wav", 440, 0.2, 1, false);
    const AudioVoiceId once = VoiceWith(clip);
    const AudioVoiceId looped = VoiceWith(clip);
    audio_->SetLoop(looped, true);
    audio_->Play(once);
    audio_->Play(looped);
    Listen(0.3);
    EXPECT_FALSE(audio_->IsPlaying(once));
    EXPECT_TRUE(audio_->IsPlaying(looped));
    EXPECT_GT(Listen(0.3).Peak(), 5000);

    audio_->Stop(looped);
    EXPECT_FALSE(audio_->IsPlaying(looped));
    Listen(0.02);
    EXPECT_LE(Listen(0.1).Peak(), 1);
    // Play again starts over, the loop flag kept.
    audio_->Play(looped);
    Listen(0.5);
    EXPECT_TRUE(audio_->IsPlaying(looped));
}

TEST_F(OpenALLoopbackTest, StreamPlaysPastItsFirstBuffersToTheEnd) {
    // Stereo music of 2 s against 4 x 0.2 s of queue.
    const AudioVoiceId voice = VoiceWith(Tone("music.wav", 440, 2.0, 2, true));
    audio_->Play(voice);
    for (int tenth = 0; tenth < 19; ++tenth) {
        SCOPED_TRACE(tenth);
        const Heard heard = Listen(0.1);
        ASSERT_TRUE(audio_->IsPlaying(voice));
        if (tenth > 0) {
            EXPECT_NEAR(heard.Hz(), 440, 10);
        }
        EXPECT_GT(heard.Peak(), 5000);
    }
    Listen(0.2);
    EXPECT_FALSE(audio_->IsPlaying(voice));
    EXPECT_LE(Listen(0.1).Peak(), 1);
}

TEST_F(OpenALLoopbackTest, StreamAtPitchTwoEndsInHalfTheTime) {
    const AudioVoiceId voice = VoiceWith(Tone("music.wav", 440, 2.0, 1, true));
    audio_->SetPitch(voice, 2.0f);
    audio_->Play(voice);
    Listen(0.9);
    EXPECT_TRUE(audio_->IsPlaying(voice));
    Listen(0.2);
    EXPECT_FALSE(audio_->IsPlaying(voice));
}

TEST_F(OpenALLoopbackTest, LoopedStreamRewinds) {
    const AudioVoiceId voice = VoiceWith(Tone("loop.wav", 440, 0.5, 1, true));
    audio_->SetLoop(voice, true);
    audio_->Play(voice);
    Listen(1.6);
    EXPECT_TRUE(audio_->IsPlaying(voice));
    EXPECT_GT(Listen(0.3).Peak(), 5000);
    audio_->SetLoop(voice, false);
    Listen(1.2);  // what is queued, then the rest of one pass at most
    EXPECT_FALSE(audio_->IsPlaying(voice));
}

TEST_F(OpenALLoopbackTest, StreamThatRanDryPlaysOnAtTheNextUpdate) {
    const AudioVoiceId voice = VoiceWith(Tone("music.wav", 440, 3.0, 1, true));
    audio_->Play(voice);
    // A frame far longer than the queue: the source stops with music still to come.
    Listen(1.2, false);
    EXPECT_TRUE(audio_->IsPlaying(voice));
    audio_->Update(1.2f);
    Listen(0.02);
    const Heard heard = Listen(0.5);
    EXPECT_GT(heard.Peak(), 5000);
    EXPECT_NEAR(heard.Hz(), 440, 10);
    EXPECT_TRUE(audio_->IsPlaying(voice));
}

TEST_F(OpenALLoopbackTest, StoppedOrDestroyedStreamsGoQuiet) {
    const AudioClipId clip = Tone("music.wav", 440, 2.0, 1, true);
    const AudioVoiceId stopped = VoiceWith(clip);
    const AudioVoiceId destroyed = VoiceWith(clip);
    audio_->Play(stopped);
    audio_->Play(destroyed);
    Listen(0.3);
    audio_->Stop(stopped);
    audio_->DestroyVoice(destroyed);
    EXPECT_FALSE(audio_->IsPlaying(stopped));
    EXPECT_FALSE(audio_->IsPlaying(destroyed));
    Listen(0.02);
    EXPECT_LE(Listen(0.3).Peak(), 1);
    // The stopped one starts over when asked.
    audio_->Play(stopped);
    Listen(1.5);
    EXPECT_TRUE(audio_->IsPlaying(stopped));
}

TEST_F(OpenALLoopbackTest, VorbisClipsPlayWholeAndStreamed) {
    const std::string path = std::string(MOWER_SOURCE_DIR) + "/tests/core/data/tone_440hz_mono.ogg";
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream);
        const AudioVoiceId voice = VoiceWith(audio_->LoadClip(path, stream));
        audio_->Play(voice);
        Listen(0.05);
        EXPECT_NEAR(Listen(0.3).Hz(), 440, 10);
        Listen(0.25);
        EXPECT_FALSE(audio_->IsPlaying(voice));
        audio_->DestroyVoice(voice);
    }
}

TEST_F(OpenALLoopbackTest, BadFilesLoadAsNoClip) {
    test::WriteFile(dir_.File("bad.wav"), {'R', 'I', 'F', 'F', 1, 2});
    EXPECT_EQ(audio_->LoadClip(dir_.File("bad.wav"), false), 0u);
    EXPECT_EQ(audio_->LoadClip(dir_.File("bad.wav"), true), 0u);
    EXPECT_EQ(Log::TakeCaptured().size(), 2u);
    const AudioVoiceId voice = VoiceWith(0);
    audio_->Play(voice);
    EXPECT_FALSE(audio_->IsPlaying(voice));
}

// The device as the game opens it, on OpenAL Soft's null output (mixing on its own clock).
TEST(OpenALNullDriverTest, OpensAndKeepsState) {
    ASSERT_TRUE(kNullDriver);
    std::unique_ptr<IAudioDevice> audio = MakeOpenALAudio();
    ASSERT_NE(dynamic_cast<OpenALAudio*>(audio.get()), nullptr) << "fell back to the null device";
    test::TempDir dir;
    test::WriteFile(dir.File("a.wav"), test::WavBytes(test::SineTone(440, 8000, 8000, 1)));
    for (bool stream : {false, true}) {
        const AudioClipId clip = audio->LoadClip(dir.File("a.wav"), stream);
        ASSERT_NE(clip, 0u);
        EXPECT_FLOAT_EQ(audio->ClipLength(clip), 1.0f);
        const AudioVoiceId voice = audio->CreateVoice();
        audio->SetClip(voice, clip);
        audio->SetLoop(voice, true);
        audio->Play(voice);
        audio->Update(0.016f);
        EXPECT_TRUE(audio->IsPlaying(voice));
        audio->Stop(voice);
        EXPECT_FALSE(audio->IsPlaying(voice));
    }
}

}  // namespace
}  // namespace mower
