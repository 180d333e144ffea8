// The audio manager driven by a main module: the clip sequence of the repeat rule, the switches,
// both volumes, replays and removal timers of global sounds, PlayBgm restarts, StopMusic then
// PlayMusic, sounds on other objects, the listener object and undecodable or empty banks. The null
// device's record tells what was played.
#include <algorithm>
#include <regex>

#include "../host/HostFixture.h"
#include "ClipFiles.h"
#include "assets/AssetBundleLoader.h"
#include "audio/AudioManager.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/audio/openal/OpenALAudio.h"

namespace {

using platform::audio::NullDevice;
using platform::audio::NullSourceId;

// The manager is a local of this chunk, so code evaluated later cannot see it and has to go
// through the global function Am().
const char* kAudioMain = R"(
function GetContainer() end
local am
function Main()
  Host.AssetManager.Instance:initMode(Host.AssetLoadMode.AssetBundler, -1, 100)
  am = Host.AudioManager.Instance
end
function Am() return am end
)";

// Boots the Lua host on freshly packed sound banks and plays into a null device. Tests act through
// Run, let engine time pass with Frames or Until, and then compare the lines the device recorded
// for a source id.
class AudioManagerTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // The device has to be in place before a test boots the host, so that every source created
        // afterwards lands in this test's record.
        platform::audio::SetCurrentDevice(device);
        CommonConfigs::loadAssetMode = AssetLoadMode::AssetBundler;
        // The manifest is static and would otherwise carry over from an earlier test, whose
        // bundles were packed separately.
        AssetBundleLoader::manifest.reset();
    }
    void TearDown() override {
        // The base class tears down first, while the null device is still current, so sources
        // released there still have their device.
        HostFixture::TearDown();
        AssetBundleLoader::manifest.reset();
        // One test switches to Editor mode; this puts the shared setting back for whatever runs
        // next.
        CommonConfigs::loadAssetMode = AssetLoadMode::AssetBundler;
        platform::audio::SetCurrentDevice(nullptr);
    }

    // The length matters more than the tone: removal timers of global sounds run for the length of
    // the clip, and the tests choose their frame counts against it.
    static std::string Wav(double seconds, double freq = 440) {
        return testsupport::MakeClip({SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, seconds, freq, 0.5});
    }
    // Banks: Two (two 0.2 s clips c0, c1), Tap (one 0.25 s clip), Loop (looping), Music and Music2
    // (looping music), Bad (one clip that is not audio and one that is).
    void PackBanks() {
        // The loose tree is local to this call. Tests load only the packed result under
        // StreamingAssetABRootPath.
        testsupport::TempDir res;
        auto put = [&](const std::string& rel, const std::string& bytes) { testsupport::WriteFile(res / rel, bytes); };
        put("Audio/c/c0.wav", Wav(0.2, 440));
        put("Audio/c/c1.wav", Wav(0.2, 660));
        put("Audio/c/tap.wav", Wav(0.25));
        put("Audio/c/loop.wav", Wav(0.3));
        put("Audio/c/m.wav", Wav(0.5));
        // The packer accepts these bytes because it does not decode clips, so the damage first
        // shows when the bank is used.
        put("Audio/c/broken.wav", "RIFF and then nothing an audio decoder could use");
        put("Audio/Two.asset", R"({"audioClips":["Audio/c/c0.wav","Audio/c/c1.wav"]})");
        put("Audio/Tap.asset", R"({"audioClips":["Audio/c/tap.wav"]})");
        put("Audio/Loop.asset", R"({"audioClips":["Audio/c/loop.wav"],"isLooping":true})");
        put("Audio/Music.asset", R"({"audioClips":["Audio/c/m.wav"],"isLooping":true,"audioMixerGroup":"Music"})");
        put("Audio/Music2.asset", R"({"audioClips":["Audio/c/m.wav"],"isLooping":true})");
        put("Audio/Spot.asset",
            R"({"audioClips":["Audio/c/tap.wav"],"isSpatial":true,"minDistance":2,"maxDistance":30})");
        put("Audio/Bad.asset", R"({"audioClips":["Audio/c/broken.wav","Audio/c/c1.wav"]})");
        Packer::PackResources(res.str(), CommonConfigs::StreamingAssetABRootPath, CommonConfigs::platformName, true);
    }
    // Extra Lua is joined to the same chunk as kAudioMain, so it can use the local am directly.
    // The ASSERT lines end only this helper when they fail; the test body carries on.
    void BootAudio(const std::string& extra = "") {
        PackBanks();
        Pack({{"main", std::string(kAudioMain) + extra}});
        Boot();
        ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_ << log;
        ASSERT_EQ(Eval("Am() ~= nil"), "true");
    }
    // Eval takes an expression, so the statements are wrapped in a function that is called at
    // once, and anything but 'ok' means that they failed. Names assigned without local become Lua
    // globals and can be used by later Run and Eval calls.
    void Run(const std::string& lua) {
        const std::string r = Eval("(function() " + lua + " return 'ok' end)()");
        ASSERT_EQ(r, "ok") << lua << "\n" << log;
    }
    // Engine time advances by exactly n * dt, whatever the real time: 6 frames of 0.02 are 0.12 s
    // for the timers.
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine->Step(dt);
    }
    // Short frames until `done` (asynchronous loads complete from the bundle reader thread).
    void Until(const std::function<bool()>& done) {
        // The sleep gives the reader thread real time to finish, while each step adds only 1 ms of
        // engine time. A sound that has just started is therefore still far from the end of its
        // removal timer when the wait is over. After 1000 rounds the wait gives up and prints the
        // log.
        for (int i = 0; i < 1000 && !done(); ++i) {
            engine->Step(1.0 / 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << log;
    }
    void UntilListening(const std::string& name) {
        Until([&] { return Listening(name) != nullptr; });
    }
    // The listener group's instance of a bank name, from C++.
    std::shared_ptr<AudioInstance> Listening(const std::string& name) {
        // The listener object is asked for on each call because scripts can replace it. Null means
        // either that it has no group yet or that the group holds no such instance.
        auto am = AudioManager::Instance();
        auto g = am->GetAudioGroup(am->ListenerObject());
        return g ? g->GetAudioInstance(name) : nullptr;
    }
    // Gives 0 when there is no instance or source. Tests that look at a source after its removal
    // take the id beforehand, since the record and the device keep answering for that id.
    static int Id(const std::shared_ptr<AudioInstance>& i) {
        auto s = i ? i->source() : nullptr;
        return s ? NullSourceId(s->voice()) : 0;
    }
    // The record lines of one source, without its id: "play c1", "volume 0.3"...
    std::vector<std::string> Of(int id, const std::string& what = "") {
        std::vector<std::string> out;
        // The space after the number keeps source 1 from also matching the lines of source 12. The
        // kind of line is appended to this prefix before the lookup and stays in the returned
        // text.
        const std::string p = "source " + std::to_string(id) + " ";
        for (const auto& line : device->RecordOf(p + what)) out.push_back(line.substr(p.size()));
        return out;
    }
    std::vector<std::string> Plays(int id) { return Of(id, "play"); }
    int Count(const std::string& needle) const {
        int n = 0;
        // Moving on by one character after a hit is what ends the loop; searching again from the
        // same position would find the same match forever.
        for (size_t pos = 0; (pos = log.find(needle, pos)) != std::string::npos; ++pos) ++n;
        return n;
    }

    static std::shared_ptr<AudioManager> Am() { return AudioManager::Instance(); }
    std::shared_ptr<NullDevice> device = std::make_shared<NullDevice>();
};

// With two clips the repeat rule leaves one choice each time. The last index counts as 0 at the
// start, so the picks are 1, 0, 1 and no random seed is needed.
TEST_F(AudioManagerTest, TwoClipsPlayedThreeTimesAsMusicGoOneZeroOne) {
    BootAudio();
    Run("a = Am():PlayMusic('Two') b = Am():PlayMusic('Two') c = Am():PlayMusic('Two')");
    // The instance keeps the name as it was requested, while the bank carries the lower-case name
    // of its bundle.
    EXPECT_EQ(Eval("a.pathName .. ' ' .. tostring(a.isMusic) .. ' ' .. a.soundBank.name"), "Two true two");
    EXPECT_EQ(Eval("a._lastRandomClip"), "1");
    auto inst = Listening("Two");
    ASSERT_TRUE(inst);
    EXPECT_EQ(Plays(Id(inst)), (std::vector<std::string>{"play c1", "play c0", "play c1"}));
    // A single create line shows that the three plays shared one source.
    EXPECT_EQ(device->RecordOf("source " + std::to_string(Id(inst)) + " create").size(), 1u);
    EXPECT_EQ(Of(Id(inst), "volume").back(), "volume 0.3");
    // A bank of one clip always plays it.
    Run("Am():PlayMusic('Tap') Am():PlayMusic('Tap')");
    EXPECT_EQ(Plays(Id(Listening("Tap"))), (std::vector<std::string>{"play tap", "play tap"}));
    EXPECT_EQ(Eval("Am():PlayMusic('NoSuchBank') == nil"), "true");
}

TEST_F(AudioManagerTest, MusicSwitchOffLeavesASilentSourceThatResumeStarts) {
    BootAudio();
    // With the switch off, PlayMusic still builds the instance and its source but leaves the
    // source disabled, so the play request is recorded as ignored. Because the instance exists,
    // ResumeAllMusic has something to start later.
    Run("Am():StopAllMusic() m = Am():PlayMusic('Music')");
    EXPECT_EQ(Eval("tostring(Am().isPlayMusic) .. ' ' .. tostring(m.audioSource.enabled)"), "false false");
    const int id = Id(Listening("Music"));
    EXPECT_EQ(Plays(id), (std::vector<std::string>{"play-ignored"}));
    EXPECT_FALSE(device->source(id)->playing);
    Run("Am():ResumeAllMusic()");
    EXPECT_TRUE(device->source(id)->playing);
    EXPECT_EQ(Plays(id), (std::vector<std::string>{"play-ignored", "play m"}));
    EXPECT_EQ(device->source(id)->group, "Music");
}

// Three steps with different effects on the listener's sounds: StopAllSound disables the sources,
// ResumeAllSound enables them without playing, and ResumeSound enables them and plays the looping
// ones again.
TEST_F(AudioManagerTest, SoundSwitchesReEnableWithoutRestartingAndResumeSoundRestartsOnlyLoops) {
    BootAudio();
    Run("Am():PlaySound('Loop') Am():PlaySound('Two')");
    UntilListening("Loop");
    UntilListening("Two");
    const int loop = Id(Listening("Loop")), two = Id(Listening("Two"));
    EXPECT_EQ(Plays(loop).size(), 1u);
    EXPECT_EQ(Plays(two).size(), 1u);
    Run("Am():StopAllSound()");
    EXPECT_FALSE(device->source(loop)->enabled);
    EXPECT_FALSE(device->source(two)->playing);
    // Switched off, a global sound is not even loaded.
    Run("Am():PlaySound('Tap')");
    // Five frames are about 0.083 s, less than the 0.2 s clip of Two, whose source is still
    // checked further down.
    Frames(5);
    EXPECT_EQ(Listening("Tap"), nullptr);
    Run("Am():ResumeAllSound()");
    EXPECT_TRUE(device->source(loop)->enabled);
    EXPECT_FALSE(device->source(loop)->playing);  // sounds do not start by themselves
    EXPECT_EQ(Plays(loop).size(), 1u);
    // ResumeSound works on one object's group and leaves the global switch off. Loop gets a second
    // play line, while Two is enabled but keeps its single one.
    Run("Am():StopAllSound() Am():ResumeSound(Am().audioListener)");
    EXPECT_TRUE(Am()->isPlaySound == false);
    EXPECT_TRUE(device->source(loop)->playing);
    EXPECT_TRUE(device->source(two)->enabled);
    EXPECT_FALSE(device->source(two)->playing);
    EXPECT_EQ(Plays(loop).size(), 2u);
    EXPECT_EQ(Plays(two).size(), 1u);
}

TEST_F(AudioManagerTest, VolumesReachEveryObjectWhileSwitchesOnlyTheListener) {
    BootAudio();
    // PlaySound with an object returns its instance at once, so s can be checked right away. The
    // form without an object loads asynchronously, which is why only Tap has to be waited for.
    Run("spot = Host.GameObject('Spot') s = Am():PlaySound(spot, 'Two') m = Am():PlayMusic('Music') "
        "Am():PlaySound('Tap')");
    UntilListening("Tap");
    // The group and instance are followed only if the play succeeded; otherwise the id is 0 and
    // the assertion below reports it without dereferencing null.
    const int other =
        Eval("s ~= nil") == "true"
            ? NullSourceId(
                  Am()->GetAudioGroup(platform::GameObject::Find("Spot"))->GetAudioInstance("Two")->source()->voice())
            : 0;
    ASSERT_NE(other, 0);
    const int music = Id(Listening("Music")), tap = Id(Listening("Tap"));
    Run("Am():SetSoundVolume(0.8)");
    EXPECT_FLOAT_EQ(device->source(other)->volume, 0.8f);
    EXPECT_FLOAT_EQ(device->source(tap)->volume, 0.8f);
    EXPECT_FLOAT_EQ(device->source(music)->volume, 0.3f);
    Run("Am():SetMusicVolume(1.5)");  // applied as given, no clamping
    EXPECT_FLOAT_EQ(device->source(music)->volume, 1.5f);
    EXPECT_FLOAT_EQ(device->source(other)->volume, 0.8f);
    Run("Am():StopAllSound()");
    EXPECT_FALSE(device->source(tap)->enabled);
    EXPECT_TRUE(device->source(other)->enabled);
    EXPECT_TRUE(device->source(other)->playing);
    // A sound played on another object ignores the switch.
    Run("Am():PlaySound(spot, 'Two')");
    // Playing an instance that already exists repeats the clip it holds, so c1 comes twice;
    // PlayMusic would have picked again and gone on to c0.
    EXPECT_EQ(Plays(other), (std::vector<std::string>{"play c1", "play c1"}));
    // The volume is stored as a float, and Lua prints it after widening to double, hence the extra
    // digits.
    EXPECT_EQ(Eval("Am().soundVolume"), "0.80000001192093");
}

TEST_F(AudioManagerTest, GlobalSoundsReplayAndGoWhenTheirFirstTimerEnds) {
    BootAudio();
    Run("Am():PlaySound('Tap')");
    EXPECT_EQ(Listening("Tap"), nullptr);  // completes in a later frame
    UntilListening("Tap");
    auto inst = Listening("Tap");
    const int id = Id(inst);
    EXPECT_EQ(inst->pathName, "Tap");
    EXPECT_FALSE(inst->source()->playOnAwake);
    Frames(6, 0.02);               // 0.12 s into a 0.25 s clip
    Run("Am():PlaySound('Tap')");  // still there: played again, same clip, no new timer
    EXPECT_EQ(Plays(id), (std::vector<std::string>{"play tap", "play tap"}));
    // A single clip line confirms that the replay did not assign the clip again.
    EXPECT_EQ(Of(id, "clip").size(), 1u);
    // The total is now at least 0.28 s since the first play but only 0.16 s since the replay. The
    // instance is gone although the replayed clip has not ended, which shows that the replay did
    // not extend the timer.
    Frames(8, 0.02);  // past the first timer
    EXPECT_EQ(Listening("Tap"), nullptr);
    EXPECT_TRUE(device->source(id)->destroyed);
    EXPECT_EQ(Am()->GetAudioGroup(Am()->ListenerObject())->InstanceCount(), 0);
}

TEST_F(AudioManagerTest, TwoLoadsOfOneBankLandOnOneInstanceWithTwoTimers) {
    BootAudio();
    // Both requests are made before either load completes, so neither finds an instance to replay.
    // The first to complete creates it; the second reuses it but picks a new clip, giving c1 and
    // then c0.
    Run("Am():PlaySound('Two') Am():PlaySound('Two')");
    Until([&] {
        auto i = Listening("Two");
        return i && Plays(Id(i)).size() == 2;
    });
    auto inst = Listening("Two");
    const int id = Id(inst);
    EXPECT_EQ(Plays(id), (std::vector<std::string>{"play c1", "play c0"}));
    EXPECT_EQ(device->RecordOf("source " + std::to_string(id) + " create").size(), 1u);
    // Twelve frames are 0.24 s, longer than either 0.2 s clip, so both timers run out. The
    // instance goes with the first, and the other has to cope with finding it gone.
    Frames(12, 0.02);
    EXPECT_TRUE(device->source(id)->destroyed);
}

TEST_F(AudioManagerTest, PlayBgmRestartsTheCurrentMusicAndStopMusicMakesTheNextPlayFresh) {
    BootAudio();
    Run("r = Am():PlayBgm('Music')");
    EXPECT_EQ(Eval("r == nil and Am().BgmName"), "Music");
    const int first = Id(Listening("Music"));
    // Asking for the music that is already current still stops and removes its instance, so the
    // piece starts again on a new source with a new id.
    Run("Am():PlayBgm('Music')");
    const int second = Id(Listening("Music"));
    EXPECT_NE(second, first);
    EXPECT_TRUE(device->source(first)->destroyed);
    EXPECT_EQ(Of(first, "stop").size(), 1u);
    EXPECT_TRUE(device->source(second)->playing);
    Run("Am():PlayBgm('Music2')");
    EXPECT_TRUE(device->source(second)->destroyed);
    EXPECT_EQ(Eval("Am().BgmName"), "Music2");

    // StopMusic removes the instance and does not merely silence it. The memory of the last clip
    // goes with it, which is why the next play picks c1 again.
    Run("Am():PlayMusic('Two') Am():StopMusic('Two')");
    EXPECT_EQ(Listening("Two"), nullptr);
    Run("again = Am():PlayMusic('Two')");
    auto fresh = Listening("Two");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->_lastRandomClip, 1);  // a new instance: the first pick is never clip 0
    EXPECT_EQ(Plays(Id(fresh)), (std::vector<std::string>{"play c1"}));
    // Stopping what is not there does nothing.
    Run("Am():StopMusic('Nothing') Am():StopSound('Nothing') Am():RemoveAudioInstance(nil)");
}

