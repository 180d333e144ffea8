// The audio manager: play and stop by bank name, switches, volumes and the listener object.
#include "audio/AudioManager.h"

#include <fmt/format.h>

#include "assets/AssetManager.h"
#include "assets/PathUtils.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "util/Log.h"

using platform::GameObject;
using platform::GameObjectPtr;

namespace {

// Turns a name into a sound bank, the bank into an instance with its own audio source on an owner
// object, and then gives that source a randomly picked decoded clip. Instances sit in groups keyed
// by the owner's address; a weak pointer beside each group tells whether the owner is still the
// same, and LateUpdate sweeps out the dead ones. Music and sounds without an owner go to the
// listener object. Such sounds start in a later step, by load callback or coroutine, while music
// and sounds with an owner load their bank within the call.
GameObjectPtr FindMainCamera() {
    platform::Engine* e = platform::Engine::Current();
    if (!e) return nullptr;
    for (const auto& obj : e->AllObjects())
        if (obj->tag == "MainCamera" && !obj->destroyed()) return obj;
    return nullptr;
}

bool Alive(const GameObjectPtr& obj) { return obj && !obj->destroyed(); }

}  // namespace

void AudioManager::Start() {
    SingletonMono<AudioManager>::Start();
    // Called for its side effect: the listener is found or made before the first play needs it.
    ListenerObject();
}

GameObjectPtr AudioManager::ListenerObject() {
    // A live listener ends the search, so a camera that appears after the manager made its own
    // object is not picked up until that object is destroyed or audioListener is replaced.
    if (auto l = audioListener.lock(); Alive(l)) return l;
    GameObjectPtr camera = FindMainCamera();
    if (camera && camera->transform().childCount() > 0) {
        GameObjectPtr first = camera->transform().children().front();
        audioListener = first;
        return first;
    }
    // The manager's own object is remembered apart from audioListener, so it can be reused when
    // scripts had set another listener and that one has died.
    GameObjectPtr own = ownListener_.lock();
    if (!Alive(own)) {
        own = GameObject::Create("AudioListener");
        if (camera) own->transform().SetParent(&camera->transform(), false);
        ownListener_ = own;
        if (!warnedOwnListener_) {
            warnedOwnListener_ = true;
            platform::EngineLog::Warning(camera ? "[AudioManager] the MainCamera has no child to listen from; "
                                                  "playing music and sounds on a listener object of its own"
                                                : "[AudioManager] no camera tagged MainCamera; playing music and "
                                                  "sounds on a listener object at the scene root");
        }
    }
    audioListener = own;
    return own;
}

void AudioManager::LateUpdate() {
    DropDestroyedOwners();
    // The pose goes to an open device only: placing the listener does not open the audio output.
    auto* device = platform::audio::OpenedDevice();
    // Reads the stored pointer instead of calling ListenerObject, so the per-frame update never
    // creates a listener.
    if (auto l = audioListener.lock(); device && Alive(l))
        device->SetListener(l->transform().position(), l->transform().rotation());
}

void AudioManager::DropDestroyedOwners() {
    // erase returns the next entry, so the iterator is advanced by hand only when the entry is
    // kept. A dropped group releases its instances, and those nobody else holds clean up their
    // sources.
    for (auto it = _audioGroups.begin(); it != _audioGroups.end();) {
        auto owner = it->second.owner.lock();
        if (!Alive(owner))
            it = _audioGroups.erase(it);
        else
            ++it;
    }
    // Banks loaded by name are held by banks_, so their clips stay until Remember replaces the
    // bank. Clips of a bank that a caller passed in go once nothing holds that bank.
    for (auto it = clips_.begin(); it != clips_.end();) {
        if (it->second.bank.expired())
            it = clips_.erase(it);
        else
            ++it;
    }
}

// --- Groups and instances.

const std::shared_ptr<AudioGroup>& AudioManager::GetAudioGroup(const GameObjectPtr& owner) {
    static const std::shared_ptr<AudioGroup> none;
    if (!owner) return none;
    auto it = _audioGroups.find(owner.get());
    if (it == _audioGroups.end()) return none;
    // An object freed and another made at the same address is not the same owner: it has another
    // control block (compared without taking a reference).
    const auto& known = it->second.owner;
    if (known.owner_before(owner) || owner.owner_before(known)) {
        _audioGroups.erase(it);
        return none;
    }
    return it->second.group;
}

