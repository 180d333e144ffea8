// ALSA's errors through its error handler; OpenAL Soft's log level.
#include "platform/audio/openal/SoundLibraryLog.h"

#include "platform/audio/Audio.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/dl/Library.h"

namespace platform::audio {
namespace {

std::mutex sinkMutex;
std::function<void(std::string_view)> sink;

// ALSA's handler type (alsa/error.h), declared here so that no ALSA header is needed.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

// Called by ALSA on whatever thread opens a device; written as ALSA's own handler writes it.
void AlsaError(const char* file, int line, const char* function, int, const char* fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    char where[256];
    std::snprintf(where, sizeof where, "ALSA lib %s:%d:(%s) ", file ? file : "?", line, function ? function : "?");
    std::lock_guard lock(sinkMutex);
    if (sink) sink(std::string(where) + text);
}

}  // namespace

void SetLibraryLog(std::function<void(std::string_view)> line, bool verbose) {
    // The log level goes into the environment here, at start-up, and not when the first sound opens
    // the device: by then download threads may be reading the environment, which setenv can move.
    setenv("ALSOFT_LOGLEVEL", verbose && line ? "2" : "0", 0);  // NOLINT(concurrency-mt-unsafe): see above
    std::lock_guard lock(sinkMutex);
    sink = std::move(line);
}

void CaptureLibraryLog() {
    {
        std::lock_guard lock(sinkMutex);
        if (!sink) return;
    }
    static auto* setHandler = dl::Function<int (*)(AlsaErrorHandler)>("libasound.so.2", "snd_lib_error_set_handler");
    if (setHandler) setHandler(&AlsaError);
}

}  // namespace platform::audio
