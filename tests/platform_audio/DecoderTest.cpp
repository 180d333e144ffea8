// Clip decoding: the formats libsndfile reads, the shape of what comes out, damaged input, streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ClipFiles.h"
#include "platform/audio/Decoder.h"

using namespace platform::audio;
using testsupport::ClipSpec;
using testsupport::MakeClip;

namespace {

// Root mean square with samples scaled to the range -1 to 1, so 16384 counts as 0.5. An empty clip
// gives 0 instead of dividing by zero.
double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += (v / 32768.0) * (v / 32768.0);
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

struct FormatCase {
    const char* label;
    int format;
    int channels;
    int rate;
    // Channels after decoding: mono and stereo keep their count, and six channels are mixed down
    // to two.
    int outChannels;
};

TEST(DecoderTest, DecodesEveryFormatTheLibraryReadsIntoSixteenBitSamples) {
    const FormatCase cases[] = {
        {"wav16 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 1},
        {"wav float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 2},
        {"ogg vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 1},
        {"flac stereo", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 48000, 2},
        {"wav 6 channels mixed down", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 22050, 2},
        {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, 44100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ClipSpec spec{c.format, c.channels, c.rate, 0.5, 440, 0.5};
        if (!testsupport::CanWrite(spec)) {
            // MP3 depends on how libsndfile was built; the others are always there.
            EXPECT_EQ(c.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG) << "cannot write " << c.label;
            continue;
        }
        std::string bytes = MakeClip(spec);
        ASSERT_FALSE(bytes.empty());
        ClipInfo probe = ProbeClip(bytes, "tone");
        EXPECT_EQ(probe.sampleRate, c.rate);
        ClipInfo info;
        auto decoded = DecodeClip(bytes, "tone", info);
        ASSERT_TRUE(decoded);
        const std::vector<int16_t>& pcm = *decoded;
        EXPECT_EQ(info.channels, c.outChannels);
        EXPECT_EQ(info.sampleRate, c.rate);
        // Lossy codecs pad a little; the length is within 10 %.
        EXPECT_NEAR(info.length(), 0.5, 0.05);
        EXPECT_EQ(pcm.size(), static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
        // A sine of amplitude 0.5 has an RMS of about 0.35.
        EXPECT_NEAR(Rms(pcm), 0.5 / std::sqrt(2.0), 0.06);
    }
}

TEST(DecoderTest, DamagedClipsFailWithTheirNameAndAReason) {
    std::string wav = MakeClip({});
    std::string ogg = MakeClip({SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, 1.0});
    std::string garbled = wav;
    // The first 12 bytes stay intact, so the data still presents itself as a WAV file and the
    // failure has to come from what follows.
    for (size_t i = 12; i < 44; ++i) garbled[i] = static_cast<char>(0xA5);  // the fmt chunk
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not audio", "RIFF1"},
        {"text", std::string(4096, 'x')},
        {"wav header only", wav.substr(0, 40)},
        {"ogg cut after its first page", ogg.substr(0, 60)},
        {"wav with a garbled format chunk", garbled},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        try {
            ClipInfo info;
            DecodeClip(bytes, "Tap_1", info);
            // Reached only when decoding returned normally. An exception of another type is not
            // caught here and fails the test too.
            ADD_FAILURE() << "decoded";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find("Tap_1: "), std::string::npos) << e.what();
            // Longer than the bare prefix, so some reason follows the clip's name.
            EXPECT_GT(std::string(e.what()).size(), std::string("Tap_1: ").size());
        }
    }
}

TEST(DecoderTest, AStreamReadsTheWholeClipInBlocksAndRewinds) {
    auto bytes = std::make_shared<const std::string>(MakeClip({SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 22050, 12.0}));
    StreamDecoder stream(bytes, "music");
    EXPECT_EQ(stream.outChannels(), 2);
    EXPECT_NEAR(stream.info().length(), 12.0, 0.1);
    std::vector<int16_t> block, first;
    size_t total = 0;
    // Read returns the number of frames, and 0 at the end of the clip. Twelve seconds at 22050 Hz
    // are about 264600 frames, so the loop crosses many block boundaries.
    for (size_t n; (n = stream.Read(block, 4096)) > 0;) {
        // Keeps the opening block to compare with after the rewind.
        if (first.empty()) first = block;
        // The block holds two values per frame, and a short last block is resized to what was
        // really read.
        EXPECT_EQ(block.size(), n * 2);
        total += n;
    }
    EXPECT_NEAR(static_cast<double>(total) / 22050, 12.0, 0.1);
    // Reading again past the end still gives 0 instead of starting over by itself.
    EXPECT_EQ(stream.Read(block, 4096), 0u);
    stream.Rewind();
    ASSERT_EQ(stream.Read(block, 4096), 4096u);
    // Equal samples show that the rewind went back to the very first frame and that no decoder
    // state from the end leaked into the result.
    EXPECT_EQ(block, first);
}

TEST(DecoderTest, TheLibraryReadsTheFormatsClipsComeIn) {
    // Checks that certain names are present, not the exact list, since what libsndfile reads
    // depends on its build. MP3 is left out for that reason.
    auto formats = ReadableFormats();
    for (const char* f : {"wav", "oga", "flac"})
        EXPECT_NE(std::find(formats.begin(), formats.end(), f), formats.end()) << f;
}

}  // namespace
