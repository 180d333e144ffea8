// One playable sound: an audio source on its owner object, bound to one sound bank.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/AudioSource.h"
#include "platform/bundle/Assets.h"

class AudioInstance {
public:
    AudioInstance() = default;
    // The instance owns its source: it is destroyed with the instance.
    ~AudioInstance();
    AudioInstance(const AudioInstance&) = delete;
    AudioInstance& operator=(const AudioInstance&) = delete;

    // Held weakly: the source goes with its owner object when that is destroyed.
    std::weak_ptr<platform::AudioSource> audioSource;
    std::shared_ptr<platform::SoundBank> soundBank;
    bool isMusic = false;
    std::string pathName;  // empty for an instance made from a bank object
    int _lastRandomClip = 0;

    // The source while it exists (its object alive and it not destroyed), else null.
    std::shared_ptr<platform::AudioSource> source() const;
    // Removes the source from its object.
    void DestroySource();
};
