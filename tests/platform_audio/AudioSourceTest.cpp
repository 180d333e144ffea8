// The audio source component on the recording null device: enabled and start-on-enable, following
// its object, and going with it.
#include <gtest/gtest.h>

#include "ClipFiles.h"
#include "MemoryBound.h"
#include "platform/engine/AudioSource.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/engine/Engine.h"

using namespace platform;

namespace {

// Gives each test its own recording device and engine, so records and position counts start from
// nothing.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { audio::SetCurrentDevice(device); }
    void TearDown() override {
        // The engine goes first, while the device is still the current one.
        engine.reset();
        audio::SetCurrentDevice(nullptr);
    }
    audio::ClipPtr Tone(const std::string& name, double seconds = 0.2) {
        auto bytes = std::make_shared<const std::string>(testsupport::MakeClip({.seconds = seconds}));
        return device->LoadClip(bytes, name);
    }
    // The device's record lines for one source. The space after the number keeps source 1 from
    // also matching source 10.
    std::vector<std::string> Of(const AudioSource& s) {
        return device->RecordOf("source " + std::to_string(audio::NullSourceId(s.voice())) + " ");
    }
    std::shared_ptr<audio::NullDevice> device = std::make_shared<audio::NullDevice>();
    // Built before SetUp installs the device; sources are only added in the test bodies, after it.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
};

TEST_F(AudioSourceTest, ADisabledSourceIgnoresPlayAndStartOnEnableRestartsIt) {
    auto obj = GameObject::Create("speaker");
    auto s = obj->AddComponent<AudioSource>();
    s->SetClip(Tone("a"));
    s->SetEnabled(false);
    // Ignored rather than remembered: the start two lines down comes from start-on-enable, not
    // from this call.
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);  // start-on-enable is set on a new source
    EXPECT_TRUE(s->isPlaying());
    // With the flag off, the next disable still stops the sound but enabling no longer restarts
    // it.
    s->playOnAwake = false;
    s->SetEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(true);  // no change: nothing happens
    s->Play();
    const std::vector<std::string> id = Of(*s);
    const std::string p = "source " + std::to_string(audio::NullSourceId(s->voice())) + " ";
    // The record holds a single "enabled 1" after the second "enabled 0", so the repeated
    // SetEnabled(true) never reached the device. The last "play a" comes from the explicit Play.
    EXPECT_EQ(id, (std::vector<std::string>{p + "create", p + "distances 1 500", p + "clip a", p + "enabled 0",
                                            p + "play-ignored", p + "enabled 1", p + "play a", p + "enabled 0",
                                            p + "enabled 1", p + "play a"}));
}

TEST_F(AudioSourceTest, PositionalSourcesFollowTheirObjectFlatOnesDoNot) {
    auto parent = GameObject::Create("parent");
    auto flatObj = GameObject::Create("flat");
    auto posObj = GameObject::Create("positional");
    posObj->transform().SetParent(&parent->transform(), false);
    auto flat = flatObj->AddComponent<AudioSource>();
    auto pos = posObj->AddComponent<AudioSource>();
    pos->SetSpatialize(true);
    pos->SetSpatialBlend(1);
    posObj->transform().localPosition = {1, 2, 3};
    parent->transform().localPosition = {10, 0, 0};
    // The step passes positions on to the device. The parent's (10, 0, 0) plus the local (1, 2, 3)
    // gives (11, 2, 3).
    engine->Step(1.0 / 60);
    auto* st = device->source(audio::NullSourceId(pos->voice()));
    ASSERT_NE(st, nullptr);
    EXPECT_TRUE(st->spatial);
    EXPECT_EQ(st->position, glm::vec3(11, 2, 3));
    // Only the parent moves, yet the source must follow: -5 + 1 = -4.
    parent->transform().localPosition = {-5, 0, 0};
    engine->Step(1.0 / 60);
    EXPECT_EQ(device->source(audio::NullSourceId(pos->voice()))->position, glm::vec3(-4, 2, 3));
    // Only the positional one is moved.
    EXPECT_EQ(device->positionUpdates(), 2);
    EXPECT_FALSE(device->source(audio::NullSourceId(flat->voice()))->spatial);
}

TEST_F(AudioSourceTest, ASourceGoesWithItsObject) {
    auto obj = GameObject::Create("speaker");
    auto s = obj->AddComponent<AudioSource>();
    s->SetClip(Tone("a"));
    s->Play();
    // Taken while the source exists, because the checks below look it up after its object is
    // destroyed.
    const int id = audio::NullSourceId(s->voice());
    GameObject::DestroyImmediate(obj);
    // The null device keeps the state of a destroyed source, so it can still be queried.
    EXPECT_TRUE(device->source(id)->destroyed);
    EXPECT_FALSE(device->source(id)->playing);
    EXPECT_FALSE(s->isPlaying());
    s->Play();  // harmless after its object is gone
    // "destroy" is still the last line, so the late Play sent nothing to the device.
    EXPECT_EQ(device->record().back(), "source " + std::to_string(id) + " destroy");
}

// FLAC bytes whose header does not say how long the clip is: STREAMINFO's 36-bit sample count is 0.
std::string WithoutLength(std::string flac) {
    // "fLaC", the block header, then STREAMINFO: the count starts in the low half of its 14th byte.
    if (flac.size() < 26 || flac.compare(0, 4, "fLaC") != 0) return "";
    flac[21] = static_cast<char>(flac[21] & 0xF0);
    for (int i = 22; i < 26; ++i) flac[static_cast<size_t>(i)] = 0;
    return flac;
}

TEST_F(AudioSourceTest, LongClipsAndClipsOfUnknownLengthAreStreamedShortOnesDecoded) {
    EXPECT_FALSE(Tone("short", 2)->info().streamed);
    auto music = device->LoadClip(
        std::make_shared<const std::string>(testsupport::MakeClip({SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, 10.5})),
        "music");
    EXPECT_TRUE(music->info().streamed);
    EXPECT_NEAR(music->length(), 10.5, 0.05);
    // Two minutes of stereo silence that says nothing of its length: decoded whole it took 23 MB.
    const std::string flac =
        WithoutLength(testsupport::MakeClip({SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 120.0, 440, 0.0}));
    ASSERT_FALSE(flac.empty());
    testsupport::MemoryCeiling ceiling(16);
    auto unknown = device->LoadClip(std::make_shared<const std::string>(flac), "unknown");
    EXPECT_TRUE(unknown->info().streamed);
    EXPECT_EQ(unknown->info().frames, 0);
}

}  // namespace
