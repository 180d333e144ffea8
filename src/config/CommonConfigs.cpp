// The root paths derived from the platform's base folders at start-up.
#include "config/CommonConfigs.h"

#include "platform/engine/Application.h"

using platform::Application;

void CommonConfigs::Initialize() {
    gameResPath = Application::dataPath + "/Res";
    gameDataFilePath = Application::persistentDataPath + "/StreamingAssets/db_fossil.json";
    gameDataDirectory = Application::persistentDataPath + "/StreamingAssets";
    StreamingAssetABRootPath = Application::streamingAssetsPath + "/" + platformName;
    StreamingAssetManifestPath = Application::streamingAssetsPath + "/" + platformName + "/" + platformName;
    gameDataAssetABRootPath = Application::persistentDataPath + "/" + platformName;
    gameDataAssetManifestPath = Application::persistentDataPath + "/" + platformName + "/" + platformName;
}
