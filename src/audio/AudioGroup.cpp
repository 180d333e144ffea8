// Audio groups: the per-object map from bank to instance.
#include "audio/AudioGroup.h"

#include <algorithm>
#include <stdexcept>

// Keeps the instances as a short list of bank and instance pairs, searched from the front by bank
// pointer or by name. Adding searches by bank first, because removal and lookup by bank act on the
// first match alone.
void AudioGroup::AddAudioInstance(const std::shared_ptr<AudioInstance>& instance) {
    if (!instance) throw std::invalid_argument("AudioGroup.AddAudioInstance: no instance");
    if (GetAudioInstance(instance->soundBank))
        throw std::invalid_argument("AudioGroup.AddAudioInstance: an instance of this bank is already in the group");
    _instanceMap.emplace_back(instance->soundBank, instance);
}

void AudioGroup::RemoveAudioInstance(const std::shared_ptr<AudioInstance>& instance) {
    if (!instance) return;
    auto it = std::find_if(_instanceMap.begin(), _instanceMap.end(),
                           [&](const auto& e) { return e.first == instance->soundBank; });
    if (it != _instanceMap.end()) _instanceMap.erase(it);
}

std::shared_ptr<AudioInstance> AudioGroup::GetAudioInstance(
    const std::shared_ptr<platform::SoundBank>& soundBank) const {
    // Compares the pointers, so two bank objects with equal contents count as different banks.
    for (const auto& [bank, instance] : _instanceMap)
        if (bank == soundBank) return instance;
    return nullptr;
}

const std::shared_ptr<AudioInstance>& AudioGroup::GetAudioInstance(const std::string& pathName) const {
    static const std::shared_ptr<AudioInstance> none;
    for (const auto& [bank, instance] : _instanceMap)
        if (instance->pathName == pathName) return instance;
    return none;
}
