// Audio instances and the sources they own.
#include "audio/AudioInstance.h"

// Gives an instance control over its audio source: the weak pointer is checked at each use, and
// the source leaves its object with the instance.
AudioInstance::~AudioInstance() { DestroySource(); }

std::shared_ptr<platform::AudioSource> AudioInstance::source() const {
    auto s = audioSource.lock();
    if (!s || s->destroyed() || !s->gameObject() || s->gameObject()->destroyed()) return nullptr;
    return s;
}

void AudioInstance::DestroySource() {
    auto s = audioSource.lock();
    // Cleared first, so a repeated call finds nothing to remove.
    audioSource.reset();
    if (!s || s->destroyed()) return;
    if (auto* owner = s->gameObject()) owner->RemoveComponent(s);
}
