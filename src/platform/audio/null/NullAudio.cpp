// The recording null audio device.
#include "platform/audio/null/NullAudio.h"

#include <fmt/format.h>

#include "platform/audio/Decoder.h"

namespace platform::audio {

namespace {

// Carries the name and shape but no samples. The public constructor is there for make_shared,
// since Clip's own is protected.
class NullClip : public Clip {
public:
    NullClip(std::string name, ClipInfo info) : Clip(std::move(name), info) {}
};

// Drops trailing zeros, so recorded lines read "0.3" or "1".
std::string Num(float v) { return fmt::format("{:g}", v); }

}  // namespace

class NullSource : public Source {
public:
    NullSource(NullDevice& device, int id) : device_(device), id_(id) {
        device_.sources_[id_].id = id_;
        Note("create");
    }
    ~NullSource() override {
        State().destroyed = true;
        State().playing = false;
        Note("destroy");
    }
    void SetClip(const ClipPtr& clip) override {
        clip_ = clip;
        State().clip = clip_ ? clip_->name() : "";
        State().playing = false;
        Note("clip " + (clip_ ? clip_->name() : std::string("-")));
    }
    void SetVolume(float volume) override {
        State().volume = volume;
        Note("volume " + Num(volume));
    }
    void SetLoop(bool loop) override {
        State().loop = loop;
        Note(loop ? "loop 1" : "loop 0");
    }
    void SetEnabled(bool enabled) override {
        State().enabled = enabled;
        if (!enabled) State().playing = false;
        Note(enabled ? "enabled 1" : "enabled 0");
    }
    void Play() override {
        if (!State().enabled || !clip_) {
            Note("play-ignored");
            return;
        }
        State().playing = true;
        ++State().plays;
        Note("play " + clip_->name());
    }
    void Stop() override {
        State().playing = false;
        Note("stop");
    }
    void Pause() override {
        State().playing = false;
        Note("pause");
    }
    bool IsPlaying() const override { return device_.sources_.at(id_).playing; }
    void SetSpatial(bool spatialize, float blend) override {
        State().spatial = spatialize && blend > 0;
        Note("spatial " + std::string(spatialize ? "1 " : "0 ") + Num(blend));
    }
    void SetDistances(float minDistance, float maxDistance) override {
        State().minDistance = minDistance;
        State().maxDistance = maxDistance;
        Note("distances " + Num(minDistance) + " " + Num(maxDistance));
    }
    void SetPosition(const glm::vec3& p) override {
        State().position = p;
        ++device_.positionUpdates_;
    }
    void SetGroup(const std::string& group) override {
        State().group = group;
        Note("group " + group);
    }
    int id() const { return id_; }

private:
    NullSourceState& State() { return device_.sources_[id_]; }
    void Note(const std::string& what) { device_.Note("source " + std::to_string(id_) + " " + what); }
    NullDevice& device_;
    int id_;
    ClipPtr clip_;
};

ClipPtr NullDevice::LoadClip(std::shared_ptr<const std::string> encoded, const std::string& name) {
    const ClipInfo header = ProbeClip(*encoded, name);
    ClipInfo info = header;
    // The same decode as a real device, with the same failures.
    if (StreamsClip(header) || !DecodeClip(*encoded, name, info)) {
        info = header;
        info.streamed = true;
    }
    Note(fmt::format("clip {} {}ch {}Hz {:.3f}s{}", name, info.channels, info.sampleRate, info.length(),
                     info.streamed ? " streamed" : ""));
    return std::make_shared<NullClip>(name, info);
}

// Ids start at 1 and are not reused, which leaves 0 free for NullSourceId to mean no null source.
std::unique_ptr<Source> NullDevice::CreateSource() { return std::make_unique<NullSource>(*this, nextId_++); }

void NullDevice::SetListener(const glm::vec3& position, const glm::quat&) {
    listener_ = position;
    ++positionUpdates_;
}

// Sources in the group keep their own recorded volume; the gain is not multiplied in.
void NullDevice::SetGroupVolume(const std::string& group, float volume) {
    groups_[group] = volume;
    Note("group-volume " + group + " " + Num(volume));
}

// Plain text match: "source 1" also finds "source 10 play", so end the prefix with a space to pick
// one source.
std::vector<std::string> NullDevice::RecordOf(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : record_)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

// The pointer stays valid while the device lives, because entries are not erased and std::map does
// not move them.
const NullSourceState* NullDevice::source(int id) const {
    auto it = sources_.find(id);
    return it == sources_.end() ? nullptr : &it->second;
}

float NullDevice::groupVolume(const std::string& group) const {
    auto it = groups_.find(group);
    return it == groups_.end() ? 1.0f : it->second;
}

// A null pointer also gives 0, as dynamic_cast passes null through.
int NullSourceId(const Source* source) {
    auto* s = dynamic_cast<const NullSource*>(source);
    return s ? s->id() : 0;
}

}  // namespace platform::audio
