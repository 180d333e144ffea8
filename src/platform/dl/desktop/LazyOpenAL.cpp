// OpenAL Soft's entry points, forwarded to the library opened when the first sound needs the audio
// device; its output back ends (PulseAudio, ALSA, ...) stay unloaded until then.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>

#include "platform/dl/Forward.h"
#include "platform/dl/Library.h"

namespace {

constexpr const char* kOpenAL = "libopenal.so.1";

template <typename Fn>
Fn OpenAL(const char* symbol) {
    Fn f = platform::dl::Function<Fn>(kOpenAL, symbol);
    if (!f) std::fprintf(stderr, "audio unavailable: %s\n", platform::dl::LastError().c_str());
    return f;
}

}  // namespace

#define LARKMOOR_AL_FORWARD(...) LARKMOOR_DL_FORWARD(OpenAL, __VA_ARGS__)
#define LARKMOOR_AL_FORWARD_VOID(...) LARKMOOR_DL_FORWARD_VOID(OpenAL, __VA_ARGS__)

extern "C" {

// The device: without the library no device opens, and the caller says so.
LARKMOOR_AL_FORWARD(ALCdevice*, alcOpenDevice, (const ALCchar* name), (name), nullptr)
LARKMOOR_AL_FORWARD(ALCboolean, alcCloseDevice, (ALCdevice * device), (device), ALC_FALSE)
LARKMOOR_AL_FORWARD(ALCcontext*, alcCreateContext, (ALCdevice * device, const ALCint* attributes), (device, attributes),
                    nullptr)
LARKMOOR_AL_FORWARD(ALCboolean, alcMakeContextCurrent, (ALCcontext * context), (context), ALC_FALSE)
LARKMOOR_AL_FORWARD_VOID(alcDestroyContext, (ALCcontext * context), (context))
LARKMOOR_AL_FORWARD(const ALCchar*, alcGetString, (ALCdevice * device, ALCenum param), (device, param), nullptr)
LARKMOOR_AL_FORWARD(ALCboolean, alcIsExtensionPresent, (ALCdevice * device, const ALCchar* name), (device, name),
                    ALC_FALSE)

// A loopback device (ALC_SOFT_loopback): mixed on request, for tests.
LARKMOOR_AL_FORWARD(ALCdevice*, alcLoopbackOpenDeviceSOFT, (const ALCchar* name), (name), nullptr)
LARKMOOR_AL_FORWARD(ALCboolean, alcIsRenderFormatSupportedSOFT,
                    (ALCdevice * device, ALCsizei frequency, ALCenum channels, ALCenum type),
                    (device, frequency, channels, type), ALC_FALSE)
LARKMOOR_AL_FORWARD_VOID(alcRenderSamplesSOFT, (ALCdevice * device, ALCvoid* buffer, ALCsizei samples),
                         (device, buffer, samples))

LARKMOOR_AL_FORWARD(ALenum, alGetError, (void), (), AL_INVALID_OPERATION)
LARKMOOR_AL_FORWARD_VOID(alDistanceModel, (ALenum model), (model))
LARKMOOR_AL_FORWARD_VOID(alListenerfv, (ALenum param, const ALfloat* values), (param, values))

// Buffers.
LARKMOOR_AL_FORWARD_VOID(alGenBuffers, (ALsizei n, ALuint* buffers), (n, buffers))
LARKMOOR_AL_FORWARD_VOID(alDeleteBuffers, (ALsizei n, const ALuint* buffers), (n, buffers))
LARKMOOR_AL_FORWARD_VOID(alBufferData, (ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq),
                         (buffer, format, data, size, freq))

// Sources.
LARKMOOR_AL_FORWARD_VOID(alGenSources, (ALsizei n, ALuint* sources), (n, sources))
LARKMOOR_AL_FORWARD_VOID(alDeleteSources, (ALsizei n, const ALuint* sources), (n, sources))
LARKMOOR_AL_FORWARD_VOID(alGetSourcei, (ALuint source, ALenum param, ALint* value), (source, param, value))
LARKMOOR_AL_FORWARD_VOID(alSourcei, (ALuint source, ALenum param, ALint value), (source, param, value))
LARKMOOR_AL_FORWARD_VOID(alSourcef, (ALuint source, ALenum param, ALfloat value), (source, param, value))
LARKMOOR_AL_FORWARD_VOID(alSourcefv, (ALuint source, ALenum param, const ALfloat* values), (source, param, values))
LARKMOOR_AL_FORWARD_VOID(alSourcePlay, (ALuint source), (source))
LARKMOOR_AL_FORWARD_VOID(alSourcePause, (ALuint source), (source))
LARKMOOR_AL_FORWARD_VOID(alSourceStop, (ALuint source), (source))
LARKMOOR_AL_FORWARD_VOID(alSourceRewind, (ALuint source), (source))
LARKMOOR_AL_FORWARD_VOID(alSourceQueueBuffers, (ALuint source, ALsizei n, const ALuint* buffers), (source, n, buffers))
LARKMOOR_AL_FORWARD_VOID(alSourceUnqueueBuffers, (ALuint source, ALsizei n, ALuint* buffers), (source, n, buffers))

}  // extern "C"
