// OpenAL Soft back end: device and context (or a loopback device), buffers, sources and the stream thread.
#include "platform/audio/openal/OpenALAudio.h"
#include "platform/audio/openal/SoundLibraryLog.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/audio/Decoder.h"

namespace platform::audio {

namespace {
constexpr int kStreamBuffers = 4;
constexpr size_t kStreamFrames = 8192;  // per buffer: about 0.19 s at 44.1 kHz
constexpr auto kStreamPoll = std::chrono::milliseconds(10);
constexpr size_t kRenderPiece = 1024;  // frames a loopback device mixes between stream refills

ALenum FormatOf(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// Our scene is left-handed (+z forward); OpenAL's is right-handed (-z forward).
void ToAl(const glm::vec3& v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}
}  // namespace

// One OpenAL source with, for a streamed clip, its decoder and buffer queue. Shared by the owning
// OpenALSource (main thread) and the stream thread; `lock` guards every field and every AL call on
// `src`. The stream thread decodes without holding it, so the main thread never waits on a decode.
struct Voice {
    std::mutex lock;
    ALuint src = 0;
    ALuint buffers[kStreamBuffers] = {};
    bool dead = false;
    std::shared_ptr<const class OpenALClip> clip;
    std::unique_ptr<StreamDecoder> decoder;  // of `clip`, made on the stream thread
    std::vector<int16_t> pcm;
    float volume = 1, groupGain = 1;
    bool loop = false, enabled = true, spatial = false;
    bool streamWanted = false, streamEnded = false, restart = false;
    uint64_t generation = 0;  // bumped by every play, stop and clip change
    glm::vec3 position{0.0f};
    std::string group;
    // What the source was last given, so that a replay which repeats it makes no call for it: each
    // OpenAL call takes OpenAL Soft's context lock.
    float appliedGain = 1;  // a new source's
    ALint appliedLooping = AL_FALSE, appliedBuffer = 0;
    // Stopped or rewound since it last played: playing starts it from the beginning without a rewind.
    bool atStart = true;

    bool Streamed() const;
    void ApplyGain() {
        const float gain = std::max(0.0f, volume * groupGain);
        if (gain == appliedGain) return;
        alSourcef(src, AL_GAIN, gain);
        appliedGain = gain;
    }
    // Streams loop by rewinding their decoder; the source itself must not repeat its queue.
    void ApplyLooping() {
        const ALint looping = loop && !Streamed() ? AL_TRUE : AL_FALSE;
        if (looping == appliedLooping) return;
        alSourcei(src, AL_LOOPING, looping);
        appliedLooping = looping;
    }
    // Only while stopped (OpenAL refuses a buffer change on a playing source).
    void SetBuffer(ALuint buffer) {
        if (static_cast<ALint>(buffer) == appliedBuffer) return;
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
        appliedBuffer = static_cast<ALint>(buffer);
    }
    // Drops a stream's queue (which no applied value describes: always made).
    void ClearQueue() {
        alSourcei(src, AL_BUFFER, 0);
        appliedBuffer = 0;
    }
    void Stop() {
        ++generation;
        streamWanted = false;
        restart = false;
        alSourceStop(src);
        atStart = true;
        if (Streamed()) ClearQueue();
    }
};

// What the device, its clips and its sources share; the context lives as long as any of them.
struct OpenALShared {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Guards `voices`, `groups` and `stopping`. Taken before a voice's lock, never after.
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::shared_ptr<Voice>> voices;
    std::map<std::string, float> groups;
    std::thread streamer;  // none on a loopback device, whose caller refills the streams
    bool loopback = false;
    bool stopping = false;

