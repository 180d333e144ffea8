// Resource-tree file names to bundle and entry names, shared by the packer and the loaders.
#include "assets/ResourceNames.h"

#include "assets/PathUtils.h"

std::string ExtensionOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot);
}

std::string EntryExtensionFor(const std::string& sourceExtension) {
    return sourceExtension == ".asset" ? ".soundbank" : sourceExtension;
}

std::string BundleAssetName(const std::string& bundlePath) {
    size_t slash = bundlePath.find_last_of("/\\");
    std::string file = slash == std::string::npos ? bundlePath : bundlePath.substr(slash + 1);
    size_t dot = file.rfind('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string ResourceBundleName(const std::string& relPath) {
    if (relPath.rfind("UI/", 0) == 0) {
        size_t end = relPath.find('/', 3);
        // A file directly in UI has no package: "UI/x.png" gives "", while "UI/Login/x.png" gives
        // "login.uiab".
        if (end == std::string::npos || end == 3) return "";
        return PathUtils::ToLower(relPath.substr(3, end - 3)) + ".uiab";
    }
    const std::string ext = ExtensionOf(relPath);
    size_t slash = relPath.rfind('/');
    std::string stem = relPath.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.size() - ext.size());
    // A name that is all extension, such as ".png", leaves no stem.
    if (stem.empty()) return "";
    if (ext == ".spriteatlas") return stem + ".spriteatlasab";
    // The match is case-sensitive: "Tree.png" gives "tree.pngab", "Tree.PNG" gives "".
    for (const char* known : {".prefab", ".png", ".mat", ".asset", ".shader"})
        if (ext == known) return PathUtils::ToLower(stem) + ext + "ab";
    return "";
}
