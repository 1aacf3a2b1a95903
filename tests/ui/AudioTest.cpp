/*
 * Moves time on with Seconds() and compares playheads with the time passed, or calls the mixer
 * directly and compares the samples it writes. Clips hold one constant level, so an expected
 * output is plain arithmetic on levels and volumes. Listener pause, listener volume and mixer
 * output are static state that outlives a test, so the fixture puts them back in TearDown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Node.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "support/EngineFixture.h"

namespace vorn {
namespace {

class Audio : public testing::EngineFixture {
protected:
    // The static audio state is reset before the base fixture tears down, or a paused or quiet
    // listener would carry over into the next test.
    void TearDown() override {
        AudioListener::SetPause(false);
        AudioListener::SetVolume(1.f);
        AudioMixer::SetOutput(nullptr);
        EngineFixture::TearDown();
    }
    // A constant-level mono clip of `seconds` at 8 kHz.
    static std::shared_ptr<AudioClip> Tone(float seconds, float level = 0.5f) {
        return AudioClip::Create("tone", 1, 8000,
                                 std::vector<float>(size_t(seconds * 8000), level));
    }
    AudioSource* Source(std::shared_ptr<AudioClip> clip, bool loop = false) {
        auto* s = Node::Create("Speaker")->AddComponent<AudioSource>();
        // With this off, playback waits for an explicit Play(), so a test decides when its clock
        // starts.
        s->playOnAwake = false;
        s->clip = std::move(clip);
        s->loop = loop;
        return s;
    }
};

TEST_F(Audio, ClipStopsPlayingWhenItEndsAndLoopsWrap) {
    AudioSource* once = Source(Tone(0.5f));
    AudioSource* looped = Source(Tone(0.5f), true);
    once->Play();
    looped->Play();
    Seconds(0.3);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 0.3f, 0.03f);
    Seconds(0.4);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(looped->time(), 0.2f, 0.04f);  // 0.7 s into a 0.5 s loop
}

TEST_F(Audio, PauseHoldsThePlayheadAndListenerPauseStopsEveryone) {
    AudioSource* s = Source(Tone(2.f));
    AudioSource* ui = Source(Tone(2.f));
    ui->ignoreListenerPause = true;
    s->Play();
    ui->Play();
    Seconds(0.2);
    s->Pause();
    const float held = s->time();
    Seconds(0.5);
    EXPECT_FLOAT_EQ(s->time(), held);
    s->UnPause();
    AudioListener::SetPause(true);
    const float uiBefore = ui->time();
    Seconds(0.5);
    // The source itself is running again, but the paused listener still holds it at the same
    // position.
    EXPECT_FLOAT_EQ(s->time(), held);
    EXPECT_GT(ui->time(), uiBefore + 0.4f);
    AudioListener::SetPause(false);
    Seconds(0.2);
    EXPECT_GT(s->time(), held + 0.15f);
}

TEST_F(Audio, PitchChangesHowFastTheClipPlays) {
    AudioSource* s = Source(Tone(2.f));
    s->pitch = 2.f;
    s->Play();
    Seconds(0.25);
    // 0.25 s at double speed covers 0.5 s of the clip.
    EXPECT_NEAR(s->time(), 0.5f, 0.05f);
}

TEST_F(Audio, MixerAddsSourcesScaledByVolumeAndClipsAtFullScale) {
    AudioSource* a = Source(Tone(1.f, 0.5f));
    AudioSource* b = Source(Tone(1.f, 0.5f));
    a->volume = 0.5f;
    a->Play();
    b->Play();
    std::vector<float> out(64 * 2);
    // The buffer is interleaved, so 64 frames of 2 channels need 128 floats, and out[10] and
    // out[11] are the two channels of frame 5.
    AudioMixer::Mix(out.data(), 64, 2, 8000);
    EXPECT_NEAR(out[10], 0.75f, 1e-5);  // 0.25 + 0.5, mono copied to both channels
    EXPECT_NEAR(out[11], 0.75f, 1e-5);
    AudioListener::SetVolume(0.5f);
    AudioMixer::Mix(out.data(), 64, 2, 8000);
    // Listener volume scales the sum: 0.75 * 0.5 = 0.375.
    EXPECT_NEAR(out[10], 0.375f, 1e-5);
    AudioListener::SetVolume(1.f);
    b->volume = 1.f;
    a->volume = 1.f;
    a->clip = Tone(1.f, 0.9f);
    a->Play();
    AudioMixer::Mix(out.data(), 64, 2, 8000);
    // 0.9 from a plus 0.5 from b is 1.4, which is cut to full scale.
    EXPECT_FLOAT_EQ(out[10], 1.f);
}

TEST_F(Audio, DisablingTheSourceStopsItAndPlayOnAwakeStartsItAgain) {
    auto* s = Node::Create("Engine")->AddComponent<AudioSource>();
    // Disabled first so that the clip is in place when enabling triggers the automatic start;
    // Play() is not called in this test.
    s->SetEnabled(false);
    s->clip = Tone(1.f);
    s->loop = true;
    s->SetEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    s->node()->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    s->node()->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(Audio, ClipsOutsideTheLimitsAreRefusedWithALog) {
    EXPECT_EQ(AudioClip::Create("x", 0, 44100, {0.f}), nullptr);
    EXPECT_EQ(AudioClip::Create("x", 2, 44100, {0.f, 0.f, 0.f}), nullptr);  // half a frame
    EXPECT_EQ(AudioClip::Create("x", 1, 10, {0.f}), nullptr);
    EXPECT_TRUE(log->Contains("AudioClip"));
    // Two stereo frames, (0, 16384) and (-32768, 32767). Sample takes the frame and then the
    // channel, and dividing by 32768 gives 0.5 and -1.
    const int16_t pcm[] = {0, 16384, -32768, 32767};
    auto clip = AudioClip::FromPcm16("pcm", 2, 22050, pcm);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_FLOAT_EQ(clip->Sample(0, 1), 0.5f);
    EXPECT_FLOAT_EQ(clip->Sample(1, 0), -1.f);
    // Bad sample values are repaired and the clip is kept: NaN becomes 0 and 5 is clamped to 1.
    auto nan = AudioClip::Create("nan", 1, 8000, {NAN, 5.f});
    EXPECT_FLOAT_EQ(nan->Sample(0, 0), 0.f);
    EXPECT_FLOAT_EQ(nan->Sample(1, 0), 1.f);
}

}  // namespace
}  // namespace vorn