    float GroupGain(const std::string& g) const {
        auto it = groups.find(g);
        return it == groups.end() ? 1.0f : it->second;
    }
    void StreamLoop();
    void ServiceStreams(std::vector<std::shared_ptr<Voice>>& snapshot);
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
    ALuint buffer = 0;                           // short clips
    std::shared_ptr<const std::string> encoded;  // streamed clips

private:
    std::shared_ptr<OpenALShared> shared_;
};

bool Voice::Streamed() const { return clip && clip->info().streamed; }

namespace {

// Decodes the next block of `decoder` into `pcm`, rewinding once at the end when looping.
bool Decode(StreamDecoder& decoder, std::vector<int16_t>& pcm, bool loop) {
    size_t n = decoder.Read(pcm, kStreamFrames);
    if (n == 0 && loop) {
        decoder.Rewind();
        n = decoder.Read(pcm, kStreamFrames);
    }
    return n > 0;
}

void Upload(ALuint buffer, const StreamDecoder& decoder, const std::vector<int16_t>& pcm) {
    alBufferData(buffer, FormatOf(decoder.outChannels()), pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), decoder.info().sampleRate);
}

// Stream thread: start a stream that was asked to play. The decoder is opened and the first blocks
// decoded with the voice unlocked; a play, stop or clip change meanwhile makes the result stale.
void StartStream(Voice& v, std::unique_lock<std::mutex>& l) {
    v.restart = false;
    const uint64_t generation = v.generation;
    auto clip = v.clip;
    auto decoder = std::move(v.decoder);
    const bool loop = v.loop;
    l.unlock();
    std::vector<std::vector<int16_t>> blocks;
    try {
        if (decoder)
            decoder->Rewind();
        else
            decoder = std::make_unique<StreamDecoder>(clip->encoded, clip->name());
        for (int i = 0; i < kStreamBuffers; ++i) {
            std::vector<int16_t> pcm;
            if (!Decode(*decoder, pcm, loop)) break;
            blocks.push_back(std::move(pcm));
        }
    } catch (const DecodeError&) {
        decoder.reset();
    }
    l.lock();
    if (v.dead || v.generation != generation || v.clip != clip) return;
    v.decoder = std::move(decoder);
    alSourceStop(v.src);
    v.ClearQueue();
    if (!v.decoder || blocks.empty()) {
        v.streamEnded = true;
        return;
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        Upload(v.buffers[i], *v.decoder, blocks[i]);
        alSourceQueueBuffers(v.src, 1, &v.buffers[i]);
    }
    alSourcePlay(v.src);
}

// Stream thread: refill what has played out, recover from running dry, notice the end.
void ServiceStream(Voice& v) {
    std::unique_lock l(v.lock);
    if (v.dead || !v.Streamed()) return;
    if (v.restart) {
        StartStream(v, l);
        return;
    }
    if (!v.streamWanted || v.streamEnded || !v.decoder) return;
    ALint processed = 0;
    alGetSourcei(v.src, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(v.src, 1, &b);
        if (Decode(*v.decoder, v.pcm, v.loop)) {
            Upload(b, *v.decoder, v.pcm);
            alSourceQueueBuffers(v.src, 1, &b);
        }
    }
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(v.src, AL_SOURCE_STATE, &state);
    alGetSourcei(v.src, AL_BUFFERS_QUEUED, &queued);
    if (state != AL_PLAYING && state != AL_PAUSED) {
        if (queued > 0)
            alSourcePlay(v.src);  // ran dry before the refill: carry on
        else
            v.streamEnded = true;
    }
}

}  // namespace

class OpenALSource : public Source {
public:
    explicit OpenALSource(std::shared_ptr<OpenALShared> shared)
        : shared_(std::move(shared)), v_(std::make_shared<Voice>()) {
        alGenSources(1, &v_->src);
        alGenBuffers(kStreamBuffers, v_->buffers);
        alSourcei(v_->src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(v_->src, AL_ROLLOFF_FACTOR, 0.0f);
        std::lock_guard l(shared_->lock);
        shared_->voices.push_back(v_);
    }
    ~OpenALSource() override {
        {
            std::lock_guard l(shared_->lock);
            auto& vs = shared_->voices;
            vs.erase(std::remove(vs.begin(), vs.end(), v_), vs.end());
        }
        std::lock_guard l(v_->lock);
        v_->dead = true;
        alSourceStop(v_->src);
        alSourcei(v_->src, AL_BUFFER, 0);
        alDeleteSources(1, &v_->src);
        alDeleteBuffers(kStreamBuffers, v_->buffers);
        v_->decoder.reset();
        v_->clip.reset();
    }

    void SetClip(const ClipPtr& clip) override {
        std::lock_guard l(v_->lock);
        if (clip && clip == v_->clip && !v_->Streamed()) {
            // The decoded clip it has: stopping is rewinding, and its buffer and looping stay.
            ++v_->generation;
            if (!v_->atStart) alSourceRewind(v_->src);
            v_->atStart = true;
            return;
        }
        v_->Stop();
        v_->clip = std::dynamic_pointer_cast<const OpenALClip>(clip);
        v_->decoder.reset();
        v_->ApplyLooping();
        if (v_->clip && !v_->Streamed()) v_->SetBuffer(v_->clip->buffer);
    }
    void SetVolume(float volume) override {
        std::lock_guard l(v_->lock);
        v_->volume = volume;
        v_->ApplyGain();
    }
    void SetLoop(bool loop) override {
        std::lock_guard l(v_->lock);
        v_->loop = loop;
        v_->ApplyLooping();
    }
    void SetEnabled(bool enabled) override {
        std::lock_guard l(v_->lock);
        if (!enabled) v_->Stop();
        v_->enabled = enabled;
    }
    void Play() override {
        std::lock_guard l(v_->lock);
        if (!v_->enabled || !v_->clip) return;
        ++v_->generation;
        if (v_->Streamed()) {
            // The stream thread decodes the first buffers and starts the source.
            v_->streamWanted = true;
            v_->streamEnded = false;
            v_->restart = true;
            shared_->wake.notify_all();
            return;
        }
        // Rewinding stops a playing or paused source and puts it at its start.
        if (!v_->atStart) alSourceRewind(v_->src);
        alSourcePlay(v_->src);
        v_->atStart = false;
    }
    void Stop() override {
        std::lock_guard l(v_->lock);
        v_->Stop();
    }
    void Pause() override {
        std::lock_guard l(v_->lock);
        if (v_->Streamed()) {
            ++v_->generation;
            v_->streamWanted = false;
            v_->restart = false;
        }
        alSourcePause(v_->src);
        v_->atStart = false;
    }
    bool IsPlaying() const override {
        std::lock_guard l(v_->lock);
        if (v_->Streamed()) return v_->streamWanted && !v_->streamEnded;
        ALint state = AL_STOPPED;
        alGetSourcei(v_->src, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    void SetSpatial(bool spatialize, float blend) override {
        std::lock_guard l(v_->lock);
        v_->spatial = spatialize && blend > 0;
        alSourcei(v_->src, AL_SOURCE_RELATIVE, v_->spatial ? AL_FALSE : AL_TRUE);
        alSourcef(v_->src, AL_ROLLOFF_FACTOR, v_->spatial ? 1.0f : 0.0f);
        ALfloat p[3] = {0, 0, 0};
        if (v_->spatial) ToAl(v_->position, p);
        alSourcefv(v_->src, AL_POSITION, p);
    }
    void SetDistances(float minDistance, float maxDistance) override {
        std::lock_guard l(v_->lock);
        alSourcef(v_->src, AL_REFERENCE_DISTANCE, std::max(0.0f, minDistance));
        alSourcef(v_->src, AL_MAX_DISTANCE, std::max(minDistance, maxDistance));
    }
    void SetPosition(const glm::vec3& position) override {
        std::lock_guard l(v_->lock);
        v_->position = position;
        if (!v_->spatial) return;
        ALfloat p[3];
        ToAl(position, p);
        alSourcefv(v_->src, AL_POSITION, p);
    }
    void SetGroup(const std::string& group) override {
        float gain;
        {
            std::lock_guard l(shared_->lock);
            gain = shared_->GroupGain(group);
        }
        std::lock_guard l(v_->lock);
        v_->group = group;
        v_->groupGain = gain;
        v_->ApplyGain();
    }

private:
    std::shared_ptr<OpenALShared> shared_;
    std::shared_ptr<Voice> v_;
};

// One pass over the streams, from a copy of the voices: no decode runs under the device's lock.
void OpenALShared::ServiceStreams(std::vector<std::shared_ptr<Voice>>& snapshot) {
    {
        std::lock_guard l(lock);
        snapshot = voices;
    }
    for (const auto& v : snapshot) ServiceStream(*v);
    snapshot.clear();
}

void OpenALShared::StreamLoop() {
    std::vector<std::shared_ptr<Voice>> snapshot;
    std::unique_lock l(lock);
    while (!stopping) {
        l.unlock();
        ServiceStreams(snapshot);
        l.lock();
        if (!stopping) wake.wait_for(l, kStreamPoll);
    }
}

std::shared_ptr<OpenALDevice> OpenALDevice::Open(std::string* why) {
    // OpenAL's and ALSA's own lines would repeat our one line about the missing device: where
    // SetLibraryLog sends them, else OpenAL stays quiet (its user's setting wins). After
    // SetLibraryLog the variable is set and this changes nothing; without it no other thread runs yet.
    CaptureLibraryLog();
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // NOLINT(concurrency-mt-unsafe): see above
    auto shared = std::make_shared<OpenALShared>();
    shared->device = alcOpenDevice(nullptr);
    if (!shared->device) {
        if (why) *why = "no audio output device could be opened";
        return nullptr;
    }
    return Start(std::move(shared), nullptr, why);
}

std::shared_ptr<OpenALDevice> OpenALDevice::OpenLoopback(int frequency, std::string* why) {
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // NOLINT(concurrency-mt-unsafe): as in Open
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return std::shared_ptr<OpenALDevice>();
    };
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return fail("OpenAL has no loopback devices");
    auto shared = std::make_shared<OpenALShared>();
    shared->loopback = true;
    shared->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!shared->device) return fail("OpenAL made no loopback device");
    if (!alcIsRenderFormatSupportedSOFT(shared->device, frequency, ALC_STEREO_SOFT, ALC_SHORT_SOFT))
        return fail("the loopback device cannot mix 16-bit stereo at that rate");
    const ALCint attributes[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, frequency, 0};
    return Start(std::move(shared), attributes, why);
}

std::shared_ptr<OpenALDevice> OpenALDevice::Start(std::shared_ptr<OpenALShared> shared, const int* attributes,
                                                  std::string* why) {
    shared->context = alcCreateContext(shared->device, attributes);
    if (!shared->context || !alcMakeContextCurrent(shared->context)) {
        if (why) *why = "the audio device gave no context";
        return nullptr;
    }
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    if (!shared->loopback) shared->streamer = std::thread([raw = shared.get()] { raw->StreamLoop(); });
    return std::shared_ptr<OpenALDevice>(new OpenALDevice(std::move(shared)));
}

std::vector<int16_t> OpenALDevice::RenderFrames(size_t frames) {
    if (!shared_->loopback) throw std::logic_error("only a loopback device renders on request");
    std::vector<int16_t> out(frames * 2);
    std::vector<std::shared_ptr<Voice>> snapshot;
    // In pieces shorter than a stream buffer, each after a refill, so no stream runs dry between.
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(frames - done, kRenderPiece);
        shared_->ServiceStreams(snapshot);
        alcRenderSamplesSOFT(shared_->device, out.data() + done * 2, static_cast<ALCsizei>(n));
        done += n;
    }
    return out;
}

OpenALDevice::OpenALDevice(std::shared_ptr<OpenALShared> shared) : shared_(std::move(shared)) {}

OpenALDevice::~OpenALDevice() = default;

std::string OpenALDevice::deviceName() const {
    const ALCchar* n = alcGetString(shared_->device, ALC_DEVICE_SPECIFIER);
    return n ? n : "";
}

ClipPtr OpenALDevice::LoadClip(std::shared_ptr<const std::string> encoded, const std::string& name) {
    const ClipInfo header = ProbeClip(*encoded, name);
    ClipInfo info = header;
    std::optional<std::vector<int16_t>> pcm;
    if (!StreamsClip(header)) pcm = DecodeClip(*encoded, name, info);
    if (!pcm) {
        // The probe has read the headers; the stream thread opens its own decoder when it plays.
        info = header;
        info.streamed = true;
        info.channels = info.channels == 1 ? 1 : 2;
        auto clip = std::make_shared<OpenALClip>(shared_, name, info);
        clip->encoded = std::move(encoded);
        return clip;
    }
    auto clip = std::make_shared<OpenALClip>(shared_, name, info);
    alGetError();
    alGenBuffers(1, &clip->buffer);
    alBufferData(clip->buffer, FormatOf(info.channels), pcm->data(),
                 static_cast<ALsizei>(pcm->size() * sizeof(int16_t)), info.sampleRate);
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
    for (const auto& v : shared_->voices) {
        std::lock_guard vl(v->lock);
        if (v->group != group) continue;
        v->groupGain = volume;
        v->ApplyGain();
    }
}

std::shared_ptr<Device> OpenOutputDevice(std::string* why) { return OpenALDevice::Open(why); }

}  // namespace platform::audio
