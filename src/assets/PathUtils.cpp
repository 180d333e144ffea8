// Asset names to load paths, in the loose-tree form or the bundle form.
#include "assets/PathUtils.h"

#include <algorithm>
#include <stdexcept>

#include "config/CommonConfigs.h"

namespace {
bool EditorMode() { return CommonConfigs::loadAssetMode == AssetLoadMode::Editor; }

const char* PrefabFolder(PathType t) {
    switch (t) {
        case PathType::MapBg: return "/Prefab/db/";
        case PathType::MapItem: return "/Prefab/cj/";
        case PathType::MapStatic: return "/Prefab/zs/";
        case PathType::Fossil: return "/Prefab/lg/";
        default: return "/Prefab/";
    }
}
}  // namespace

std::string PathUtils::ToLower(std::string s) {
    // No locale is involved, so a name lowers the same way everywhere.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return s;
}

std::string PathUtils::assetRoot() {
    if (EditorMode()) return CommonConfigs::gameResPath;
    return CommonConfigs::isUseLocal ? CommonConfigs::StreamingAssetABRootPath : CommonConfigs::gameDataAssetABRootPath;
}

std::string PathUtils::GetPrefabPath(const std::string& name, PathType pathType) {
    if (EditorMode()) return assetRoot() + PrefabFolder(pathType) + name + ".prefab";
    // pathType has no effect here: "Tree" as MapItem is "/Prefab/cj/Tree.prefab" under the editor
    // root but "/tree.prefabab" here, so prefab names must differ across folders by more than
    // case.
    return assetRoot() + "/" + ToLower(name) + ".prefabab";
}

std::string PathUtils::GetAtlasPath(const std::string& atlasName) {
    if (EditorMode()) return assetRoot() + "/" + atlasName + ".spriteatlas";
    // Case is kept to match ResourceBundleName, which does not lower atlas names.
    return atlasName + ".spriteatlasab";
}

std::string PathUtils::GetAudioPath(const std::string& name) {
    if (EditorMode()) return assetRoot() + "/Audio/" + name + ".asset";
    return ToLower(name) + ".assetab";
}

std::string PathUtils::GetShaderPath(const std::string& name) {
    if (EditorMode()) return assetRoot() + "/Shader/" + name + ".shader";
    return assetRoot() + "/" + ToLower(name) + ".shaderab";
}

std::string PathUtils::NormalizePath(const std::string& path) {
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string PathUtils::ReplaceFirstPlace(const std::string& str, const std::string& oldVal, const std::string& newVal) {
    size_t at = str.find(oldVal);
    if (at == std::string::npos)
        throw std::out_of_range("ReplaceFirstPlace: \"" + oldVal + "\" does not occur in \"" + str + "\"");
    return str.substr(0, at) + newVal + str.substr(at + oldVal.size());
}

std::string PathUtils::GetRelativePath(const std::string& fullPath, const std::string& root) {
    // Just fullPath is normalized, so a root with backslashes is not found and this throws.
    return ReplaceFirstPlace(NormalizePath(fullPath), root, "Assets");
}

std::string PathUtils::GetAssetBundleNameWithPath(const std::string& p, const std::string& r) {
    const std::string needle = r + "/";
    std::string out = p;
    // The search resumes where the erased text began, so repeats go too: "a/a/x" with root "a"
    // becomes "x".
    for (size_t at = out.find(needle); at != std::string::npos; at = out.find(needle, at)) out.erase(at, needle.size());
    return out;
}
