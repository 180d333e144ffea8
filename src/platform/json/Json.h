// The JSON facade: nlohmann-json trees, with ordered objects wherever member order is part of a format.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A document that could not be parsed: names the source (usually a path), the byte position and the
// parser's reason.
class JsonParseError : public std::runtime_error {
public:
    JsonParseError(const std::string& source, size_t position, const std::string& reason);
    // Some faults (a number too large for any number type) come without a position.
    static constexpr size_t kUnknownPosition = static_cast<size_t>(-1);
    size_t position;
};

// Parses `text`; throws JsonParseError naming `source` on malformed input.
OrderedJson ParseJson(std::string_view text, const std::string& source);

// Compact form (no spaces), as the version records use it; UTF-8 is kept as is.
std::string DumpCompact(const OrderedJson& j);
// Indented form, as the level files use it.
std::string DumpIndented(const OrderedJson& j, int indent = 4);

}  // namespace platform
