// libcurl's entry points, forwarded to the library opened on the first HTTP request.
#include <curl/curl.h>

#include <cstdarg>
#include <cstdio>

#include "platform/dl/Library.h"

// The type-checking macros of curl.h would rewrite the definitions below.
#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace {

constexpr const char* kCurl = "libcurl.so.4";

template <typename Fn>
Fn Curl(const char* symbol) {
    Fn f = platform::dl::Function<Fn>(kCurl, symbol);
    if (!f) std::fprintf(stderr, "HTTP unavailable: %s\n", platform::dl::LastError().c_str());
    return f;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    static auto* f = Curl<decltype(&curl_global_init)>("curl_global_init");
    return f ? f(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
    static auto* f = Curl<decltype(&curl_easy_init)>("curl_easy_init");
    return f ? f() : nullptr;
}

// Every option takes one argument: a long, a curl_off_t, an object or a function pointer. On the
// LP64 targets we build for each travels as one 64-bit integer-class argument, so it is passed on
// as such.
// The enum before the `...` is curl's own signature (curl.h), which these definitions must match;
// it travels as an int, the type it promotes to.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    static auto* f = Curl<CURLcode (*)(CURL*, CURLoption, ...)>("curl_easy_setopt");
    va_list args;
    va_start(args, option);
    void* value = va_arg(args, void*);
    va_end(args);
    return f ? f(curl, option, value) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    static auto* f = Curl<CURLcode (*)(CURL*, CURLINFO, ...)>("curl_easy_getinfo");
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return f ? f(curl, info, out) : CURLE_FAILED_INIT;
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

CURLcode curl_easy_perform(CURL* curl) {
    static auto* f = Curl<decltype(&curl_easy_perform)>("curl_easy_perform");
    return f ? f(curl) : CURLE_FAILED_INIT;
}

void curl_easy_reset(CURL* curl) {
    static auto* f = Curl<decltype(&curl_easy_reset)>("curl_easy_reset");
    if (f) f(curl);
}

void curl_easy_cleanup(CURL* curl) {
    static auto* f = Curl<decltype(&curl_easy_cleanup)>("curl_easy_cleanup");
    if (f) f(curl);
}

const char* curl_easy_strerror(CURLcode code) {
    static auto* f = Curl<decltype(&curl_easy_strerror)>("curl_easy_strerror");
    return f ? f(code) : "libcurl is not available";
}

char* curl_easy_escape(CURL* curl, const char* string, int length) {
    static auto* f = Curl<decltype(&curl_easy_escape)>("curl_easy_escape");
    return f ? f(curl, string, length) : nullptr;
}

void curl_free(void* p) {
    static auto* f = Curl<decltype(&curl_free)>("curl_free");
    if (f) f(p);
}

}  // extern "C"
