// Large byte buffers the asset code reads bundle files and entries into, kept for the next load.
//
// A texture load reads a bundle file and an entry of a megabyte or more and frees both right after;
// handed back to the system each time, those pages are faulted in anew by the next load. A few such
// buffers are kept here instead: at most kKeptBuffers, none larger than kMaxKeptBytes, so the
// process holds on to little memory it does not use and the allocator keeps its defaults.
#pragma once

#include <cstddef>
#include <string>

namespace platform::buffers {

constexpr size_t kKeptBuffers = 3;
constexpr size_t kMaxKeptBytes = 16u << 20;

// A buffer of `size` bytes (their values are whatever the buffer held), a kept one when one fits.
std::string Take(size_t size);
// Keeps `buffer` for a later Take when there is room and it is not too large; frees it otherwise.
void GiveBack(std::string&& buffer);
// Buffers kept now (for tests).
size_t Kept();

}  // namespace platform::buffers