TEST_F(AudioManagerTest, SoundsOnOtherObjectsStopInPlaceAndGoWithTheirObject) {
    BootAudio();
    // The instance and its bank are kept as Lua globals because the later calls pass the bank
    // object where this one passes a name; both forms reach the same instance.
    Run("obj = Host.GameObject('Crate') i = Am():PlaySound(obj, 'Spot') bank = i.soundBank");
    auto crate = platform::GameObject::Find("Crate");
    auto inst = Am()->GetAudioGroup(crate)->GetAudioInstance("Spot");
    const int id = NullSourceId(inst->source()->voice());
    EXPECT_TRUE(device->source(id)->spatial);
    EXPECT_FLOAT_EQ(device->source(id)->minDistance, 2);
    EXPECT_FLOAT_EQ(device->source(id)->maxDistance, 30);
    crate->transform().localPosition = {4, 5, 6};
    // The source follows its object when a frame runs, so the new position is visible only after a
    // step.
    Frames(1);
    EXPECT_EQ(device->source(id)->position, glm::vec3(4, 5, 6));
    Run("Am():StopSound(obj, 'Spot')");
    EXPECT_FALSE(device->source(id)->playing);
    EXPECT_EQ(Am()->GetAudioGroup(crate)->InstanceCount(), 1);  // stopped, kept
    Run("Am():PlaySound(obj, bank)");
    EXPECT_TRUE(device->source(id)->playing);
    Run("Am():StopSound(obj, bank) Am():RemoveAudioInstance(obj, i)");
    EXPECT_TRUE(device->source(id)->destroyed);
    EXPECT_EQ(Am()->GetAudioGroup(crate)->InstanceCount(), 0);  // the group stays
    Run("Am():StopSound(obj, bank)");                           // not there: a warning
    // Counted before the next play on purpose: that play reuses the crate's empty group and adds
    // none, so destroying the crate leaves exactly one group fewer.
    const size_t groups = Am()->groupCount();
    Run("Am():PlaySound(obj, 'Two') Host.GameObject.Destroy(obj)");
    Frames(2);
    EXPECT_EQ(Am()->groupCount(), groups - 1);
}

