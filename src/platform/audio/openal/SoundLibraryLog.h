// The sound libraries' own diagnostics, kept off the process's standard error unless asked for: the
// errors of ALSA (which OpenAL Soft opens to find an output; without a sound card it writes nine lines
// of them) go to a handler, and OpenAL Soft's log stays off.
#pragma once

#include <functional>
#include <string_view>

namespace platform::audio {

// Before the first OpenAL call (main thread). ALSA's errors reach `line`, when libasound is there.
// OpenAL Soft 1.19 writes its log through a buffer it never flushes, so it cannot be taken as it
// happens: with `verbose` it writes errors and warnings to standard error, otherwise nothing (the
// user's ALSOFT_LOGLEVEL wins either way). Without this call OpenALDevice::Open keeps OpenAL Soft
// quiet and ALSA writes to standard error.
void CaptureSoundLibraryLog(std::function<void(std::string_view line)> line, bool verbose);

}  // namespace platform::audio
