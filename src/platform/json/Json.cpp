#include "platform/json/Json.h"

#include <fmt/format.h>

namespace platform {

JsonParseError::JsonParseError(const std::string& source, size_t pos, const std::string& reason)
    : std::runtime_error(fmt::format("{}: malformed JSON at byte {}: {}", source, pos, reason)), position(pos) {}

OrderedJson ParseJson(std::string_view text, const std::string& source) {
    try {
        return OrderedJson::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann's message starts with its own "[json.exception.parse_error.101] parse error at ...";
        // keep only the reason after the last ": ".
        std::string what = e.what();
        auto cut = what.rfind(": ");
        throw JsonParseError(source, e.byte, cut == std::string::npos ? what : what.substr(cut + 2));
    } catch (const nlohmann::json::out_of_range&) {
        // A number too large for any number type ("1e999999") is malformed input too; the parser
        // reports it without a position.
        throw JsonParseError(source, 0, "number out of range");
    }
}

std::string DumpCompact(const OrderedJson& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict); }

std::string DumpIndented(const OrderedJson& j, int indent) {
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::strict);
}

}  // namespace platform