std::shared_ptr<AudioGroup> AudioManager::GetOrAddAudioGroup(const GameObjectPtr& owner) {
    // A destroyed owner gets no group, even if its old entry has not been swept yet.
    if (!Alive(owner)) return nullptr;
    if (auto g = GetAudioGroup(owner)) return g;
    auto g = std::make_shared<AudioGroup>();
    _audioGroups[owner.get()] = GroupEntry{owner, g};
    return g;
}

AudioManager::InstancePtr AudioManager::GetAudioInstance(const GameObjectPtr& owner, const SoundBankPtr& bank) {
    auto group = GetAudioGroup(owner);
    if (!group) return nullptr;
    auto instance = group->GetAudioInstance(bank);
    if (!instance) return nullptr;
    // The lookup also tidies up: an instance whose source is gone is removed, and with the last
    // instance the group goes too. The local shared pointer keeps the group alive through the
    // erase.
    if (!instance->source()) {
        group->RemoveAudioInstance(instance);
        if (group->InstanceCount() == 0) _audioGroups.erase(owner.get());
        return nullptr;
    }
    return instance;
}

// Reuses the owner's instance of this bank while its source lives, else builds one from the bank's
// settings. isMusic is recorded only on creation; a reused instance keeps its flag, which decides
// whether the music or the sound volume and switch reach it.
AudioManager::InstancePtr AudioManager::GetOrAddAudioInstance(const GameObjectPtr& owner, const SoundBankPtr& bank,
                                                              bool isMusic) {
    if (!bank) return nullptr;
    auto group = GetOrAddAudioGroup(owner);
    if (!group) return nullptr;
    if (auto existing = group->GetAudioInstance(bank)) {
        if (existing->source()) return existing;
        // Has to go before the new instance is added, since AddAudioInstance throws on a second
        // entry for the same bank.
        group->RemoveAudioInstance(existing);  // its source went with a removed component
    }
    auto instance = std::make_shared<AudioInstance>();
    instance->isMusic = isMusic;
    auto source = owner->AddComponent<platform::AudioSource>();
    source->SetSpatialize(bank->isSpatial);
    source->SetSpatialBlend(bank->isSpatial ? 1.0f : 0.0f);
    // A starting value: the play methods set musicVolume or soundVolume over it before they call
    // Play.
    source->SetVolume(bank->volumeScale);
    source->SetLoop(bank->isLooping);
    source->SetMinDistance(bank->minDistance);
    source->SetMaxDistance(bank->maxDistance);
    source->SetRolloffMode(platform::AudioRolloffMode::Linear);
    source->SetOutputAudioMixerGroup(bank->audioMixerGroup);
    instance->audioSource = source;
    // Must be set before AddAudioInstance, which takes the entry's key from this field.
    instance->soundBank = bank;
    group->AddAudioInstance(instance);
    return instance;
}

void AudioManager::WarnNoInstance(const GameObjectPtr& owner, const SoundBankPtr& bank) {
    GM::Log::w(fmt::format("Couldn't find audio instance for {0}:{1}", owner ? owner->name : std::string(),
                           bank ? bank->name : std::string()));
}

// --- Banks and clips.

AudioManager::SoundBankPtr AudioManager::Remember(const std::string& path, const SoundBankPtr& loaded) {
    // The bank already stored wins over the one just loaded. When two loads of one path finish one
    // after the other, both callers get the first bank, which matters because instances and
    // decoded clips are keyed by bank pointer. With a null `loaded` this is a plain cache lookup;
    // a destroyed bank counts as missing and may be replaced.
    auto it = banks_.find(path);
    if (it != banks_.end() && !it->second->destroyed()) return it->second;
    if (!loaded || loaded->destroyed()) return nullptr;
    banks_[path] = loaded;
    return loaded;
}

AudioManager::SoundBankPtr AudioManager::LoadBank(const std::string& name) {
    const std::string path = PathUtils::GetAudioPath(name);
    // Asks the cache first, so a bank in use is found even when there is no asset manager.
    if (auto cached = Remember(path, nullptr)) return cached;
    auto assets = AssetManager::Instance();
    if (!assets) return nullptr;
    return Remember(path, assets->LoadAsset<platform::SoundBank>(path));
}

