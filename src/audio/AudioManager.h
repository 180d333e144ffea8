// The audio manager: background music and sound effects by sound bank name, in one group of
// instances per owner object, with the music and sound switches and volumes the scripts set.
//
// Music and global sounds play on the listener object: the first child of the camera tagged
// "MainCamera". Without one (and none set by the scripts) the manager makes a listener object of its
// own, under the camera when there is one, else at the scene root, and says so once.
#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/AudioConfig.h"
#include "audio/AudioGroup.h"
#include "audio/AudioInstance.h"
#include "audio/AudioType.h"
#include "platform/audio/Audio.h"
#include "platform/bundle/Assets.h"
#include "platform/engine/Task.h"
#include "util/Singleton.h"

class AudioManager : public SingletonMono<AudioManager> {
public:
    using SoundBankPtr = std::shared_ptr<platform::SoundBank>;
    using InstancePtr = std::shared_ptr<AudioInstance>;
    using GameObjectPtr = platform::GameObjectPtr;

    // Owner of music and global sounds; scripts may read and replace it.
    platform::GameObjectRef audioListener;
    bool isPlayMusic = true;
    bool isPlaySound = true;
    float musicVolume = 0.3f;
    float soundVolume = 0.3f;
    std::string BgmName;

    void Start() override;
    void LateUpdate() override;

    InstancePtr PlayBgm(const std::string& name, float volumeScale = 1);
    InstancePtr PlayMusic(const std::string& name, float volumeScale = 1);
    void StopMusic(const std::string& name);
    void PlaySound(const std::string& name, float volumeScale = 1);
    InstancePtr PlaySound(const GameObjectPtr& source, const std::string& name, float volumeScale = 1);
    InstancePtr PlaySound(const GameObjectPtr& source, const SoundBankPtr& soundBank, float volumeScale = 1);
    void StopSound(const std::string& name);
    void StopSound(const GameObjectPtr& source, const std::string& pathName);
    void StopSound(const GameObjectPtr& source, const SoundBankPtr& soundBank);
    void RemoveAudioInstance(const InstancePtr& audioInstance);
    void RemoveAudioInstance(const GameObjectPtr& source, const InstancePtr& audioInstance);
    void StopAllMusic();
    void ResumeAllMusic();
    void StopAllSound();
    void ResumeAllSound();
    void ResumeSound(const GameObjectPtr& listener);
    void SetMusicVolume(float vol);
    void SetSoundVolume(float vol);

    // Null when `owner` has no group. The reference lasts until the groups change.
    const std::shared_ptr<AudioGroup>& GetAudioGroup(const GameObjectPtr& owner);
    std::shared_ptr<AudioGroup> GetOrAddAudioGroup(const GameObjectPtr& owner);
    InstancePtr GetAudioInstance(const GameObjectPtr& owner, const SoundBankPtr& bank);
    InstancePtr GetOrAddAudioInstance(const GameObjectPtr& owner, const SoundBankPtr& bank, bool isMusic);
    // Removes `audioInstance` from the listener group after `time` seconds of game time.
    void SoundPlayFinished(float time, InstancePtr audioInstance);

    // The listener object, found or made when there is none (see above).
    GameObjectPtr ListenerObject();
    size_t groupCount() const { return _audioGroups.size(); }

private:
    struct GroupEntry {
        platform::GameObjectRef owner;
        std::shared_ptr<AudioGroup> group;
    };
    // The decodable clips of a bank, decoded once.
    struct BankClips {
        std::weak_ptr<platform::SoundBank> bank;
        std::vector<platform::audio::ClipPtr> clips;
    };

    platform::Task RemoveLater(float time, InstancePtr audioInstance);
    platform::Task CompleteFromCache(std::string path, SoundBankPtr bank, std::string name);
    // Sound banks by load path: every play of a name lands on the same bank object.
    SoundBankPtr LoadBank(const std::string& name);
    SoundBankPtr Remember(const std::string& path, const SoundBankPtr& loaded);
    void OnGlobalSoundLoaded(const SoundBankPtr& bank, const std::string& name);
    const std::vector<platform::audio::ClipPtr>& ClipsOf(const SoundBankPtr& bank);
    platform::audio::ClipPtr GetNextRandomClip(AudioInstance& instance);
    void WarnNoInstance(const GameObjectPtr& owner, const SoundBankPtr& bank);
    void DropDestroyedOwners();

    std::map<const platform::GameObject*, GroupEntry> _audioGroups;
    std::map<std::string, SoundBankPtr> banks_;
    std::map<const platform::SoundBank*, BankClips> clips_;
    platform::GameObjectRef ownListener_;
    bool warnedOwnListener_ = false;
    std::mt19937 rng_{std::random_device{}()};
};