TEST_F(AudioManagerTest, TheListenerIsTheMainCamerasFirstChildAndIsFollowed) {
    PackBanks();
    Pack({{"main", kAudioMain}});
    // The engine is built by hand here because the camera and its child have to exist before the
    // scene is built and the first step boots the scripts.
    engine = std::make_unique<platform::Engine>();
    auto camera = platform::GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    auto ears = platform::GameObject::Create("Ears");
    ears->transform().SetParent(&camera->transform(), false);
    Larkmoor::BuildGameScene(*engine);
    engine->Step(1.0 / 60);
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_ << log;
    EXPECT_EQ(Eval("Am().audioListener.name"), "Ears");
    EXPECT_EQ(Count("listener object"), 0);
    camera->transform().localPosition = {3, 0, -10};
    ears->transform().localPosition = {0, 1, 0};
    Frames(1);
    // The listener gets the world position: the camera's (3, 0, -10) plus the child's local (0, 1,
    // 0).
    EXPECT_EQ(device->listenerPosition(), glm::vec3(3, 1, -10));
    // Scripts may move music and global sounds to another object.
    Run("other = Host.GameObject('Other') other.transform.localPosition = Host.Vector3(7, 7, 7) "
        "Am().audioListener = other Am():PlayMusic('Music')");
    Frames(1);
    EXPECT_EQ(device->listenerPosition(), glm::vec3(7, 7, 7));
    EXPECT_NE(Am()->GetAudioGroup(platform::GameObject::Find("Other")), nullptr);
}