const std::vector<platform::audio::ClipPtr>& AudioManager::ClipsOf(const SoundBankPtr& bank) {
    auto it = clips_.find(bank.get());
    // The key is a bare address, which a new bank may take over after the old one is freed;
    // comparing the weak pointer keeps it from getting the old bank's clips.
    if (it != clips_.end() && it->second.bank.lock() == bank) return it->second.clips;
    BankClips entry{bank, {}};
    auto& device = platform::audio::CurrentDevice();
    // Null and undecodable clips are left out, so an index into the result can differ from the
    // index in bank->audioClips. With clips A, B, C and B failing to decode, C has index 1.
    for (const auto& clip : bank->audioClips) {
        if (!clip) continue;
        try {
            // The clip's bytes stay with the clip; a streamed clip reads them as it plays.
            std::shared_ptr<const std::string> bytes(clip, &clip->data);
            // The pointer refers to the clip's data but shares ownership of the whole clip, so no
            // bytes are copied and the clip lives as long as the device holds them.
            entry.clips.push_back(device.LoadClip(std::move(bytes), clip->name));
        } catch (const std::exception& e) {
            platform::EngineLog::Error(
                fmt::format("[AudioManager] sound bank {0}: clip {1} cannot be decoded ({2}); "
                            "the bank plays its other clips",
                            bank->name, clip->name, e.what()));
        }
    }
    // Stored even when empty, so a bank without a playable clip is not decoded again at each play.
    // The returned reference stays good until this map entry is replaced or erased; do not keep it
    // across frames.
    auto& stored = clips_[bank.get()] = std::move(entry);
    return stored.clips;
}

// Avoids playing the same clip twice in a row by stepping to the next one when the draw repeats.
// With three clips and 1 played last, draws 0, 1, 2 give 0, 2, 2, so the clip after the last is
// twice as likely. A single clip repeats, as (0 + 1) % 1 is 0. _lastRandomClip starts at 0, so
// with several clips the first play is never clip 0.
platform::audio::ClipPtr AudioManager::GetNextRandomClip(AudioInstance& instance) {
    const auto& clips = ClipsOf(instance.soundBank);
    const int n = static_cast<int>(clips.size());
    if (n == 0) return nullptr;
    int r = std::uniform_int_distribution<int>(0, n - 1)(rng_);
    if (r == instance._lastRandomClip) r = (r + 1) % n;
    instance._lastRandomClip = r;
    return clips[static_cast<size_t>(r)];
}

// --- Music.

AudioManager::InstancePtr AudioManager::PlayBgm(const std::string& name, float volumeScale) {
    // The old track is stopped and its instance removed before the new one is set up, so playing
    // the same name again starts from a fresh instance. BgmName is updated even if the new bank
    // did not load; the next call then simply finds nothing to stop.
    if (!BgmName.empty()) StopMusic(BgmName);
    PlayMusic(name, volumeScale);
    BgmName = name;
    return nullptr;
}

AudioManager::InstancePtr AudioManager::PlayMusic(const std::string& name, float /*volumeScale*/) {
    auto bank = LoadBank(name);
    if (!bank) return nullptr;
    auto owner = ListenerObject();
    auto instance = GetOrAddAudioInstance(owner, bank, true);
    if (!instance) {
        WarnNoInstance(owner, bank);
        return nullptr;
    }
    auto source = instance->source();
    source->SetVolume(musicVolume);
    // With music switched off the instance is still made, but its source is disabled, so
    // ResumeAllMusic has something to enable.
    source->SetEnabled(isPlayMusic);
    source->SetClip(GetNextRandomClip(*instance));
    source->Play();
    // Holds the name as the caller gave it, not the load path, because StopMusic and the plays by
    // name search for exactly that.
    instance->pathName = name;
    return instance;
}

void AudioManager::StopMusic(const std::string& name) {
    auto group = GetAudioGroup(ListenerObject());
    if (!group) return;
    auto instance = group->GetAudioInstance(name);
    if (!instance) return;
    if (auto s = instance->source()) s->Stop();
    // Stopping also discards the instance, so the next play builds a new source and draws a clip
    // again.
    RemoveAudioInstance(instance);
}

