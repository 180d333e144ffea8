// The OpenAL Soft device heard through a loopback device, mixed step by step as the test goes:
// volumes, the enabled switch, mixer groups, linear roll-off with distance, streamed music that
// keeps playing past its first buffers, replays and a clip after a stream. Last, the wave-file output
// that a configured device writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "ClipFiles.h"
#include "WaveOutput.h"
#include "platform/audio/openal/OpenALAudio.h"

using namespace platform::audio;
using testsupport::Pcm;

namespace {

constexpr int kRate = 44100;

// A loopback device and the mix heard so far: For(s) mixes the next s seconds.
struct Mixer {
    Mixer() {
        // OpenAL reads its configuration once, at its first call: set it for the wave test, whichever runs first.
        testsupport::WaveOutput::File();
        std::string why;
        device = OpenALDevice::OpenLoopback(kRate, &why);
        if (!device) ADD_FAILURE() << "no loopback device: " << why;
        mix.rate = kRate;
    }
    void For(double seconds) { mix.AppendStereo(device->RenderFrames(static_cast<size_t>(seconds * kRate + 0.5))); }
    std::shared_ptr<OpenALDevice> device;
    Pcm mix;
};

std::shared_ptr<const std::string> Tone(double seconds, int rate = kRate,
                                        int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    return std::make_shared<const std::string>(testsupport::MakeClip({format, 1, rate, seconds, 440, 0.5}));
}

TEST(OpenALMixTest, VolumeEnabledGroupsAndDistanceShapeTheMix) {
    // One segment of 0.5 s per case; each plays a 0.4 s tone (or tries to).
    Mixer m;
    ASSERT_TRUE(m.device);
    Device& d = *m.device;
    auto clip = d.LoadClip(Tone(0.4), "tone");
    auto s = d.CreateSource();
    s->SetClip(clip);
    s->SetVolume(1);
    s->Play();  // 0.0: full
    m.For(0.5);
    s->SetVolume(0.25f);
    s->Play();  // 0.5: a quarter
    m.For(0.5);
    s->SetEnabled(false);
    s->Play();  // 1.0: disabled, silent
    m.For(0.5);
    s->SetEnabled(true);
    s->SetVolume(1);
    s->SetGroup("Music");
    d.SetGroupVolume("Music", 0);
    s->Play();  // 1.5: its group is muted
    m.For(0.5);
    d.SetGroupVolume("Music", 1);
    s->SetSpatial(true, 1);
    s->SetDistances(2, 20);
    s->SetPosition({0, 0, 30});
    d.SetListener({0, 0, 0}, glm::quat(1, 0, 0, 0));
    s->Play();  // 2.0: beyond the maximum distance
    m.For(0.5);
    s->SetPosition({0, 0, 11});
    s->Play();  // 2.5: half-way between minimum and maximum
    m.For(0.5);
    s->SetPosition({0, 0, 1});
    s->Play();  // 3.0: within the minimum distance
    m.For(0.5);

    auto seg = [&](int i) { return m.mix.Rms(0.5 * i + 0.05, 0.5 * i + 0.38); };
    const double full = seg(0);
    EXPECT_GT(full, 0.1);
    EXPECT_NEAR(seg(1) / full, 0.25, 0.03);
    EXPECT_LT(seg(2), full * 0.01);
    EXPECT_LT(seg(3), full * 0.01);
    EXPECT_LT(seg(4), full * 0.01);
    // Each tone ends within its segment.
    for (int i : {0, 1}) EXPECT_LT(m.mix.Rms(0.5 * i + 0.42, 0.5 * i + 0.5), full * 0.01) << i;
    // Linear roll-off: half-way is about half as loud; positional sound is panned, so compare with
    // the nearby segment rather than with the flat one.
    EXPECT_GT(seg(6), full * 0.3);
    EXPECT_NEAR(seg(5) / seg(6), 0.5, 0.1);
}

// Two voices, one in a group: the group's volume reaches its own voice only.
TEST(OpenALMixTest, AGroupsVolumeReachesOnlyItsVoices) {
    Mixer m;
    ASSERT_TRUE(m.device);
    Device& d = *m.device;
    auto clip = d.LoadClip(Tone(2), "tone");
    auto alone = d.CreateSource(), grouped = d.CreateSource();
    for (auto* s : {alone.get(), grouped.get()}) {
        s->SetClip(clip);
        s->SetVolume(0.5f);
    }
    grouped->SetGroup("Sound");
    alone->Play();
    m.For(0.5);  // 0.0: the ungrouped voice alone
    d.SetGroupVolume("Sound", 0);
    grouped->Play();
    m.For(0.5);  // 0.5: both play, the group muted
    d.SetGroupVolume("Sound", 1);
    m.For(0.5);  // 1.0: both heard
    const double one = m.mix.Rms(0.05, 0.45);
    EXPECT_GT(one, 0.05);
    EXPECT_NEAR(m.mix.Rms(0.55, 0.95) / one, 1.0, 0.05) << "muting the group reached the other voice";
    // The same tone, a whole number of periods apart: the two add up to twice as loud.
    EXPECT_NEAR(m.mix.Rms(1.05, 1.45) / one, 2.0, 0.1);
}

TEST(OpenALMixTest, StreamedMusicPlaysPastItsFirstBuffersAndStops) {
    Mixer m;
    ASSERT_TRUE(m.device);
    auto music = m.device->LoadClip(Tone(12, 48000, SF_FORMAT_OGG | SF_FORMAT_VORBIS), "music");
    ASSERT_TRUE(music->info().streamed);
    auto s = m.device->CreateSource();
    s->SetClip(music);
    s->SetLoop(true);
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    m.For(1.6);  // the first buffers hold well under a second at 48 kHz
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    m.For(0.4);
    EXPECT_GT(m.mix.Rms(0.1, 0.5), 0.1);
    EXPECT_GT(m.mix.Rms(1.1, 1.58), 0.1);
    EXPECT_LT(m.mix.Rms(1.62, 2.0), 0.005);
}

TEST(OpenALMixTest, PausingAStreamSilencesIt) {
    Mixer m;
    ASSERT_TRUE(m.device);
    auto music = m.device->LoadClip(Tone(10.2, 8000), "music");
    ASSERT_TRUE(music->info().streamed);
    auto s = m.device->CreateSource();
    s->SetClip(music);
    s->SetLoop(true);
    s->Play();
    m.For(0.6);
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    m.For(0.3);
    EXPECT_GT(m.mix.Rms(0.1, 0.58), 0.1);
    EXPECT_LT(m.mix.Rms(0.62, 0.9), 0.005);
}

// Playing a clip that is playing starts it again, whether its clip was set again first (as PlaySound
// of a bank does) or not (as a replay by name does).
TEST(OpenALMixTest, AReplayStartsTheClipAgain) {
    Mixer m;
    ASSERT_TRUE(m.device);
    auto clip = m.device->LoadClip(Tone(0.4), "tone");
    auto s = m.device->CreateSource();
    s->SetClip(clip);
    s->Play();
    m.For(0.15);
    s->SetClip(clip);
    s->Play();
    m.For(0.15);
    s->Play();  // 0.3: it plays to 0.7
    m.For(0.6);
    EXPECT_GT(m.mix.Rms(0.62, 0.68), 0.1);
    EXPECT_LT(m.mix.Rms(0.72, 0.9), 0.005);
}

// Setting the clip a voice has stops it, as setting any other clip does, and the next play starts
// it from the beginning.
TEST(OpenALMixTest, SettingTheSameClipAgainStopsThePlayingVoice) {
    Mixer m;
    ASSERT_TRUE(m.device);
    auto clip = m.device->LoadClip(Tone(0.4), "tone");
    auto s = m.device->CreateSource();
    s->SetClip(clip);
    s->Play();
    m.For(0.1);
    s->SetClip(clip);  // 0.1: silent from here
    EXPECT_FALSE(s->IsPlaying());
    m.For(0.2);
    s->Play();  // 0.3: the whole tone, to 0.7
    m.For(0.5);
    EXPECT_GT(m.mix.Rms(0.02, 0.08), 0.1);
    EXPECT_LT(m.mix.Rms(0.12, 0.28), 0.005);
    EXPECT_GT(m.mix.Rms(0.62, 0.68), 0.1);
    EXPECT_LT(m.mix.Rms(0.72, 0.8), 0.005);
}

// A decoded clip set again after a stream plays: the stream's queue goes, the clip's buffer comes back.
TEST(OpenALMixTest, AClipSetAgainAfterAStreamPlays) {
    Mixer m;
    ASSERT_TRUE(m.device);
    auto silence = m.device->LoadClip(std::make_shared<const std::string>(testsupport::MakeClip(
                                          {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 10.2, 440, 0.0})),
                                      "silence");
    ASSERT_TRUE(silence->info().streamed);
    auto clip = m.device->LoadClip(Tone(0.4), "tone");
    auto s = m.device->CreateSource();
    s->SetClip(clip);
    s->Play();
    m.For(0.5);
    s->SetClip(silence);
    s->Play();
    m.For(0.3);
    s->SetClip(clip);
    s->Play();  // 0.8: the tone again, to 1.2
    m.For(0.6);
    EXPECT_GT(m.mix.Rms(0.85, 1.15), 0.1);
    EXPECT_LT(m.mix.Rms(1.25, 1.4), 0.005);
}

// A device opened on the configured output (here OpenAL Soft's wave file) mixes on its own clock:
// the tone is in the file once the file has grown past it.
TEST(OpenALWaveTest, TheConfiguredOutputWritesWhatPlays) {
    const std::string file = testsupport::WaveOutput::File();
    auto tone = Tone(0.4);
    {
        std::string why;
        auto device = OpenALDevice::Open(&why);
        ASSERT_TRUE(device) << "wave output did not open: " << why;
        auto s = device->CreateSource();
        s->SetClip(device->LoadClip(tone, "tone"));
        s->Play();
        auto written = [&] {
            struct stat st {};
            return ::stat(file.c_str(), &st) == 0 ? st.st_size : 0;
        };
        const off_t enough = 44 + off_t(0.6 * 44100) * 4;  // header, then 0.6 s of 16-bit stereo
        for (int i = 0; i < 2000 && written() < enough; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(written(), enough) << "the output wrote nothing for 20 s";
    }  // closing the device finishes the file
    Pcm mix = testsupport::ReadPcm(file);
    EXPECT_GT(mix.Rms(0, mix.seconds()), 0.02);
}

}  // namespace
