// OpenAL Soft's wave-file output for tests: a configuration that selects the wave driver and names
// its output file, set up once per process before the first OpenAL call (OpenAL reads it only then).
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "TestSupport.h"

namespace testsupport {

class WaveOutput {
public:
    // The output file every OpenAL device of this process writes (rewritten on each open).
    static const std::string& File() { return Get().file_; }

private:
    static WaveOutput& Get() {
        static WaveOutput w;
        return w;
    }
    WaveOutput() {
        file_ = (dir_ / "mix.wav").string();
        const std::string conf = (dir_ / "alsoft.conf").string();
        WriteFile(conf,
                  "[general]\ndrivers = wave\nfrequency = 44100\nchannels = stereo\n[wave]\nfile = " + file_ + "\n");
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    TempDir dir_;
    std::string file_;
};

}  // namespace testsupport
