// AudioManager and the sound types as the scripts see them.
#include "audio/AudioManagerBinding.h"

#include "audio/AudioManager.h"
#include "platform/lua/Binding.h"

namespace lua = platform::lua;
using platform::GameObjectPtr;
using platform::SoundBank;
using BankPtr = std::shared_ptr<SoundBank>;
using InstancePtr = std::shared_ptr<AudioInstance>;

// Registers the audio enum, component, bank, source, instance and manager types with a Lua state.
// Scripts start from AudioManager.Instance and play by name or bank; where a play hands back an
// instance, its audioSource leads on to the source. Banks are exposed for reading only, while
// sources and the manager can be changed. C++ default arguments are not visible through a bound
// function, so the forms with and without a volume are registered separately under one name.
void BindAudioManager(lua::State& state) {
    // Scripts see only the values listed here, so a new AudioType value needs its own entry.
    lua::BindEnum<AudioType>(state, "AudioType",
                             {{"Default", AudioType::Default},
                              {"Zone", AudioType::Zone},
                              {"Shop", AudioType::Shop},
                              {"TicketOffice", AudioType::TicketOffice}});
    lua::Bind<AudioConfig>(state, "AudioConfig")
        .Property("audioName", &AudioConfig::audioName)
        .Property("audioType", &AudioConfig::audioType);

    // Getters only: GetOrAddAudioInstance copies these settings into a source when it makes an
    // instance, and scripts adjust the sound on that source.
    lua::Bind<SoundBank>(state, "SoundBank")
        .Getter("name", [](SoundBank* b) { return b->name; })
        .Getter("isSpatial", [](SoundBank* b) { return b->isSpatial; })
        .Getter("maxDistance", [](SoundBank* b) { return b->maxDistance; })
        .Getter("minDistance", [](SoundBank* b) { return b->minDistance; })
        .Getter("volumeScale", [](SoundBank* b) { return b->volumeScale; })
        .Getter("isLooping", [](SoundBank* b) { return b->isLooping; })
        .Getter("audioMixerGroup", [](SoundBank* b) { return b->audioMixerGroup; })
        .Getter("audioClips",
                [](SoundBank* b) {
                    std::vector<std::string> names;
                    // A null clip yields an empty name instead of being skipped, so positions in
                    // the list match those in bank->audioClips.
                    for (const auto& c : b->audioClips) names.push_back(c ? c->name : std::string());
                    return names;
                })
        .Method("RandomClip", [](SoundBank* b) {
            // This is the bank's own pick, handed over as a name. It does not pass through the
            // manager's GetNextRandomClip and leaves every _lastRandomClip alone.
            auto c = b->RandomClip();
            return c ? c->name : std::string();
        });

    // enabled, volume and loop go through the source's setters, whereas playOnAwake is a plain
    // field and is bound directly. The clip is given by name, empty when none is set.
    lua::Bind<platform::AudioSource>(state, "AudioSource")
        .Accessor(
            "enabled", [](platform::AudioSource* s) { return s->isEnabled(); },
            [](platform::AudioSource* s, bool on) { s->SetEnabled(on); })
        .Accessor(
            "volume", [](platform::AudioSource* s) { return s->volume(); },
            [](platform::AudioSource* s, float v) { s->SetVolume(v); })
        .Accessor(
            "loop", [](platform::AudioSource* s) { return s->loop(); },
            [](platform::AudioSource* s, bool on) { s->SetLoop(on); })
        .Property("playOnAwake", &platform::AudioSource::playOnAwake)
        .Getter("isPlaying", [](platform::AudioSource* s) { return s->isPlaying(); })
        .Getter("clip", [](platform::AudioSource* s) { return s->clip() ? s->clip()->name() : std::string(); })
        .Getter("clipLength", [](platform::AudioSource* s) { return s->clipLength(); })
        .Getter("spatialBlend", [](platform::AudioSource* s) { return s->spatialBlend(); })
        .Method("Play", &platform::AudioSource::Play)
        .Method("Stop", &platform::AudioSource::Stop);

    // audioSource goes through source(), so scripts get null once the source or its object is
    // destroyed. pathName can be written, and it is the key for playing and stopping by name:
    // after a change the instance is found under the new name only.
    lua::Bind<AudioInstance>(state, "AudioInstance")
        .Getter("audioSource", [](AudioInstance* i) { return i->source(); })
        .Getter("soundBank", [](AudioInstance* i) { return i->soundBank; })
        .Getter("isMusic", [](AudioInstance* i) { return i->isMusic; })
        .Property("pathName", &AudioInstance::pathName)
        .Getter("_lastRandomClip", [](AudioInstance* i) { return i->_lastRandomClip; });

    using M = AudioManager;
    // Writing musicVolume, soundVolume, isPlayMusic or isPlaySound sets just the field, which
    // later plays read; the Set, Stop and Resume methods also reach sources that already exist.
    // Reading audioListener returns the stored object, or null, and does not create one. Replacing
    // it leaves existing instances in the old owner's group. PlaySound by name alone returns
    // nothing, because its instance may be made only after the call.
    lua::Bind<AudioManager>(state, "AudioManager")
        .StaticGetter("Instance", [] { return AudioManager::Instance(); })
        .Method("PlayBgm", [](M* m, std::string name) { return m->PlayBgm(name); })
        .Method("PlayBgm", [](M* m, std::string name, float v) { return m->PlayBgm(name, v); })
        .Method("PlayMusic", [](M* m, std::string name) { return m->PlayMusic(name); })
        .Method("PlayMusic", [](M* m, std::string name, float v) { return m->PlayMusic(name, v); })
        .Method("StopMusic", [](M* m, std::string name) { m->StopMusic(name); })
        .Method("PlaySound", [](M* m, std::string name) { m->PlaySound(name); })
        .Method("PlaySound", [](M* m, std::string name, float v) { m->PlaySound(name, v); })
        .Method("PlaySound", [](M* m, GameObjectPtr src, std::string name) { return m->PlaySound(src, name); })
        .Method("PlaySound",
                [](M* m, GameObjectPtr src, std::string name, float v) { return m->PlaySound(src, name, v); })
        .Method("PlaySound", [](M* m, GameObjectPtr src, BankPtr bank) { return m->PlaySound(src, bank); })
        .Method("PlaySound", [](M* m, GameObjectPtr src, BankPtr bank, float v) { return m->PlaySound(src, bank, v); })
        .Method("StopSound", [](M* m, std::string name) { m->StopSound(name); })
        .Method("StopSound", [](M* m, GameObjectPtr src, std::string name) { m->StopSound(src, name); })
        .Method("StopSound", [](M* m, GameObjectPtr src, BankPtr bank) { m->StopSound(src, bank); })
        .Method("RemoveAudioInstance", [](M* m, InstancePtr i) { m->RemoveAudioInstance(i); })
        .Method("RemoveAudioInstance", [](M* m, GameObjectPtr src, InstancePtr i) { m->RemoveAudioInstance(src, i); })
        .Method("ResumeAllMusic", &M::ResumeAllMusic)
        .Method("StopAllMusic", &M::StopAllMusic)
        .Method("ResumeAllSound", &M::ResumeAllSound)
        .Method("ResumeSound", [](M* m, GameObjectPtr listener) { m->ResumeSound(listener); })
        .Method("StopAllSound", &M::StopAllSound)
        .Method("SetMusicVolume", &M::SetMusicVolume)
        .Method("SetSoundVolume", &M::SetSoundVolume)
        .Accessor(
            "audioListener", [](M* m) { return m->audioListener.lock(); },
            [](M* m, GameObjectPtr obj) { m->audioListener = obj; })
        .Property("isPlayMusic", &M::isPlayMusic)
        .Property("isPlaySound", &M::isPlaySound)
        .Property("musicVolume", &M::musicVolume)
        .Property("soundVolume", &M::soundVolume)
        .Property("BgmName", &M::BgmName);
}
