// Printing the package readers' member tables into the UI package reference between its markers.
#include "platform/ui/PackageReference.h"

#include <map>
#include <set>
#include <vector>

#include "platform/ui/PackageReader.h"

namespace platform::ui {
namespace {

constexpr std::string_view kStart = "<!-- members: ", kStartEnd = " -->", kEnd = "<!-- end members -->";

std::string Markers(const PackageFormatTable& t) {
    return std::string(kStart) + t.id + std::string(kStartEnd) + "\n" + json::MemberTable(t.members) +
           std::string(kEnd) + "\n";
}

}  // namespace

std::string PackageMemberTables() {
    std::string out;
    for (const auto& t : PackageFormatTables()) out += (out.empty() ? "" : "\n") + Markers(t);
    return out;
}

std::string RefreshPackageReference(std::string_view document, const std::string& name) {
    std::map<std::string, std::string> tables;
    std::vector<std::string> order;
    for (const auto& t : PackageFormatTables()) {
        tables[t.id] = json::MemberTable(t.members);
        order.push_back(t.id);
    }
    std::set<std::string> placed;
    std::string out;
    size_t lineNo = 0, openedAt = 0;
    bool inside = false;
    auto fail = [&](size_t line, const std::string& why) {
        throw ReferenceError(name + ":" + std::to_string(line) + ": " + why);
    };
    for (size_t pos = 0; pos < document.size();) {
        size_t eol = document.find('\n', pos);
        const size_t next = eol == std::string_view::npos ? document.size() : eol + 1;
        const std::string_view line = document.substr(pos, next - pos);
        const std::string_view text = line.substr(0, line.find_last_not_of("\r\n") + 1);
        pos = next;
        ++lineNo;
        if (text.starts_with(kStart) && text.ends_with(kStartEnd)) {
            if (inside) fail(lineNo, "a table starts inside the one begun at line " + std::to_string(openedAt));
            const std::string id(text.substr(kStart.size(), text.size() - kStart.size() - kStartEnd.size()));
            auto t = tables.find(id);
            if (t == tables.end())
                fail(lineNo, "no table \"" + id +
                                 "\" (the readers' tables are printed by "
                                 "`larkmoor docs ui-packages` without a document)");
            if (!placed.insert(id).second) fail(lineNo, "the table \"" + id + "\" stands here a second time");
            out.append(line);
            out += t->second;
            inside = true;
            openedAt = lineNo;
            continue;
        }
        if (text == kEnd) {
            if (!inside) fail(lineNo, "an end of a table that did not start");
            inside = false;
        } else if (inside) {
            continue;  // the old table
        }
        out.append(line);
    }
    if (inside) fail(openedAt, "the table has no end (" + std::string(kEnd) + ")");
    std::string missing;
    for (const auto& id : order)
        if (!placed.count(id)) missing += (missing.empty() ? "" : ", ") + id;
    if (!missing.empty()) throw ReferenceError(name + ": no place for the tables " + missing + " (add their markers)");
    return out;
}

}  // namespace platform::ui
