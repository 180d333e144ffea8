// Script bundle and asset names of Lua modules.
#include "assets/ScriptNames.h"

std::string ScriptBundleName(std::string_view modulePath) {
    std::string name;
    ScriptBundleNameInto(name, modulePath);
    return name;
}

void ScriptBundleNameInto(std::string& key, std::string_view p) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    key.assign("l");
    size_t slash = p.rfind('/');
    // A slash in first place is no separator: "/x" stays in the module's own name.
    if (slash != std::string_view::npos && slash >= 1) {
        key += '_';
        for (char c : p.substr(0, slash)) key += c == '/' ? '_' : lower(c);
        p = p.substr(slash + 1);
    }
    key += '_';
    for (char c : p) key += lower(c);
}

std::string ScriptAssetName(std::string_view p) {
    size_t slash = p.rfind('/');
    if (slash != std::string_view::npos && slash >= 1) p = p.substr(slash + 1);
    std::string name(p);
    name += ".bytes";
    return name;
}
