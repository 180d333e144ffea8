// The audio source component: one voice of the audio device attached to a scene object. When it is
// positional it follows its object's world position every frame.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/engine/Component.h"

namespace platform {

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

class AudioSource : public Component {
public:
    // A voice of the current audio device.
    AudioSource();
    ~AudioSource() override;

    void LateUpdate() override;
    void OnDestroy() override;

    // Enabling with playOnAwake set starts the clip from its beginning; disabling silences it, and
    // Play on a disabled source does nothing.
    void SetEnabled(bool on);
    bool isEnabled() const { return enabled; }
    bool playOnAwake = true;

    void SetClip(audio::ClipPtr clip);
    const audio::ClipPtr& clip() const { return clip_; }
    // Length of the clip in seconds (0 without one).
    float clipLength() const { return clip_ ? static_cast<float>(clip_->length()) : 0.0f; }

    void SetVolume(float v);
    float volume() const { return volume_; }
    void SetLoop(bool on);
    bool loop() const { return loop_; }
    void SetSpatialize(bool on);
    bool spatialize() const { return spatialize_; }
    void SetSpatialBlend(float blend);
    float spatialBlend() const { return spatialBlend_; }
    void SetMinDistance(float d);
    void SetMaxDistance(float d);
    float minDistance() const { return minDistance_; }
    float maxDistance() const { return maxDistance_; }
    // Only linear roll-off is offered.
    void SetRolloffMode(AudioRolloffMode mode) { rolloffMode_ = mode; }
    AudioRolloffMode rolloffMode() const { return rolloffMode_; }
    void SetOutputAudioMixerGroup(const std::string& group);
    const std::string& outputAudioMixerGroup() const { return group_; }

    void Play();
    void Stop();
    bool isPlaying() const;

    // The device voice (tests read the null device's record by it).
    audio::Source* voice() const { return voice_.get(); }

private:
    bool Positional() const { return spatialize_ && spatialBlend_ > 0; }
    void FollowOwner();
    std::shared_ptr<audio::Device> device_;
    std::unique_ptr<audio::Source> voice_;
    audio::ClipPtr clip_;
    float volume_ = 1, spatialBlend_ = 0, minDistance_ = 1, maxDistance_ = 500;
    bool loop_ = false, spatialize_ = false;
    AudioRolloffMode rolloffMode_ = AudioRolloffMode::Logarithmic;
    std::string group_;
};

}  // namespace platform
