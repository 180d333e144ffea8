// OpenAL Soft back end: device and context, buffers, sources and the stream thread.
#include "platform/audio/openal/OpenALAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/audio/Decoder.h"

namespace platform::audio {

namespace {
constexpr int kStreamBuffers = 4;
constexpr size_t kStreamFrames = 8192;  // per buffer: about 0.19 s at 44.1 kHz
constexpr auto kStreamPoll = std::chrono::milliseconds(10);

ALenum FormatOf(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// Our scene is left-handed (+z forward); OpenAL's is right-handed (-z forward).
void ToAl(const glm::vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}
}  // namespace

class OpenALSource;

// What the device, its clips and its sources share; the context lives as long as any of them.
struct OpenALShared {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Guards the sources' stream state and the group gains; taken by the stream thread too.
    std::mutex lock;
    std::condition_variable wake;
    std::set<OpenALSource*> sources;
    std::map<std::string, float> groups;
    std::thread streamer;
    bool stopping = false;

    float GroupGain(const std::string& g) const {
        auto it = groups.find(g);
        return it == groups.end() ? 1.0f : it->second;
    }
    void StreamLoop();
    ~OpenALShared() {
        {
            std::lock_guard l(lock);
            stopping = true;
        }
        wake.notify_all();
        if (streamer.joinable()) streamer.join();
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
};

class OpenALClip : public Clip {
public:
    OpenALClip(std::shared_ptr<OpenALShared> shared, std::string name, ClipInfo info)
        : Clip(std::move(name), info), shared_(std::move(shared)) {}
    ~OpenALClip() override {
        if (buffer) alDeleteBuffers(1, &buffer);
    }
    ALuint buffer = 0;                          // short clips
    std::shared_ptr<const std::string> encoded;  // streamed clips

private:
    std::shared_ptr<OpenALShared> shared_;
};

class OpenALSource : public Source {
public:
    explicit OpenALSource(std::shared_ptr<OpenALShared> shared) : shared_(std::move(shared)) {
        alGenSources(1, &src_);
        alGenBuffers(kStreamBuffers, buffers_);
        alSourcei(src_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(src_, AL_ROLLOFF_FACTOR, 0.0f);
        std::lock_guard l(shared_->lock);
        shared_->sources.insert(this);
    }
    ~OpenALSource() override {
        std::lock_guard l(shared_->lock);
        shared_->sources.erase(this);
        alSourceStop(src_);
        alSourcei(src_, AL_BUFFER, 0);
        alDeleteSources(1, &src_);
        alDeleteBuffers(kStreamBuffers, buffers_);
    }

    void SetClip(ClipPtr clip) override {
        std::lock_guard l(shared_->lock);
        StopLocked();
        clip_ = std::dynamic_pointer_cast<const OpenALClip>(clip);
        decoder_.reset();
        if (clip_ && !clip_->info().streamed) alSourcei(src_, AL_BUFFER, static_cast<ALint>(clip_->buffer));
    }
    void SetVolume(float volume) override {
        std::lock_guard l(shared_->lock);
        volume_ = volume;
        ApplyGainLocked();
    }
    void SetLoop(bool loop) override {
        std::lock_guard l(shared_->lock);
        loop_ = loop;
        // Streams loop by rewinding their decoder; the source itself must not repeat its queue.
        alSourcei(src_, AL_LOOPING, loop && !Streamed() ? AL_TRUE : AL_FALSE);
    }
    void SetEnabled(bool enabled) override {
        std::lock_guard l(shared_->lock);
        if (!enabled) StopLocked();
        enabled_ = enabled;
    }
    void Play() override {
        std::lock_guard l(shared_->lock);
        if (!enabled_ || !clip_) return;
        if (Streamed()) {
            // The stream thread decodes the first buffers and starts the source.
            streamWanted_ = true;
            streamEnded_ = false;
            restart_ = true;
            shared_->wake.notify_all();
            return;
        }
        alSourceStop(src_);
        alSourceRewind(src_);
        alSourcePlay(src_);
    }
    void Stop() override {
        std::lock_guard l(shared_->lock);
        StopLocked();
    }
    void Pause() override {
        std::lock_guard l(shared_->lock);
        if (Streamed()) streamWanted_ = false;
        alSourcePause(src_);
    }
    bool IsPlaying() const override {
        std::lock_guard l(shared_->lock);
        if (Streamed()) return streamWanted_ && !streamEnded_;
        ALint state = AL_STOPPED;
        alGetSourcei(src_, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    void SetSpatial(bool spatialize, float blend) override {
        std::lock_guard l(shared_->lock);
        spatial_ = spatialize && blend > 0;
        alSourcei(src_, AL_SOURCE_RELATIVE, spatial_ ? AL_FALSE : AL_TRUE);
        alSourcef(src_, AL_ROLLOFF_FACTOR, spatial_ ? 1.0f : 0.0f);
        ALfloat p[3] = {0, 0, 0};
        if (spatial_) ToAl(position_, p);
        alSourcefv(src_, AL_POSITION, p);
    }
    void SetDistances(float minDistance, float maxDistance) override {
        alSourcef(src_, AL_REFERENCE_DISTANCE, std::max(0.0f, minDistance));
        alSourcef(src_, AL_MAX_DISTANCE, std::max(minDistance, maxDistance));
    }
    void SetPosition(const glm::vec3& position) override {
        position_ = position;
        if (!spatial_) return;
        ALfloat p[3];
        ToAl(position, p);
        alSourcefv(src_, AL_POSITION, p);
    }
    void SetGroup(const std::string& group) override {
        std::lock_guard l(shared_->lock);
        group_ = group;
        ApplyGainLocked();
    }

    void ApplyGainLocked() { alSourcef(src_, AL_GAIN, std::max(0.0f, volume_ * shared_->GroupGain(group_))); }
    const std::string& group() const { return group_; }

    // Stream thread, under the shared lock: start, refill, recover from running dry, notice the end.
    void ServiceStream() {
        if (!Streamed()) return;
        if (restart_) {
            restart_ = false;
            alSourceStop(src_);
            alSourcei(src_, AL_BUFFER, 0);
            try {
                if (!decoder_) decoder_ = std::make_unique<StreamDecoder>(clip_->encoded, clip_->name());
                else decoder_->Rewind();
            } catch (const DecodeError&) {
                streamEnded_ = true;
                return;
            }
            int queued = 0;
            for (ALuint b : buffers_)
                if (Fill(b)) {
                    alSourceQueueBuffers(src_, 1, &b);
                    ++queued;
                }
            if (queued) alSourcePlay(src_);
            else streamEnded_ = true;
            return;
        }
        if (!streamWanted_ || streamEnded_) return;
        ALint processed = 0;
        alGetSourcei(src_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(src_, 1, &b);
            if (Fill(b)) alSourceQueueBuffers(src_, 1, &b);
        }
        ALint state = AL_STOPPED, queued = 0;
        alGetSourcei(src_, AL_SOURCE_STATE, &state);
        alGetSourcei(src_, AL_BUFFERS_QUEUED, &queued);
        if (state != AL_PLAYING && state != AL_PAUSED) {
            if (queued > 0) alSourcePlay(src_);  // ran dry before the refill: carry on
            else streamEnded_ = true;
        }
    }

private:
    bool Streamed() const { return clip_ && clip_->info().streamed; }
    void StopLocked() {
        streamWanted_ = false;
        restart_ = false;
        alSourceStop(src_);
        if (Streamed()) alSourcei(src_, AL_BUFFER, 0);
    }
    bool Fill(ALuint buffer) {
        size_t n = decoder_->Read(pcm_, kStreamFrames);
        if (n == 0 && loop_) {
            decoder_->Rewind();
            n = decoder_->Read(pcm_, kStreamFrames);
        }
        if (n == 0) return false;
        alBufferData(buffer, FormatOf(decoder_->outChannels()), pcm_.data(),
                     static_cast<ALsizei>(pcm_.size() * sizeof(int16_t)), decoder_->info().sampleRate);
        return true;
    }

    std::shared_ptr<OpenALShared> shared_;
    ALuint src_ = 0;
    ALuint buffers_[kStreamBuffers] = {};
    std::shared_ptr<const OpenALClip> clip_;
    std::unique_ptr<StreamDecoder> decoder_;
    std::vector<int16_t> pcm_;
    float volume_ = 1;
    bool loop_ = false, enabled_ = true, spatial_ = false;
    bool streamWanted_ = false, streamEnded_ = false, restart_ = false;
    glm::vec3 position_{0.0f};
    std::string group_;
};

void OpenALShared::StreamLoop() {
    std::unique_lock l(lock);
    while (!stopping) {
        for (OpenALSource* s : sources) s->ServiceStream();
        wake.wait_for(l, kStreamPoll);
    }
}

std::shared_ptr<OpenALDevice> OpenALDevice::Open(std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return std::shared_ptr<OpenALDevice>();
    };
    // OpenAL's own error lines would repeat our one line about the missing device; its setting wins.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    auto shared = std::make_shared<OpenALShared>();
    shared->device = alcOpenDevice(nullptr);
    if (!shared->device) return fail("no audio output device could be opened");
    shared->context = alcCreateContext(shared->device, nullptr);
    if (!shared->context || !alcMakeContextCurrent(shared->context)) return fail("the audio device gave no context");
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    shared->streamer = std::thread([raw = shared.get()] { raw->StreamLoop(); });
    return std::shared_ptr<OpenALDevice>(new OpenALDevice(std::move(shared)));
}

OpenALDevice::OpenALDevice(std::shared_ptr<OpenALShared> shared) : shared_(std::move(shared)) {}

OpenALDevice::~OpenALDevice() = default;

std::string OpenALDevice::deviceName() const {
    const ALCchar* n = alcGetString(shared_->device, ALC_DEVICE_SPECIFIER);
    return n ? n : "";
}

ClipPtr OpenALDevice::LoadClip(std::shared_ptr<const std::string> encoded, const std::string& name) {
    ClipInfo info = ProbeClip(*encoded, name);
    if (info.length() > kStreamAbove) {
        // The probe has read the headers; the stream thread opens its own decoder when it plays.
        info.streamed = true;
        info.channels = info.channels == 1 ? 1 : 2;
        auto clip = std::make_shared<OpenALClip>(shared_, name, info);
        clip->encoded = std::move(encoded);
        return clip;
    }
    std::vector<int16_t> pcm = DecodeClip(*encoded, name, info);
    auto clip = std::make_shared<OpenALClip>(shared_, name, info);
    alGetError();
    alGenBuffers(1, &clip->buffer);
    alBufferData(clip->buffer, FormatOf(info.channels), pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                 info.sampleRate);
    if (alGetError() != AL_NO_ERROR) throw DecodeError(name + ": OpenAL refused the decoded samples");
    return clip;
}

std::unique_ptr<Source> OpenALDevice::CreateSource() { return std::make_unique<OpenALSource>(shared_); }

void OpenALDevice::SetListener(const glm::vec3& position, const glm::quat& rotation) {
    ALfloat p[3], orientation[6];
    ToAl(position, p);
    ToAl(rotation * glm::vec3(0, 0, 1), orientation);
    ToAl(rotation * glm::vec3(0, 1, 0), orientation + 3);
    alListenerfv(AL_POSITION, p);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenALDevice::SetGroupVolume(const std::string& group, float volume) {
    std::lock_guard l(shared_->lock);
    shared_->groups[group] = volume;
    for (OpenALSource* s : shared_->sources)
        if (s->group() == group) s->ApplyGainLocked();
}

}  // namespace platform::audio
