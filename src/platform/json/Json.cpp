// Parsing and dumping JSON trees, with errors that name the source and the byte.
#include "platform/json/Json.h"

#include <fmt/format.h>

namespace platform {

JsonParseError::JsonParseError(const std::string& source, size_t pos, const std::string& reason)
    : std::runtime_error(pos == kUnknownPosition
                             ? fmt::format("{}: malformed JSON: {}", source, reason)
                             : fmt::format("{}: malformed JSON at byte {}: {}", source, pos, reason)),
      position(pos) {}

OrderedJson ParseJson(std::string_view text, const std::string& source) {
    try {
        return OrderedJson::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann's message reads "[json.exception.parse_error.101] parse error at line 1, column 10:
        // <reason>"; keep the reason.
        std::string what = e.what();
        auto cut = what.find(": ", what.find("parse error"));
        throw JsonParseError(source, e.byte, cut == std::string::npos ? what : what.substr(cut + 2));
    } catch (const nlohmann::json::exception& e) {
        // A number too large for any JSON number type is reported by the parser as out of range,
        // without a position.
        std::string what = e.what();
        auto cut = what.find("] ");
        throw JsonParseError(source, JsonParseError::kUnknownPosition,
                             cut == std::string::npos ? what : what.substr(cut + 2));
    }
}

std::string DumpCompact(const OrderedJson& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

std::string DumpIndented(const OrderedJson& j, int indent) {
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::strict);
}

}  // namespace platform
