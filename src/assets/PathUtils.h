// Asset names to load paths: the loose-tree form in Editor load mode, the bundle form otherwise.
#pragma once

#include <string>

#include "assets/PathType.h"

class PathUtils {
public:
    // The root every asset path starts from, read afresh each time from CommonConfigs.
    static std::string assetRoot();

    static std::string GetPrefabPath(const std::string& name, PathType pathType);
    static std::string GetAtlasPath(const std::string& atlasName);
    static std::string GetAudioPath(const std::string& name);
    static std::string GetShaderPath(const std::string& name);

    static std::string NormalizePath(const std::string& path);
    // Throws std::out_of_range when `oldVal` does not occur in `str`.
    static std::string ReplaceFirstPlace(const std::string& str, const std::string& oldVal, const std::string& newVal);
    static std::string GetRelativePath(const std::string& fullPath, const std::string& root);
    static std::string GetAssetBundleNameWithPath(const std::string& p, const std::string& r);

    // Lower case as the bundle names use it (ASCII letters; other bytes are kept).
    static std::string ToLower(std::string s);
};
