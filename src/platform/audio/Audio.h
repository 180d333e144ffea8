// The audio seam: a device with one listener, clips and sources. Back ends: OpenAL Soft (openal/)
// and a null device that records every call (null/); the null build has only the latter (none/).
//
// Clips are decoded with libsndfile (sndfile/); the null build cannot decode them. A short clip is
// decoded once into a buffer shared by every source that plays it; a clip longer than kStreamAbove
// seconds, or whose length its header does not say, keeps its encoded bytes and is decoded while it
// plays, a few buffers ahead, off the main thread.
//
// Main thread only, except where a back end says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::audio {

// Clips longer than this many seconds are streamed.
constexpr double kStreamAbove = 10.0;

// A clip that cannot be decoded; the message says why.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ClipInfo {
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;  // 0: not known
    bool streamed = false;
    double length() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }
};

// Whether a clip is streamed rather than decoded into memory, as its header describes it: a clip of
// unknown length may be of any length.
inline bool StreamsClip(const ClipInfo& header) { return header.frames <= 0 || header.length() > kStreamAbove; }

// Sound data ready for sources. Created by the device; shared by every source that plays it.
class Clip {
public:
    virtual ~Clip() = default;
    const std::string& name() const { return name_; }
    const ClipInfo& info() const { return info_; }
    double length() const { return info_.length(); }

protected:
    Clip(std::string name, ClipInfo info) : name_(std::move(name)), info_(info) {}

private:
    std::string name_;
    ClipInfo info_;
};
using ClipPtr = std::shared_ptr<const Clip>;

// One voice. A disabled source is silent: disabling stops it and Play does nothing until it is
// enabled again. Gain is volume times the gain of the source's mixer group.
class Source {
public:
    virtual ~Source() = default;
    virtual void SetClip(const ClipPtr& clip) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // Starts the clip from its beginning (also when already playing).
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual bool IsPlaying() const = 0;
    // Positional sound: with spatialize and a blend above 0 the source sits at its position and is
    // heard with linear roll-off from full volume at minDistance to silence at maxDistance; otherwise
    // it plays flat, at the listener.
    virtual void SetSpatial(bool spatialize, float spatialBlend) = 0;
    virtual void SetDistances(float minDistance, float maxDistance) = 0;
    virtual void SetPosition(const glm::vec3& position) = 0;
    // Output route: the named mixer group ("" is the default route).
    virtual void SetGroup(const std::string& group) = 0;
};

class Device {
public:
    virtual ~Device() = default;
    // "openal" or "null".
    virtual const char* kind() const = 0;
    // Decodes `encoded` (WAV, Ogg Vorbis, FLAC, MP3 where libsndfile reads it); throws DecodeError.
    // A streamed clip keeps `encoded` alive and reads from it while it plays.
    virtual ClipPtr LoadClip(std::shared_ptr<const std::string> encoded, const std::string& name) = 0;
    virtual std::unique_ptr<Source> CreateSource() = 0;
    virtual void SetListener(const glm::vec3& position, const glm::quat& rotation) = 0;
    virtual void SetGroupVolume(const std::string& group, float volume) = 0;
};

// The device of this process. Without one set, the opener given to SetDeviceOpener makes it on
// first use (a null device when there is no opener or it gives none).
Device& CurrentDevice();
std::shared_ptr<Device> CurrentDevicePtr();
// The device if it is open already, else null: for work that only matters to an open device (the
// listener's pose), which must not open it.
Device* OpenedDevice();
// Sets the device now; drops an opener not yet run.
void SetCurrentDevice(std::shared_ptr<Device> device);
// Opens the device when something first needs it, so a run that plays no sound never starts the
// audio library or its output. Replaces the current device and any earlier opener.
void SetDeviceOpener(std::function<std::shared_ptr<Device>()> opener);

// The default output of this build's back end (OpenAL Soft's); null, with the reason in `why`, when
// none opens or the build has none.
std::shared_ptr<Device> OpenOutputDevice(std::string* why);

// Where the output library's own diagnostics go instead of standard error: the errors of ALSA, which
// OpenAL Soft opens to find an output (without a sound card it writes nine lines of them), reach
// `line`. OpenAL Soft 1.19 writes its log through a buffer it never flushes, so its lines cannot be
// taken as they happen: with `verbose` it writes its errors and warnings to standard error, otherwise
// nothing (the user's ALSOFT_LOGLEVEL wins either way). Call it at start-up, before other threads
// run: it sets that variable.
void SetLibraryLog(std::function<void(std::string_view line)> line, bool verbose);

}  // namespace platform::audio
