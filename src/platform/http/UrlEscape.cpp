// Query-value escaping through libcurl.
#include "platform/http/UrlEscape.h"

#include <curl/curl.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace platform::http {

std::string UrlEscape(std::string_view text) {
    if (text.empty()) return "";
    if (text.size() > size_t(INT_MAX) / 3) throw std::length_error("UrlEscape: text too long");
    // curl_easy_escape needs no handle since 7.82; a null one is accepted by every version Debian ships.
    std::unique_ptr<char, decltype(&curl_free)> out(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!out) throw std::runtime_error("UrlEscape: out of memory");
    return out.get();
}

}  // namespace platform::http
