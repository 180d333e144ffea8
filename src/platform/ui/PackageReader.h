// Reading package descriptors and component files into their descriptions, checking every member:
// a fault is one UIPackageError naming the file and the member.
#pragma once

#include <string>
#include <vector>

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

}  // namespace platform::ui
