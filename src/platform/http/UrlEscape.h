// Percent-encoding of a text for a URL query value (everything but A-Z a-z 0-9 - . _ ~).
#pragma once

#include <string>
#include <string_view>

namespace platform::http {

std::string UrlEscape(std::string_view text);

}  // namespace platform::http
