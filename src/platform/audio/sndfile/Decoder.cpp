// Clip decoding through libsndfile's virtual I/O over bytes in memory.
#include "platform/audio/Decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::audio {

namespace {

// A read-only file over bytes that outlive the libsndfile handle.
struct MemoryFile {
    const std::string* bytes = nullptr;
    sf_count_t pos = 0;
};

sf_count_t MemLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size()); }

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(m->bytes->size());
    sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : size;
    sf_count_t next = base + offset;
    if (next < 0) return -1;
    m->pos = std::min(next, size);
    return m->pos;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(m->bytes->size());
    if (count <= 0 || m->pos >= size) return 0;
    sf_count_t n = std::min(count, size - m->pos);
    std::memcpy(ptr, m->bytes->data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}

sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

SF_VIRTUAL_IO kMemoryIo{MemLength, MemSeek, MemRead, MemWrite, MemTell};

SNDFILE* Open(MemoryFile& m, SF_INFO& info, const std::string& name) {
    std::memset(&info, 0, sizeof info);
    if (m.bytes->empty()) throw DecodeError(name + ": empty clip file");
    SNDFILE* f = sf_open_virtual(&kMemoryIo, SFM_READ, &info, &m);
    if (!f) throw DecodeError(name + ": " + sf_strerror(nullptr));
    if (info.channels <= 0 || info.samplerate <= 0 || info.samplerate > 384000 || info.channels > 64) {
        sf_close(f);
        throw DecodeError(name + ": unsupported channel count or sample rate");
    }
    return f;
}

ClipInfo InfoOf(const SF_INFO& sf) {
    ClipInfo info;
    info.channels = sf.channels;
    info.sampleRate = sf.samplerate;
    info.frames = sf.frames < 0 || sf.frames == SF_COUNT_MAX ? 0 : sf.frames;
    return info;
}

// Reads up to `frames` frames as 16-bit samples. Through float, so that float data (and what lossy
// codecs decode to) keeps its level: libsndfile's own float-to-short read either truncates or
// normalises to the file's peak.
sf_count_t ReadShort(SNDFILE* f, int16_t* out, sf_count_t frames, int channels, std::vector<float>& tmp) {
    tmp.resize(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    sf_count_t n = sf_readf_float(f, tmp.data(), frames);
    if (n <= 0) return 0;
    const size_t count = static_cast<size_t>(n) * static_cast<size_t>(channels);
    for (size_t i = 0; i < count; ++i) {
        float v = std::clamp(tmp[i], -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
    return n;
}

// Mixes interleaved frames of `in` channels down to two (or keeps one and two as they are).
void MixDown(const int16_t* in, size_t frames, int channels, int16_t* out) {
    for (size_t f = 0; f < frames; ++f) {
        int32_t left = 0, right = 0;
        const int16_t* frame = in + f * static_cast<size_t>(channels);
        for (int c = 0; c < channels; ++c) (c % 2 == 0 ? left : right) += frame[c];
        const int leftCount = (channels + 1) / 2, rightCount = channels / 2;
        out[2 * f] = static_cast<int16_t>(left / leftCount);
        out[2 * f + 1] = static_cast<int16_t>(right / rightCount);
    }
}

}  // namespace

ClipInfo ProbeClip(const std::string& encoded, const std::string& name) {
    MemoryFile m{&encoded, 0};
    SF_INFO sf;
    SNDFILE* f = Open(m, sf, name);
    sf_close(f);
    return InfoOf(sf);
}

std::optional<std::vector<int16_t>> DecodeClip(const std::string& encoded, const std::string& name, ClipInfo& info) {
    MemoryFile m{&encoded, 0};
    SF_INFO sf;
    SNDFILE* f = Open(m, sf, name);
    info = InfoOf(sf);
    const int ch = sf.channels;
    const int outCh = ch == 1 ? 1 : 2;
    const auto maxFrames = static_cast<size_t>(std::ceil(kStreamAbove * sf.samplerate));
    std::vector<int16_t> out;
    // Frame counts in headers can lie; read in blocks until the decoder stops, mixing each block
    // down as it comes, so that what is kept has two channels at most.
    constexpr size_t kBlock = 16384;
    std::vector<int16_t> block(kBlock * static_cast<size_t>(ch));
    std::vector<float> tmp;
    bool tooLong = false;
    for (;;) {
        sf_count_t n = ReadShort(f, block.data(), static_cast<sf_count_t>(kBlock), ch, tmp);
        if (n <= 0) break;
        const size_t frames = static_cast<size_t>(n);
        if (out.size() / static_cast<size_t>(outCh) + frames > maxFrames) {
            tooLong = true;
            break;
        }
        const size_t at = out.size();
        out.resize(at + frames * static_cast<size_t>(outCh));
        if (ch <= 2)
            std::copy(block.begin(), block.begin() + static_cast<ptrdiff_t>(frames) * ch,
                      out.begin() + static_cast<ptrdiff_t>(at));
        else
            MixDown(block.data(), frames, ch, out.data() + at);
    }
    const int err = sf_error(f);
    std::string why = err ? sf_strerror(f) : "";
    sf_close(f);
    if (tooLong) return std::nullopt;
    const size_t frames = out.size() / static_cast<size_t>(outCh);
    if (frames == 0) throw DecodeError(name + ": no audio frames" + (why.empty() ? "" : " (" + why + ")"));
    info.channels = outCh;
    info.frames = static_cast<int64_t>(frames);
    return out;
}

struct StreamDecoder::Memory : MemoryFile {};

StreamDecoder::StreamDecoder(std::shared_ptr<const std::string> encoded, const std::string& name)
    : bytes_(std::move(encoded)), mem_(std::make_unique<Memory>()) {
    mem_->bytes = bytes_.get();
    SF_INFO sf;
    file_ = Open(*mem_, sf, name);
    info_ = InfoOf(sf);
    outChannels_ = sf.channels == 1 ? 1 : 2;
}

StreamDecoder::~StreamDecoder() {
    if (file_) sf_close(file_);
}

size_t StreamDecoder::Read(std::vector<int16_t>& out, size_t frames) {
    const int ch = info_.channels;
    if (ch <= 2) {
        out.resize(frames * static_cast<size_t>(ch));
        sf_count_t n = ReadShort(file_, out.data(), static_cast<sf_count_t>(frames), ch, floats_);
        out.resize(static_cast<size_t>(n) * static_cast<size_t>(ch));
        return static_cast<size_t>(n);
    }
    scratch_.resize(frames * static_cast<size_t>(ch));
    sf_count_t n = ReadShort(file_, scratch_.data(), static_cast<sf_count_t>(frames), ch, floats_);
    out.resize(static_cast<size_t>(n) * 2);
    MixDown(scratch_.data(), static_cast<size_t>(n), ch, out.data());
    return static_cast<size_t>(n);
}

void StreamDecoder::Rewind() { sf_seek(file_, 0, SEEK_SET); }

std::vector<std::string> ReadableFormats() {
    std::vector<std::string> names;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO fi{};
        fi.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &fi, sizeof fi) == 0 && fi.extension)
            names.push_back(fi.extension);
    }
    return names;
}

}  // namespace platform::audio