TEST_F(AudioManagerTest, FollowingTheListenerLeavesTheDeviceClosedUntilTheFirstSound) {
    PackBanks();
    Pack({{"main", kAudioMain}});
    int opened = 0;
    // With an opener set, no device is open until one is needed, and the counter shows how often
    // that happens. The opener hands out the fixture's null device, so its record stays available.
    platform::audio::SetDeviceOpener([&] {
        ++opened;
        return device;
    });
    engine = std::make_unique<platform::Engine>();
    auto camera = platform::GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    auto ears = platform::GameObject::Create("Ears");
    ears->transform().SetParent(&camera->transform(), false);
    Larkmoor::BuildGameScene(*engine);
    engine->Step(1.0 / 60);
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_ << log;
    // The manager follows its listener during these frames, and doing so must not open the device.
    Frames(3);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(platform::audio::OpenedDevice(), nullptr);
    // The first sound opens the device, and the listener's pose reaches it in that frame.
    camera->transform().localPosition = {3, 0, -10};
    Run("Am():PlayMusic('Music')");
    Frames(1);
    EXPECT_EQ(opened, 1);
    // Ears sits at the camera's origin in this test, so its world position is the camera's own.
    EXPECT_EQ(device->listenerPosition(), glm::vec3(3, 0, -10));
    Frames(2);
    EXPECT_EQ(opened, 1);
}

