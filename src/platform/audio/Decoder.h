// Clip decoding with libsndfile, from bytes in memory: whole clips into 16-bit samples, or a stream
// that reads a few frames at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

struct sf_private_tag;

namespace platform::audio {

// Reads the header only; throws DecodeError when libsndfile does not recognise the data.
ClipInfo ProbeClip(const std::string& encoded, const std::string& name);

// Decodes the whole clip into interleaved 16-bit samples of at most two channels (more are mixed
// down to two). `info` receives the decoded shape. Nothing when the clip decodes to more than
// kStreamAbove seconds (its header said less): it is then to be streamed, and no more than that was
// decoded. Throws DecodeError.
std::optional<std::vector<int16_t>> DecodeClip(const std::string& encoded, const std::string& name, ClipInfo& info);

// Sequential reads of interleaved 16-bit samples (at most two channels) from encoded bytes in memory.
class StreamDecoder {
public:
    // Throws DecodeError.
    StreamDecoder(std::shared_ptr<const std::string> encoded, const std::string& name);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    const ClipInfo& info() const { return info_; }
    // Channels of the samples Read gives (1 or 2).
    int outChannels() const { return outChannels_; }
    // Reads up to `frames` frames into `out` (resized); returns the frames read, 0 at the end.
    size_t Read(std::vector<int16_t>& out, size_t frames);
    // Back to the first frame.
    void Rewind();

private:
    std::shared_ptr<const std::string> bytes_;
    struct Memory;
    std::unique_ptr<Memory> mem_;
    sf_private_tag* file_ = nullptr;
    ClipInfo info_;
    int outChannels_ = 1;
    std::vector<int16_t> scratch_;
    std::vector<float> floats_;
};

// The major formats the installed libsndfile reads, by its own names ("WAV", "OGG", "FLAC", "MPEG"...).
std::vector<std::string> ReadableFormats();

}  // namespace platform::audio
