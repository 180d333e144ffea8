// The audio instances of one owner object: at most one per sound bank.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioInstance.h"

class AudioGroup {
public:
    // Entries in insertion order, keyed by bank.
    std::vector<std::pair<std::shared_ptr<platform::SoundBank>, std::shared_ptr<AudioInstance>>> _instanceMap;

    int InstanceCount() const { return static_cast<int>(_instanceMap.size()); }
    // Inserts under instance->soundBank; a second instance under the same bank is refused (throws).
    void AddAudioInstance(const std::shared_ptr<AudioInstance>& instance);
    // Deletes the entry under instance->soundBank, whichever instance is stored there.
    void RemoveAudioInstance(const std::shared_ptr<AudioInstance>& instance);
    std::shared_ptr<AudioInstance> GetAudioInstance(const std::shared_ptr<platform::SoundBank>& soundBank) const;
    // The first instance in entry order whose pathName is `pathName` (exact, case-sensitive), or null.
    // The reference lasts until the entries change.
    const std::shared_ptr<AudioInstance>& GetAudioInstance(const std::string& pathName) const;
};
