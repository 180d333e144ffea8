// The OpenAL Soft audio device. Short clips become shared buffers; streamed clips are decoded on the
// device's stream thread into a few queued buffers per source, refilled as they play out.
//
// OpenAL Soft picks its output from its configuration: ALSOFT_DRIVERS=wave with a [wave] file set
// (ALSOFT_CONF names the configuration file) writes the mix to a WAV file, which tests read back.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/Audio.h"

namespace platform::audio {

struct OpenALShared;

class OpenALDevice : public Device {
public:
    // Opens the default output device; null, with the reason in `why`, when none opens.
    static std::shared_ptr<OpenALDevice> Open(std::string* why = nullptr);
    ~OpenALDevice() override;

    const char* kind() const override { return "openal"; }
    ClipPtr LoadClip(std::shared_ptr<const std::string> encoded, const std::string& name) override;
    std::unique_ptr<Source> CreateSource() override;
    void SetListener(const glm::vec3& position, const glm::quat& rotation) override;
    void SetGroupVolume(const std::string& group, float volume) override;

    // The name OpenAL gives the opened device.
    std::string deviceName() const;

private:
    explicit OpenALDevice(std::shared_ptr<OpenALShared> shared);
    std::shared_ptr<OpenALShared> shared_;
};

}  // namespace platform::audio
