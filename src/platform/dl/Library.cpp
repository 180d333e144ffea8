// Opening shared libraries on demand.
#include "platform/dl/Library.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace platform::dl {
namespace {

// A plain buffer: it may be written from destructors that run after thread-local objects are gone.
thread_local char lastError[512];

void SetError(const std::string& text) { std::snprintf(lastError, sizeof lastError, "%s", text.c_str()); }

}  // namespace

void* Resolve(const char* soname, const char* symbol) {
    // Never destroyed: forwarders are called from other objects' destructors at exit too.
    static auto* mutex = new std::mutex;
    static auto* handles = new std::map<std::string, void*>;
    std::lock_guard lock(*mutex);
    void*& handle = (*handles)[soname];
    if (!handle) handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        SetError(std::string("cannot load ") + soname + ": " + (why ? why : "unknown reason"));
        return nullptr;
    }
    void* address = ::dlsym(handle, symbol);
    if (!address) SetError(std::string(soname) + " has no " + symbol);
    return address;
}

bool Loaded(const char* soname) {
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);  // drops only the reference RTLD_NOLOAD added
    return handle != nullptr;
}

std::string LastError() { return lastError; }

}  // namespace platform::dl
