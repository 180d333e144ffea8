// Member paths and the error of the field-table record reader.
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

}  // namespace platform::json
