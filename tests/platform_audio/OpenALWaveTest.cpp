// The OpenAL Soft device heard through its wave-file output: volumes, the enabled switch, mixer
// groups, linear roll-off with distance, streamed music that keeps playing past its first buffers,
// replays and a clip after a stream.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ClipFiles.h"
#include "WaveOutput.h"
#include "platform/audio/openal/OpenALAudio.h"

using namespace platform::audio;
using testsupport::Pcm;

namespace {

void Wait(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Opens a device on the wave output, runs `play` and returns the mix written until the device closed.
template <class F>
Pcm Record(F&& play) {
    const std::string file = testsupport::WaveOutput::File();
    {
        std::string why;
        auto device = OpenALDevice::Open(&why);
        if (!device) {
            ADD_FAILURE() << "wave output did not open: " << why;
            return {};
        }
        play(*device);
    }  // closing the device finishes the file
    return testsupport::ReadPcm(file);
}

// Encoded before the device opens: the wave file's clock starts with the device.
std::shared_ptr<const std::string> Tone(double seconds, int rate = 44100,
                                        int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    return std::make_shared<const std::string>(testsupport::MakeClip({format, 1, rate, seconds, 440, 0.5}));
}

TEST(OpenALWaveTest, VolumeEnabledGroupsAndDistanceShapeTheMix) {
    // One segment of 0.5 s per case; each plays a 0.4 s tone (or tries to).
    auto tone = Tone(0.4);
    Pcm mix = Record([&](Device& d) {
        auto clip = d.LoadClip(tone, "tone");
        auto s = d.CreateSource();
        s->SetClip(clip);
        s->SetVolume(1);
        s->Play();  // 0.0: full
        Wait(0.5);
        s->SetVolume(0.25f);
        s->Play();  // 0.5: a quarter
        Wait(0.5);
        s->SetEnabled(false);
        s->Play();  // 1.0: disabled, silent
        Wait(0.5);
        s->SetEnabled(true);
        s->SetVolume(1);
        s->SetGroup("Music");
        d.SetGroupVolume("Music", 0);
        s->Play();  // 1.5: its group is muted
        Wait(0.5);
        d.SetGroupVolume("Music", 1);
        s->SetSpatial(true, 1);
        s->SetDistances(2, 20);
        s->SetPosition({0, 0, 30});
        d.SetListener({0, 0, 0}, glm::quat(1, 0, 0, 0));
        s->Play();  // 2.0: beyond the maximum distance
        Wait(0.5);
        s->SetPosition({0, 0, 11});
        s->Play();  // 2.5: half-way between minimum and maximum
        Wait(0.5);
        s->SetPosition({0, 0, 1});
        s->Play();  // 3.0: within the minimum distance
        Wait(0.5);
    });
    ASSERT_GT(mix.seconds(), 3.3);
    auto seg = [&](int i) { return mix.Rms(0.5 * i + 0.08, 0.5 * i + 0.35); };
    const double full = seg(0);
    EXPECT_GT(full, 0.1);
    EXPECT_NEAR(seg(1) / full, 0.25, 0.08);
    EXPECT_LT(seg(2), full * 0.02);
    EXPECT_LT(seg(3), full * 0.02);
    EXPECT_LT(seg(4), full * 0.02);
    // Linear roll-off: half-way is about half as loud; positional sound is panned, so compare with
    // the nearby segment rather than with the flat one.
    EXPECT_GT(seg(6), full * 0.3);
    EXPECT_NEAR(seg(5) / seg(6), 0.5, 0.15);
}

TEST(OpenALWaveTest, StreamedMusicPlaysPastItsFirstBuffersAndStops) {
    auto bytes = Tone(12, 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    Pcm mix = Record([&](Device& d) {
        auto music = d.LoadClip(bytes, "music");
        ASSERT_TRUE(music->info().streamed);
        auto s = d.CreateSource();
        s->SetClip(music);
        s->SetLoop(true);
        s->Play();
        EXPECT_TRUE(s->IsPlaying());
        Wait(1.6);  // the first buffers hold well under a second at 48 kHz
        EXPECT_TRUE(s->IsPlaying());
        s->Stop();
        EXPECT_FALSE(s->IsPlaying());
        Wait(0.4);
    });
    ASSERT_GT(mix.seconds(), 1.8);
    EXPECT_GT(mix.Rms(0.1, 0.5), 0.1);
    EXPECT_GT(mix.Rms(1.1, 1.5), 0.1);
    EXPECT_LT(mix.Rms(1.7, 1.95), 0.005);
}

TEST(OpenALWaveTest, PausingAStreamSilencesIt) {
    auto bytes = Tone(10.2, 8000);
    Pcm mix = Record([&](Device& d) {
        auto music = d.LoadClip(bytes, "music");
        ASSERT_TRUE(music->info().streamed);
        auto s = d.CreateSource();
        s->SetClip(music);
        s->SetLoop(true);
        s->Play();
        Wait(0.6);
        s->Pause();
        EXPECT_FALSE(s->IsPlaying());
        Wait(0.3);
    });
    EXPECT_GT(mix.Rms(0.1, 0.5), 0.1);
    EXPECT_LT(mix.Rms(0.7, 0.85), 0.005);
}

// When the mix was last loud: the end of the last 10 ms in which it was.
double LastSound(const Pcm& mix) {
    double last = 0;
    for (double t = 0; t + 0.01 <= mix.seconds(); t += 0.01)
        if (mix.Rms(t, t + 0.01) > 0.05) last = t + 0.01;
    return last;
}

// Playing a clip that is playing starts it again, whether its clip was set again first (as PlaySound
// of a bank does) or not (as a replay by name does); and a decoded clip set again after a stream plays.
TEST(OpenALWaveTest, AReplayStartsAgainAndAClipAfterAStreamPlays) {
    auto tone = Tone(0.4);
    Pcm replays = Record([&](Device& d) {
        auto clip = d.LoadClip(tone, "tone");
        auto s = d.CreateSource();
        s->SetClip(clip);
        s->Play();
        Wait(0.15);
        s->SetClip(clip);
        s->Play();
        Wait(0.15);
        s->Play();
        Wait(0.9);
    });
    // Not before 0.4 s (the first play's end) nor 0.55 s (the second's): the third started it again.
    EXPECT_GE(LastSound(replays), 0.65);

    auto silence = std::make_shared<const std::string>(
        testsupport::MakeClip({SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 10.2, 440, 0.0}));
    // The tone, a silent stream, the tone again.
    Pcm afterStream = Record([&](Device& d) {
        auto music = d.LoadClip(silence, "silence");
        ASSERT_TRUE(music->info().streamed);
        auto clip = d.LoadClip(tone, "tone");
        auto s = d.CreateSource();
        s->SetClip(clip);
        s->Play();
        Wait(0.5);
        s->SetClip(music);
        s->Play();
        Wait(0.3);
        s->SetClip(clip);
        s->Play();
        Wait(0.6);
    });
    EXPECT_GE(LastSound(afterStream), 1.0);  // the second tone starts after 0.8 s
}

}  // namespace