TEST_F(AudioManagerTest, WithoutACameraTheManagerListensFromItsOwnObjectAndSaysSoOnce) {
    PackBanks();
    Pack({{"main", kAudioMain}});
    engine = std::make_unique<platform::Engine>();
    Larkmoor::BuildGameScene(*engine);
    // The game scene's main camera, and with it its listener object, taken away before the boot.
    platform::GameObject::DestroyImmediate(platform::GameObject::Find("Main Camera"));
    // This first step boots the scripts, so the camera has to be gone before it.
    engine->Step(1.0 / 60);
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_ << log;
    EXPECT_EQ(Eval("Am().audioListener.name"), "AudioListener");
    EXPECT_EQ(Count("listener object"), 1) << log;
    // Playing, stopping and playing again goes through the listener object several times, yet the
    // message logged at boot is not repeated.
    Run("Am():PlayMusic('Music') Am():StopMusic('Music') Am():PlayMusic('Music')");
    EXPECT_EQ(Count("listener object"), 1);
    EXPECT_TRUE(Listening("Music"));
}

TEST_F(AudioManagerTest, AClipThatCannotBeDecodedIsOneErrorAndTheBankPlaysItsOthers) {
    BootAudio();
    Run("Am():PlayMusic('Bad') Am():PlayMusic('Bad') Am():PlayMusic('Bad')");
    EXPECT_EQ(Count("cannot be decoded"), 1) << log;
    EXPECT_NE(log.find("sound bank bad: clip broken cannot be decoded"), std::string::npos) << log;
    // One usable clip remains, so c1 plays three times running, although the repeat rule would
    // alternate between two good clips.
    EXPECT_EQ(Plays(Id(Listening("Bad"))), (std::vector<std::string>{"play c1", "play c1", "play c1"}));
}

