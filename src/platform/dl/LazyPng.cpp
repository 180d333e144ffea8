// libpng's entry points, forwarded to the library opened when the first image is decoded or encoded:
// the servers and the packer never load it.
#include <png.h>

#include <cstdlib>

#include "platform/dl/Forward.h"
#include "platform/dl/Library.h"

namespace {

constexpr const char* kPng = "libpng16.so.16";

template <typename Fn>
Fn Png(const char* symbol) {
    return platform::dl::Function<Fn>(kPng, symbol);
}

}  // namespace

extern "C" {

// Without the library no png_struct exists, so the calls below are only reached with it loaded.
LARKMOOR_DL_FORWARD(Png, png_structp, png_create_read_struct,
                    (png_const_charp ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn),
                    (ver, error_ptr, error_fn, warn_fn), nullptr)
LARKMOOR_DL_FORWARD(Png, png_structp, png_create_write_struct,
                    (png_const_charp ver, png_voidp error_ptr, png_error_ptr error_fn, png_error_ptr warn_fn),
                    (ver, error_ptr, error_fn, warn_fn), nullptr)
LARKMOOR_DL_FORWARD(Png, png_infop, png_create_info_struct, (png_const_structrp p), (p), nullptr)
LARKMOOR_DL_FORWARD_VOID(Png, png_destroy_read_struct, (png_structpp p, png_infopp info, png_infopp end),
                         (p, info, end))
LARKMOOR_DL_FORWARD_VOID(Png, png_destroy_write_struct, (png_structpp p, png_infopp info), (p, info))
LARKMOOR_DL_FORWARD(Png, jmp_buf*, png_set_longjmp_fn, (png_structrp p, png_longjmp_ptr fn, size_t size), (p, fn, size),
                    nullptr)
LARKMOOR_DL_FORWARD(Png, png_voidp, png_get_error_ptr, (png_const_structrp p), (p), nullptr)
LARKMOOR_DL_FORWARD(Png, png_voidp, png_get_io_ptr, (png_const_structrp p), (p), nullptr)

void png_longjmp(png_const_structrp p, int val) {
    static auto* f = Png<decltype(&png_longjmp)>("png_longjmp");
    if (f) f(p, val);
    std::abort();  // never returns, with the library or without
}

void png_error(png_const_structrp p, png_const_charp message) {
    static auto* f = Png<decltype(&png_error)>("png_error");
    if (f) f(p, message);
    std::abort();
}

LARKMOOR_DL_FORWARD_VOID(Png, png_set_user_limits, (png_structrp p, png_uint_32 w, png_uint_32 h), (p, w, h))
LARKMOOR_DL_FORWARD_VOID(Png, png_set_read_fn, (png_structrp p, png_voidp io, png_rw_ptr fn), (p, io, fn))
LARKMOOR_DL_FORWARD_VOID(Png, png_set_write_fn, (png_structrp p, png_voidp io, png_rw_ptr fn, png_flush_ptr flush),
                         (p, io, fn, flush))
LARKMOOR_DL_FORWARD_VOID(Png, png_read_info, (png_structrp p, png_inforp info), (p, info))
LARKMOOR_DL_FORWARD_VOID(Png, png_set_expand, (png_structrp p), (p))
LARKMOOR_DL_FORWARD_VOID(Png, png_set_strip_16, (png_structrp p), (p))
LARKMOOR_DL_FORWARD_VOID(Png, png_set_gray_to_rgb, (png_structrp p), (p))
LARKMOOR_DL_FORWARD_VOID(Png, png_set_add_alpha, (png_structrp p, png_uint_32 filler, int flags), (p, filler, flags))
LARKMOOR_DL_FORWARD(Png, int, png_set_interlace_handling, (png_structrp p), (p), 1)
LARKMOOR_DL_FORWARD_VOID(Png, png_read_update_info, (png_structrp p, png_inforp info), (p, info))
LARKMOOR_DL_FORWARD(Png, png_uint_32, png_get_image_width, (png_const_structrp p, png_const_inforp info), (p, info), 0)
LARKMOOR_DL_FORWARD(Png, png_uint_32, png_get_image_height, (png_const_structrp p, png_const_inforp info), (p, info), 0)
LARKMOOR_DL_FORWARD(Png, size_t, png_get_rowbytes, (png_const_structrp p, png_const_inforp info), (p, info), 0)
LARKMOOR_DL_FORWARD_VOID(Png, png_read_row, (png_structrp p, png_bytep row, png_bytep display), (p, row, display))
LARKMOOR_DL_FORWARD_VOID(Png, png_read_end, (png_structrp p, png_inforp info), (p, info))
LARKMOOR_DL_FORWARD_VOID(Png, png_set_IHDR,
                         (png_const_structrp p, png_inforp info, png_uint_32 w, png_uint_32 h, int depth, int color,
                          int interlace, int compression, int filter),
                         (p, info, w, h, depth, color, interlace, compression, filter))
LARKMOOR_DL_FORWARD_VOID(Png, png_write_info, (png_structrp p, png_const_inforp info), (p, info))
LARKMOOR_DL_FORWARD_VOID(Png, png_write_row, (png_structrp p, png_const_bytep row), (p, row))
LARKMOOR_DL_FORWARD_VOID(Png, png_write_end, (png_structrp p, png_inforp info), (p, info))

}  // extern "C"
