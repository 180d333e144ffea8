// The output library's own diagnostics (SetLibraryLog): ALSA's errors through its error handler, and
// OpenAL Soft's log level.
#pragma once

namespace platform::audio {

// Before OpenALDevice::Open's first OpenAL call: puts in ALSA's error handler when SetLibraryLog gave
// a sink (main thread).
void CaptureLibraryLog();

}  // namespace platform::audio
