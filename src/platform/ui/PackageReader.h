// Reading package descriptors and component files into their descriptions, checking every member:
// a fault is one UIPackageError naming the file and the member. The readers are record tables
// (platform/json/Record.h), from which the member tables of docs/ui-packages.md are printed.
#pragma once

#include <string>
#include <vector>

#include "platform/json/Record.h"
#include "platform/ui/UIPackage.h"

namespace platform::ui {

struct DescriptorItem {
    std::string id, name, file, atlas;
    PackageItemType type = PackageItemType::Component;
    std::optional<Margin> grid;
    std::optional<Rect> rect;
};

struct Descriptor {
    std::string id, name;
    std::vector<DescriptorItem> items;
};

Descriptor ReadDescriptor(const std::string& text, const std::string& file);
ComponentDesc ReadComponent(const std::string& text, const std::string& file);

// The members of one table of the package formats ("package", "component", "graph", ...), as the
// readers check them; a kind of child lists only its own members beside "child".
struct PackageFormatTable {
    std::string id;
    std::vector<json::MemberDoc> members;
};
std::vector<PackageFormatTable> PackageFormatTables();

}  // namespace platform::ui
