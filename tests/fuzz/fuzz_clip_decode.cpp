// Damaged clip files through the decoder: whole-clip decoding and a stream read to its end and
// rewound. Either works or fails with DecodeError; nothing else.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Decoder.h"

// libsndfile 1.2.0 does not free libvorbis's stream info when an Ogg Vorbis file fails to open
// part-way; that leak is the library's, not a finding.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
    using namespace platform::audio;
    try {
        ClipInfo info;
        if (auto pcm = DecodeClip(*bytes, "fuzz", info)) {
            if (info.channels < 1 || info.channels > 2) __builtin_trap();
            if (pcm->size() != static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels)) __builtin_trap();
        }
    } catch (const DecodeError&) {
    }
    try {
        StreamDecoder stream(bytes, "fuzz");
        std::vector<int16_t> block;
        // Bounded: a damaged header may claim any length.
        for (int i = 0; i < 64 && stream.Read(block, 1024) > 0; ++i) {
            if (block.size() % static_cast<size_t>(stream.outChannels()) != 0) __builtin_trap();
        }
        stream.Rewind();
        stream.Read(block, 256);
    } catch (const DecodeError&) {
    }
    return 0;
}
