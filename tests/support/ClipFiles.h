// Clip files made with libsndfile (tones of a given format, length and shape) and WAV read-back, for
// the audio tests and benchmarks.
#pragma once

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct ClipSpec {
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    int channels = 1;
    int rate = 22050;
    double seconds = 0.1;
    double frequency = 440;
    double amplitude = 0.5;
};

// Whether the installed libsndfile can write this format (MP3 needs its encoder).
inline bool CanWrite(const ClipSpec& spec) {
    SF_INFO info{};
    info.channels = spec.channels;
    info.samplerate = spec.rate;
    info.format = spec.format;
    return sf_format_check(&info) == SF_TRUE;
}

// The encoded bytes of a sine tone; "" when the format cannot be written.
inline std::string MakeClip(const ClipSpec& spec) {
    static int counter = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("larkmoor-clip-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    SF_INFO info{};
    info.channels = spec.channels;
    info.samplerate = spec.rate;
    info.format = spec.format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return "";
    const auto frames = static_cast<size_t>(spec.seconds * spec.rate);
    std::vector<float> block;
    constexpr size_t kBlock = 4096;
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(kBlock, frames - done);
        block.resize(n * static_cast<size_t>(spec.channels));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < spec.channels; ++c)
                block[i * static_cast<size_t>(spec.channels) + static_cast<size_t>(c)] = static_cast<float>(
                    spec.amplitude * std::sin(2 * M_PI * spec.frequency * static_cast<double>(done + i) / spec.rate));
        sf_writef_float(f, block.data(), static_cast<sf_count_t>(n));
        done += n;
    }
    sf_close(f);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(path);
    return ss.str();
}

// A WAV (or any libsndfile file) as mono samples in [-1, 1]; empty when it cannot be read.
struct Pcm {
    int rate = 0;
    std::vector<float> samples;
    // Root mean square over [from, to) seconds.
    double Rms(double from, double to) const {
        if (rate == 0) return 0;
        auto a = static_cast<size_t>(std::max(0.0, from) * rate), b = static_cast<size_t>(std::max(0.0, to) * rate);
        b = std::min(b, samples.size());
        if (a >= b) return 0;
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        return std::sqrt(sum / static_cast<double>(b - a));
    }
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0; }
    // Appends interleaved 16-bit stereo frames, the two channels averaged.
    void AppendStereo(const std::vector<int16_t>& frames) {
        for (size_t i = 0; i + 1 < frames.size(); i += 2)
            samples.push_back((static_cast<float>(frames[i]) + static_cast<float>(frames[i + 1])) / 65536.0f);
    }
};

inline Pcm ReadPcm(const std::string& path) {
    Pcm out;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return out;
    out.rate = info.samplerate;
    std::vector<float> frame(static_cast<size_t>(info.channels) * 1024);
    for (;;) {
        sf_count_t n = sf_readf_float(f, frame.data(), 1024);
        if (n <= 0) break;
        for (sf_count_t i = 0; i < n; ++i) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c) sum += frame[static_cast<size_t>(i * info.channels + c)];
            out.samples.push_back(sum / static_cast<float>(info.channels));
        }
    }
    sf_close(f);
    return out;
}

}  // namespace testsupport
