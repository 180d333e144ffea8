// What a Lua state has been given to scripts, as the binding recorded it: classes with their members
// and signatures, enumerations with their values, and the native modules. The script reference
// (docs/scripting.md) is printed from it.
#pragma once

#include <string>
#include <vector>

namespace platform::lua {

struct CatalogueMember {
    std::string kind;       // constructor, method, static, property, read-only, static property, ...
    std::string name;       // empty for constructors
    std::string signature;  // "(string, integer) -> bool", a member's type, an enumeration's value
};

struct CatalogueEntry {
    std::string qualifiedName;  // under Host
    bool isEnum = false;
    std::vector<CatalogueMember> members;
};

struct Catalogue {
    std::vector<CatalogueEntry> entries;  // in publishing order
    std::vector<std::string> modules;     // names offered to `require` by the host

    CatalogueEntry& Entry(const std::string& qualifiedName) {
        for (auto& e : entries)
            if (e.qualifiedName == qualifiedName) return e;
        entries.push_back({qualifiedName, false, {}});
        return entries.back();
    }
};

// Host classes appear in signatures as "@<mangled type name>@" until this turns them into their
// published names (or, for a type never published, a readable C++ name).
std::string ResolveTypeNames(const std::string& signature);

}  // namespace platform::lua