TEST_F(AudioManagerTest, ABankWithoutClipsIsRefusedWithOneErrorNamingIt) {
    // Editor load mode reads the loose tree, where such a bank can exist (the packer refuses it).
    CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
    CommonConfigs::Initialize();
    testsupport::WriteFile(tmp / "app/Res/Audio/Hollow.asset", R"({"audioClips":[]})");
    // This main module makes both calls during the boot and keeps am and got as globals, so that
    // Eval can read the result afterwards.
    Pack({{"main", R"(
function GetContainer() end
function Main()
  Host.AssetManager.Instance:initMode(Host.AssetLoadMode.Editor, -1, 100)
  am = Host.AudioManager.Instance
  got = am:PlayMusic('Hollow')
  am:PlaySound('Hollow')
end
function Am() return am end
)"}});
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_ << log;
    Frames(3);
    EXPECT_EQ(Eval("got == nil"), "true");
    // PlayMusic and PlaySound each load the bank and each report the failure, so two calls give
    // two errors. No source is created for either.
    EXPECT_EQ(Count("Hollow.asset"), 2) << log;  // one per load
    EXPECT_NE(log.find("audioClips"), std::string::npos) << log;
    EXPECT_TRUE(device->RecordOf("source").empty());
}

// Through OpenAL Soft, mixed frame by frame on a loopback device: 1/60 s of mix per frame.
TEST_F(AudioManagerTest, TheRealMixHasTheMusicUntilTheSwitchGoesOff) {
    PackBanks();
    Pack({{"main", kAudioMain}});
    testsupport::Pcm mix;
    mix.rate = 48000;
    {
        Boot();
        ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_ << log;
        std::string why;
        auto openal = platform::audio::OpenALDevice::OpenLoopback(mix.rate, &why);
        ASSERT_TRUE(openal) << why;
        platform::audio::SetCurrentDevice(openal);
        Run("Am():SetMusicVolume(1) Am():PlayBgm('Music')");
        auto frames = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
                engine->Step(1.0 / 60);
                mix.AppendStereo(openal->RenderFrames(static_cast<size_t>(mix.rate / 60)));
            }
        };
        frames(0.6);
        Run("Am():StopAllMusic()");
        frames(0.4);
        Run("Am():ResumeAllMusic()");  // starts again from the beginning
        frames(0.4);
        engine.reset();
        LuaManager::Teardown();
        platform::audio::SetCurrentDevice(nullptr);
    }
    EXPECT_GT(mix.Rms(0.05, 0.58), 0.1);
    EXPECT_LT(mix.Rms(0.62, 0.98), 0.005);
    EXPECT_GT(mix.Rms(1.05, 1.38), 0.1);
}

}  // namespace
