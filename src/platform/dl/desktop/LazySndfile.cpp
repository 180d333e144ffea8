// libsndfile's entry points, forwarded to the library opened when the first clip is decoded; its
// codecs (FLAC, Vorbis, Opus, MP3) stay unloaded until then.
#include <sndfile.h>

#include <cstdio>

#include "platform/dl/Forward.h"
#include "platform/dl/Library.h"

namespace {

constexpr const char* kSndfile = "libsndfile.so.1";

// Why the library could not be opened, for sf_strerror. A plain buffer, like the loader's own.
thread_local char loadError[512];

template <typename Fn>
Fn Sndfile(const char* symbol) {
    Fn f = platform::dl::Function<Fn>(kSndfile, symbol);
    if (!f) std::snprintf(loadError, sizeof loadError, "%s", platform::dl::LastError().c_str());
    return f;
}

}  // namespace

#define LARKMOOR_SF_FORWARD(...) LARKMOOR_DL_FORWARD(Sndfile, __VA_ARGS__)

extern "C" {

LARKMOOR_SF_FORWARD(SNDFILE*, sf_open, (const char* path, int mode, SF_INFO* info), (path, mode, info), nullptr)
LARKMOOR_SF_FORWARD(SNDFILE*, sf_open_virtual, (SF_VIRTUAL_IO * io, int mode, SF_INFO* info, void* user),
                    (io, mode, info, user), nullptr)
LARKMOOR_SF_FORWARD(int, sf_close, (SNDFILE * file), (file), 0)
LARKMOOR_SF_FORWARD(int, sf_error, (SNDFILE * file), (file), SF_ERR_UNRECOGNISED_FORMAT)
LARKMOOR_SF_FORWARD(int, sf_format_check, (const SF_INFO* info), (info), 0)
LARKMOOR_SF_FORWARD(int, sf_command, (SNDFILE * file, int command, void* data, int size), (file, command, data, size),
                    0)
LARKMOOR_SF_FORWARD(sf_count_t, sf_seek, (SNDFILE * file, sf_count_t frames, int whence), (file, frames, whence), -1)
LARKMOOR_SF_FORWARD(sf_count_t, sf_readf_float, (SNDFILE * file, float* out, sf_count_t frames), (file, out, frames), 0)
LARKMOOR_SF_FORWARD(sf_count_t, sf_writef_float, (SNDFILE * file, const float* in, sf_count_t frames),
                    (file, in, frames), 0)
LARKMOOR_SF_FORWARD(const char*, sf_strerror, (SNDFILE * file), (file), loadError)

}  // extern "C"
