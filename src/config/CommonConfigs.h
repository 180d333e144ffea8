// Build switches and root paths, fixed at start-up from the platform's three base folders.
#pragma once

#include <string>

enum class AssetLoadMode : int { Editor = 0, AssetBundler = 1 };

class CommonConfigs {
public:
    static inline int gameVersionCode = 6;
    static inline std::string platformName = "Android";
    static inline std::string channelName = "googleplay";
    static inline AssetLoadMode loadAssetMode = AssetLoadMode::AssetBundler;
    static inline std::string gameResPath;
    static inline std::string gameDataFilePath;
    static inline std::string gameDataDirectory;
    static inline std::string StreamingAssetABRootPath;
    static inline std::string StreamingAssetManifestPath;
    static inline std::string gameDataAssetABRootPath;
    static inline std::string gameDataAssetManifestPath;
    static inline bool isABEncrypt = true;
    static inline bool isUseLocal = true;

    // Derives the paths, in declaration order, from platform::Application's base folders. The host
    // calls it once those folders are known; tests call it again after changing them.
    static void Initialize();
};