// StopMusic matches by name on the listener and does not look at isMusic, so it serves sounds as
// well.
void AudioManager::StopSound(const std::string& name) { StopMusic(name); }

// --- Sounds.

void AudioManager::PlaySound(const std::string& name, float /*volumeScale*/) {
    if (!isPlaySound) return;
    auto owner = ListenerObject();
    // Playing again what is there is the common case: it copies no shared pointer on the way (each
    // copy is an atomic add and release).
    if (const auto& group = GetAudioGroup(owner)) {
        if (const auto& instance = group->GetAudioInstance(name)) {
            if (auto s = instance->source()) s->Play();
            return;
        }
    } else {
        GetOrAddAudioGroup(owner);
    }
    const std::string path = PathUtils::GetAudioPath(name);
    if (auto cached = Remember(path, nullptr)) {
        StartCoroutine(CompleteFromCache(path, cached, name));
        return;
    }
    auto assets = AssetManager::Instance();
    if (!assets) return;
    std::weak_ptr<platform::Component> weak = weak_from_this();
    assets->LoadAssetAsync<platform::SoundBank>(path, [weak, path, name](SoundBankPtr loaded) {
        auto self = std::static_pointer_cast<AudioManager>(weak.lock());
        if (!self || self->destroyed()) return;
        self->OnGlobalSoundLoaded(self->Remember(path, loaded), name);
    });
}

// The arguments are taken by value because the coroutine goes on after its caller has returned,
// when references to the caller's strings would dangle.
platform::Task AudioManager::CompleteFromCache(std::string /*path*/, SoundBankPtr bank, std::string name) {
    // A bank already loaded still completes in a later frame, as a load would.
    co_await platform::NextFrame{};
    OnGlobalSoundLoaded(bank, name);
}

void AudioManager::OnGlobalSoundLoaded(const SoundBankPtr& bank, const std::string& name) {
    if (!bank) return;
    auto owner = ListenerObject();
    auto instance = GetOrAddAudioInstance(owner, bank, false);
    if (!instance) {
        WarnNoInstance(owner, bank);
        return;
    }
    auto source = instance->source();
    source->SetVolume(soundVolume);
    // The switch may have been turned off while the bank was loading, so it is applied again here.
    source->SetEnabled(isPlaySound);
    source->SetClip(GetNextRandomClip(*instance));
    source->playOnAwake = false;
    instance->pathName = name;
    source->Play();
    // A one-shot sound is removed once its clip length has passed; a looping one has no end and
    // stays until it is stopped by name or removed.
    if (!source->loop()) SoundPlayFinished(source->clipLength(), instance);
}

AudioManager::InstancePtr AudioManager::PlaySound(const GameObjectPtr& source, const std::string& name,
                                                  float volumeScale) {
    // Searching by name first spares the bank lookup. A group made here stays, even when the bank
    // then fails to load.
    if (auto group = GetOrAddAudioGroup(source)) {
        if (auto instance = group->GetAudioInstance(name)) {
            if (auto s = instance->source()) s->Play();
            return instance;
        }
    }
    auto bank = LoadBank(name);
    if (!bank) return nullptr;
    auto instance = PlaySound(source, bank, volumeScale);
    // The overload taking a bank does not know the name. Without this line the next play or stop
    // by name would not find the instance.
    if (instance) instance->pathName = name;
    return instance;
}

// Unlike a global sound, this instance gets no removal timer: it stays in its owner's group for
// later plays until it is removed or the owner is destroyed.
AudioManager::InstancePtr AudioManager::PlaySound(const GameObjectPtr& source, const SoundBankPtr& soundBank,
                                                  float /*volumeScale*/) {
    auto instance = GetOrAddAudioInstance(source, soundBank, false);
    if (!instance) {
        WarnNoInstance(source, soundBank);
        return nullptr;
    }
    auto s = instance->source();
    s->SetVolume(soundVolume);
    s->SetClip(GetNextRandomClip(*instance));
    s->playOnAwake = false;
    s->Play();
    return instance;
}

