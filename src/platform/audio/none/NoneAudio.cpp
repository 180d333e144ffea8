// The null build's audio: no output device and no decoder, each failure saying so.
#include "platform/audio/Audio.h"
#include "platform/audio/Decoder.h"

namespace platform::audio {

namespace {
const std::string kNoDecoder = "this build cannot decode clips (LARKMOOR_BACKENDS=null)";
}

std::shared_ptr<Device> OpenOutputDevice(std::string* why) {
    if (why) *why = "this build has no audio output (LARKMOOR_BACKENDS=null)";
    return nullptr;
}

// No library of its own to hear from.
void SetLibraryLog(std::function<void(std::string_view)>, bool) {}

ClipInfo ProbeClip(const std::string&, const std::string& name) { throw DecodeError(name + ": " + kNoDecoder); }

std::optional<std::vector<int16_t>> DecodeClip(const std::string&, const std::string& name, ClipInfo&) {
    throw DecodeError(name + ": " + kNoDecoder);
}

struct StreamDecoder::Memory {};

StreamDecoder::StreamDecoder(std::shared_ptr<const std::string>, const std::string& name) {
    throw DecodeError(name + ": " + kNoDecoder);
}
StreamDecoder::~StreamDecoder() = default;
size_t StreamDecoder::Read(std::vector<int16_t>&, size_t) { return 0; }
void StreamDecoder::Rewind() {}

std::vector<std::string> ReadableFormats() { return {}; }

}  // namespace platform::audio
