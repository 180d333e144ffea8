// Member paths, the errors of the field-table record reader, and the reference tables of its formats.
#include "platform/json/Record.h"

namespace platform::json {

// The base is initialised before the members, so the message is built while src and at still hold
// their text.
RecordError::RecordError(std::string src, std::string at, const std::string& why)
    : std::runtime_error(src + ": " + (at.empty() ? std::string("document") : at) + ": " + why),
      source(std::move(src)),
      path(std::move(at)),
      reason(why) {}

// Renders from the root down by recursion through parent_, so the parent cursors must still be
// alive.
std::string Cursor::Path() const {
    if (!parent_) return "";
    std::string head = parent_->Path();
    if (isMember_) return head.empty() ? std::string(name_) : head + "." + std::string(name_);
    return head + "[" + std::to_string(index_) + "]";
}

void Cursor::Fail(const std::string& reason) const { throw RecordError(*source_, Path(), reason); }

void Cursor::Expected(const std::string& what, const OrderedJson& found) const {
    if (!wording_->sayFound) Fail("expected " + what);
    const char* kind = "a number";
    switch (found.type()) {
        case OrderedJson::value_t::object: kind = "an object"; break;
        case OrderedJson::value_t::array: kind = "an array"; break;
        case OrderedJson::value_t::string: kind = wording_->string; break;
        case OrderedJson::value_t::boolean: kind = "true or false"; break;
        case OrderedJson::value_t::null: kind = "null"; break;
        default: break;
    }
    Fail("expected " + what + ", found " + kind);
}

namespace detail {
std::string ListNames(const std::vector<std::string>& names, bool quoted) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += quoted || i + 1 < names.size() ? ", " : " or ";
        out += quoted ? "\"" + names[i] + "\"" : names[i];
    }
    return out;
}

std::string DocJson(const OrderedJson& j) {
    if (!j.is_array()) return DumpCompact(j);
    std::string out = "[";
    for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + DocJson(j[i]);
    return out + "]";
}
}  // namespace detail

std::string MemberTable(const std::vector<MemberDoc>& members) {
    auto cell = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '|') out += '\\';
            out += c == '\n' ? ' ' : c;
        }
        return out;
    };
    std::string out = "| member | value | meaning |\n|---|---|---|\n";
    for (const auto& m : members) {
        if (m.meaning.empty()) throw std::logic_error("member \"" + m.name + "\" says nothing of its meaning");
        std::string value = m.value;
        if (m.required)
            value += value.empty() ? "required" : "; required";
        else if (!m.defaultValue.empty())
            value += (value.empty() ? "default " : "; default ") + m.defaultValue;
        out += "| `" + m.name + "` | " + cell(value) + " | " + cell(m.meaning) + " |\n";
    }
    return out;
}

}  // namespace platform::json