// Stops the source but keeps the instance, so a later PlaySound by name can restart it. An unknown
// name is ignored, while the overload taking a bank logs a warning.
void AudioManager::StopSound(const GameObjectPtr& source, const std::string& pathName) {
    auto group = GetAudioGroup(source);
    if (!group) return;
    if (auto instance = group->GetAudioInstance(pathName))
        if (auto s = instance->source()) s->Stop();
}

void AudioManager::StopSound(const GameObjectPtr& source, const SoundBankPtr& soundBank) {
    if (auto instance = GetAudioInstance(source, soundBank)) {
        if (auto s = instance->source()) s->Stop();
    } else {
        WarnNoInstance(source, soundBank);
    }
}

void AudioManager::RemoveAudioInstance(const InstancePtr& audioInstance) {
    RemoveAudioInstance(ListenerObject(), audioInstance);
}

void AudioManager::RemoveAudioInstance(const GameObjectPtr& source, const InstancePtr& audioInstance) {
    if (!audioInstance) return;
    auto group = GetAudioGroup(source);
    if (!group) return;
    group->RemoveAudioInstance(audioInstance);
    // Scripts or a waiting coroutine may still hold the instance, so its destructor may not run
    // yet; the source is removed explicitly. A group left empty here stays until its owner is
    // dropped.
    audioInstance->DestroySource();
}

void AudioManager::SoundPlayFinished(float time, InstancePtr audioInstance) {
    StartCoroutine(RemoveLater(time, std::move(audioInstance)));
}

// Taking the instance by value keeps it alive for the whole wait, whatever happens to its group.
platform::Task AudioManager::RemoveLater(float time, InstancePtr audioInstance) {
    co_await platform::Seconds{time};
    RemoveAudioInstance(audioInstance);
}

// --- Switches and volumes.

namespace {
// Calls `f` on the live source of each instance whose isMusic equals `music`; a null group is
// skipped. `f` must not add or remove instances of the group, as the loop walks its list directly.
template <class F>
void ForListenerGroup(const std::shared_ptr<AudioGroup>& group, bool music, F&& f) {
    if (!group) return;
    for (const auto& [bank, instance] : group->_instanceMap)
        if (instance->isMusic == music)
            if (auto s = instance->source()) f(*s);
}
}  // namespace

// Disables the listener's music sources without removing them. The flag is kept for later plays:
// PlayMusic reads it when it sets up a source.
void AudioManager::StopAllMusic() {
    isPlayMusic = false;
    ForListenerGroup(GetAudioGroup(ListenerObject()), true, [](platform::AudioSource& s) { s.SetEnabled(false); });
}

void AudioManager::ResumeAllMusic() {
    isPlayMusic = true;
    ForListenerGroup(GetAudioGroup(ListenerObject()), true, [](platform::AudioSource& s) { s.SetEnabled(true); });
}

// Reaches the listener's sounds only; sounds on other owners keep their state.
void AudioManager::StopAllSound() {
    isPlaySound = false;
    ForListenerGroup(GetAudioGroup(ListenerObject()), false, [](platform::AudioSource& s) { s.SetEnabled(false); });
}

void AudioManager::ResumeAllSound() {
    isPlaySound = true;
    ForListenerGroup(GetAudioGroup(ListenerObject()), false, [](platform::AudioSource& s) { s.SetEnabled(true); });
}

// Works on one owner's sounds and leaves isPlaySound as it is. Looping sources are started again,
// while one-shots are only enabled, so old effects do not sound a second time.
void AudioManager::ResumeSound(const GameObjectPtr& listener) {
    ForListenerGroup(GetAudioGroup(listener), false, [](platform::AudioSource& s) {
        s.SetEnabled(true);
        if (s.loop()) s.Play();
    });
}

// Stores the volume for later plays and sets it on current music in every group, not just the
// listener's. The value is passed on as given, without clamping or scaling by the bank's
// volumeScale.
void AudioManager::SetMusicVolume(float vol) {
    musicVolume = vol;
    for (auto& [key, entry] : _audioGroups)
        ForListenerGroup(entry.group, true, [vol](platform::AudioSource& s) { s.SetVolume(vol); });
}

void AudioManager::SetSoundVolume(float vol) {
    soundVolume = vol;
    for (auto& [key, entry] : _audioGroups)
        ForListenerGroup(entry.group, false, [vol](platform::AudioSource& s) { s.SetVolume(vol); });
}
