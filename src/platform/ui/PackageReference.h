// The member tables of the UI package reference (docs/ui-packages.md), printed from the tables the
// package readers check, so the document cannot drift from the reader. In the document each table
// stands between two marker lines, and everything outside them is hand-written prose:
//
//   <!-- members: component -->
//   | member | value | meaning |
//   ...
//   <!-- end members -->
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::ui {

// A reference document whose markers do not fit the tables: names the line and the fault.
class ReferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every table with its markers, in the reader's order: the start of a new document.
std::string PackageMemberTables();

// `document` (called `name` in errors) with the text between each pair of markers replaced by its
// table; the rest is kept byte for byte. Throws ReferenceError for a marker naming no table, a table
// placed twice or not at all, and a marker without its end.
std::string RefreshPackageReference(std::string_view document, const std::string& name);

}  // namespace platform::ui
