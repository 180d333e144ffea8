// libzip's entry points, forwarded to the library opened when the first archive is written: only the
// packer writes archives (bundles are read through minizip), so a game run never loads libzip and
// the OpenSSL it depends on.
#include <zip.h>

#include <cstring>
#include <string>

#include "platform/dl/Forward.h"
#include "platform/dl/Library.h"

namespace {

// The soname carries its major version, so the loader looks for this binary interface and no
// other.
constexpr const char* kZip = "libzip.so.4";

// Returns null when the library or the symbol cannot be found. Nothing is recorded here: the
// reason stays in platform::dl::LastError(), where Missing() picks it up.
template <typename Fn>
Fn Zip(const char* symbol) {
    return platform::dl::Function<Fn>(kZip, symbol);
}

// What every failed call reports when the library itself is missing.
const char* Missing() {
    // Callers get a bare pointer into this string, so it has to outlive the call. Being per
    // thread, it is overwritten only by the same thread's next call to Missing().
    static thread_local std::string why;
    // Rebuilt on each call because the last error can change between calls.
    why = "libzip is not available: " + platform::dl::LastError();
    return why.c_str();
}

}  // namespace

extern "C" {

// Written out by hand because its fallback has to fill the caller's struct, not just return a
// value.
void zip_error_init(zip_error_t* err) {
    static auto* f = Zip<decltype(&zip_error_init)>("zip_error_init");
    // Leaves here after forwarding, so the memset below cannot wipe what the library set up.
    if (f) return f(err);
    // Without the library the caller's struct would stay uninitialised; zeroing gives it zero
    // codes and a null string pointer that can be read later.
    std::memset(err, 0, sizeof *err);
}

LARKMOOR_DL_FORWARD_VOID(Zip, zip_error_fini, (zip_error_t * err), (err))
LARKMOOR_DL_FORWARD(Zip, const char*, zip_error_strerror, (zip_error_t * err), (err), Missing())
LARKMOOR_DL_FORWARD(Zip, const char*, zip_strerror, (zip_t * za), (za), Missing())
LARKMOOR_DL_FORWARD(Zip, zip_t*, zip_open_from_source, (zip_source_t * src, int flags, zip_error_t* err),
                    (src, flags, err), nullptr)
LARKMOOR_DL_FORWARD(Zip, int, zip_close, (zip_t * za), (za), -1)
LARKMOOR_DL_FORWARD_VOID(Zip, zip_discard, (zip_t * za), (za))
LARKMOOR_DL_FORWARD(Zip, zip_int64_t, zip_file_add,
                    (zip_t * za, const char* name, zip_source_t* src, zip_flags_t flags), (za, name, src, flags), -1)
LARKMOOR_DL_FORWARD(Zip, int, zip_file_set_dostime,
                    (zip_t * za, zip_uint64_t i, zip_uint16_t time, zip_uint16_t date, zip_flags_t flags),
                    (za, i, time, date, flags), -1)
LARKMOOR_DL_FORWARD(Zip, int, zip_file_set_comment,
                    (zip_t * za, zip_uint64_t i, const char* comment, zip_uint16_t len, zip_flags_t flags),
                    (za, i, comment, len, flags), -1)
LARKMOOR_DL_FORWARD(Zip, int, zip_file_set_external_attributes,
                    (zip_t * za, zip_uint64_t i, zip_flags_t flags, zip_uint8_t system, zip_uint32_t attributes),
                    (za, i, flags, system, attributes), -1)
LARKMOOR_DL_FORWARD(Zip, int, zip_set_file_compression,
                    (zip_t * za, zip_uint64_t i, zip_int32_t method, zip_uint32_t level), (za, i, method, level), -1)
LARKMOOR_DL_FORWARD(Zip, zip_source_t*, zip_source_buffer, (zip_t * za, const void* data, zip_uint64_t len, int freep),
                    (za, data, len, freep), nullptr)
LARKMOOR_DL_FORWARD(Zip, zip_source_t*, zip_source_buffer_create,
                    (const void* data, zip_uint64_t len, int freep, zip_error_t* err), (data, len, freep, err), nullptr)
LARKMOOR_DL_FORWARD(Zip, int, zip_source_open, (zip_source_t * src), (src), -1)
LARKMOOR_DL_FORWARD(Zip, int, zip_source_close, (zip_source_t * src), (src), -1)
LARKMOOR_DL_FORWARD(Zip, zip_int64_t, zip_source_read, (zip_source_t * src, void* data, zip_uint64_t len),
                    (src, data, len), -1)
LARKMOOR_DL_FORWARD(Zip, zip_error_t*, zip_source_error, (zip_source_t * src), (src), nullptr)
LARKMOOR_DL_FORWARD_VOID(Zip, zip_source_free, (zip_source_t * src), (src))
LARKMOOR_DL_FORWARD_VOID(Zip, zip_source_keep, (zip_source_t * src), (src))

}  // extern "C"
