// The audio source component over a device voice.
#include "platform/engine/AudioSource.h"

namespace platform {

// The device is declared before the voice, so it is initialised first and released last; the
// shared pointer keeps it alive for as long as the voice exists.
AudioSource::AudioSource() : device_(audio::CurrentDevicePtr()), voice_(device_->CreateSource()) {
    voice_->SetDistances(minDistance_, maxDistance_);
}

AudioSource::~AudioSource() = default;

void AudioSource::OnDestroy() {
    // The voice goes with its object, so a destroyed source is silent at once.
    voice_.reset();
    clip_.reset();
}

void AudioSource::LateUpdate() {
    // The voice is null once OnDestroy has run, which is why the methods here test it before use.
    if (voice_ && Positional()) FollowOwner();
}

void AudioSource::FollowOwner() {
    if (auto* t = transform()) voice_->SetPosition(t->position());
}

void AudioSource::SetEnabled(bool on) {
    // A repeated call must not restart a clip that is already playing.
    if (on == enabled) return;
    enabled = on;
    if (!voice_) return;
    // The voice is enabled before Play, since playing a disabled source does nothing.
    voice_->SetEnabled(on);
    if (on && playOnAwake) Play();
}

void AudioSource::SetClip(audio::ClipPtr clip) {
    clip_ = std::move(clip);
    if (voice_) voice_->SetClip(clip_);
}

void AudioSource::SetVolume(float v) {
    volume_ = v;
    if (voice_) voice_->SetVolume(v);
}

void AudioSource::SetLoop(bool on) {
    loop_ = on;
    if (voice_) voice_->SetLoop(on);
}

void AudioSource::SetSpatialize(bool on) {
    spatialize_ = on;
    // The voice takes the flag and the blend together, so each setter sends the stored value of
    // the other.
    if (voice_) voice_->SetSpatial(spatialize_, spatialBlend_);
}

void AudioSource::SetSpatialBlend(float blend) {
    // A blend of 0 makes Positional() false even with spatialize on, so the position is no longer
    // followed; 0.1 is enough to follow it.
    spatialBlend_ = blend;
    if (voice_) voice_->SetSpatial(spatialize_, spatialBlend_);
}

void AudioSource::SetMinDistance(float d) {
    minDistance_ = d;
    if (voice_) voice_->SetDistances(minDistance_, maxDistance_);
}

void AudioSource::SetMaxDistance(float d) {
    maxDistance_ = d;
    if (voice_) voice_->SetDistances(minDistance_, maxDistance_);
}

void AudioSource::SetOutputAudioMixerGroup(const std::string& group) {
    group_ = group;
    if (voice_) voice_->SetGroup(group);
}

void AudioSource::Play() {
    if (!voice_) return;
    if (Positional()) FollowOwner();  // placed before it is first heard
    voice_->Play();
}

void AudioSource::Stop() {
    if (voice_) voice_->Stop();
}

bool AudioSource::isPlaying() const { return voice_ && voice_->IsPlaying(); }

}  // namespace platform
