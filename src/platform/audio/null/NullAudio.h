// The null audio device: decodes clips like the real one, plays nothing, and records every call so
// tests can read back what the host asked for.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace platform::audio {

struct NullSourceState {
    int id = 0;
    std::string clip;  // name of the clip set last, "" for none
    float volume = 1;
    bool loop = false;
    bool enabled = true;
    bool playing = false;
    int plays = 0;  // plays that started
    bool spatial = false;
    float minDistance = 1, maxDistance = 500;
    glm::vec3 position{0.0f};
    std::string group;
    bool destroyed = false;
};

class NullDevice : public Device {
public:
    const char* kind() const override { return "null"; }
    ClipPtr LoadClip(std::shared_ptr<const std::string> encoded, const std::string& name) override;
    std::unique_ptr<Source> CreateSource() override;
    void SetListener(const glm::vec3& position, const glm::quat& rotation) override;
    void SetGroupVolume(const std::string& group, float volume) override;

    // Every call as one line, oldest first: "source 3 volume 0.3", "source 3 play Tap_1", "listener 0 0 -10".
    // Position updates are kept apart (positions()) so that the record stays readable.
    const std::vector<std::string>& record() const { return record_; }
    void ClearRecord() { record_.clear(); }
    // The calls in the record that start with `prefix`.
    std::vector<std::string> RecordOf(const std::string& prefix) const;
    // The last listener placement and the number of position updates (sources and listener).
    glm::vec3 listenerPosition() const { return listener_; }
    long positionUpdates() const { return positionUpdates_; }

    // Sources by id (destroyed ones stay, marked).
    const std::map<int, NullSourceState>& sources() const { return sources_; }
    const NullSourceState* source(int id) const;
    float groupVolume(const std::string& group) const;

private:
    friend class NullSource;
    void Note(std::string line) { record_.push_back(std::move(line)); }
    std::vector<std::string> record_;
    std::map<int, NullSourceState> sources_;
    std::map<std::string, float> groups_;
    glm::vec3 listener_{0.0f};
    long positionUpdates_ = 0;
    int nextId_ = 1;
};

// The id under which a source of a null device appears in its record; 0 for other sources.
int NullSourceId(const Source* source);

}  // namespace platform::audio
