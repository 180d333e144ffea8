// Shared libraries loaded when first needed rather than at start-up.
//
// Libraries that only some commands use (the HTTP client, the image codecs, the font renderer) are not linked: the
// symbols the code calls are defined in this folder as forwarders that open the library on the
// first call. Start-up then maps only what every command needs. A library that is missing fails the
// call that needed it, with the reason, instead of the whole program at start.
#pragma once

#include <string>

namespace platform::dl {

// The address of `symbol` in the library `soname`, opened on first use and kept open; null when the
// library or the symbol is missing (LastError() then says why).
void* Resolve(const char* soname, const char* symbol);

// Whether `soname` has been opened already (by Resolve or by anyone else in the process).
bool Loaded(const char* soname);

// Why the last failed Resolve on this thread failed.
std::string LastError();

// Resolves once and caches: `static auto* f = Function<decltype(&fn)>(lib, "fn");`
template <typename Fn>
Fn Function(const char* soname, const char* symbol) {
    return reinterpret_cast<Fn>(Resolve(soname, symbol));
}

}  // namespace platform::dl
