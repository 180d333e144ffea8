// The OpenAL Soft audio device. Short clips become shared buffers; streamed clips are decoded on the
// device's stream thread into a few queued buffers per source, refilled as they play out.
//
// OpenAL Soft picks its output from its configuration: ALSOFT_DRIVERS=wave with a [wave] file set
// (ALSOFT_CONF names the configuration file) writes the mix to a WAV file. Such an output mixes on
// its own clock; a loopback device mixes only when asked, which is what tests listen through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace platform::audio {

struct OpenALShared;

class OpenALDevice : public Device {
public:
    // Opens the default output device; null, with the reason in `why`, when none opens.
    static std::shared_ptr<OpenALDevice> Open(std::string* why = nullptr);
    // Opens a device with no output of its own: the mix comes out of RenderFrames, which also
    // refills the streams (there is no stream thread), so what is heard follows the caller's steps
    // exactly, however busy the machine. Null, with the reason, when OpenAL cannot make one.
    static std::shared_ptr<OpenALDevice> OpenLoopback(int frequency = 44100, std::string* why = nullptr);
    ~OpenALDevice() override;

    const char* kind() const override { return "openal"; }
    ClipPtr LoadClip(std::shared_ptr<const std::string> encoded, const std::string& name) override;
    std::unique_ptr<Source> CreateSource() override;
    void SetListener(const glm::vec3& position, const glm::quat& rotation) override;
    void SetGroupVolume(const std::string& group, float volume) override;

    // The name OpenAL gives the opened device.
    std::string deviceName() const;
    // The next `frames` frames of the mix, stereo and 16-bit, interleaved; a loopback device only.
    std::vector<int16_t> RenderFrames(size_t frames);

private:
    explicit OpenALDevice(std::shared_ptr<OpenALShared> shared);
    // The context, and the stream thread of a device with an output of its own.
    static std::shared_ptr<OpenALDevice> Start(std::shared_ptr<OpenALShared> shared, const int* attributes,
                                               std::string* why);
    std::shared_ptr<OpenALShared> shared_;
};

}  // namespace platform::audio
