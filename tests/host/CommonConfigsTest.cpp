// The build switches and root paths as shipped: every row of the configuration table, read in a
// fresh process so that no other test's changes can hide a flipped default.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/CommonConfigs.h"
#include "platform/engine/Application.h"

namespace {

// Compares every field with its shipped value; prints each difference and exits 1 if there is one.
[[noreturn]] void CheckShippedConfiguration() {
    std::string diff;
    auto expect = [&](const char* field, const std::string& actual, const std::string& shipped) {
        if (actual != shipped) diff += std::string(field) + " is \"" + actual + "\", shipped \"" + shipped + "\"\n";
    };
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    // Switches: fixed before anything runs.
    expect("gameVersionCode", std::to_string(CommonConfigs::gameVersionCode), "6");
    expect("platformName", CommonConfigs::platformName, "Android");
    expect("channelName", CommonConfigs::channelName, "googleplay");
    expect("loadAssetMode", std::to_string(static_cast<int>(CommonConfigs::loadAssetMode)),
           std::to_string(static_cast<int>(AssetLoadMode::AssetBundler)));
    expect("isABEncrypt", flag(CommonConfigs::isABEncrypt), "true");
    expect("isUseLocal", flag(CommonConfigs::isUseLocal), "true");
    // Paths: derived from the three base folders.
    platform::Application::streamingAssetsPath = "/pkg";
    platform::Application::persistentDataPath = "/rw";
    platform::Application::dataPath = "/app";
    CommonConfigs::Initialize();
    expect("gameResPath", CommonConfigs::gameResPath, "/app/Res");
    expect("gameDataFilePath", CommonConfigs::gameDataFilePath, "/rw/StreamingAssets/db_fossil.json");
    expect("gameDataDirectory", CommonConfigs::gameDataDirectory, "/rw/StreamingAssets");
    expect("StreamingAssetABRootPath", CommonConfigs::StreamingAssetABRootPath, "/pkg/Android");
    expect("StreamingAssetManifestPath", CommonConfigs::StreamingAssetManifestPath, "/pkg/Android/Android");
    expect("gameDataAssetABRootPath", CommonConfigs::gameDataAssetABRootPath, "/rw/Android");
    expect("gameDataAssetManifestPath", CommonConfigs::gameDataAssetManifestPath, "/rw/Android/Android");
    std::fputs(diff.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(diff.empty() ? 0 : 1);
}

TEST(CommonConfigs, ShippedValuesOfEveryField) {
    // A fresh copy of this program runs the check: the values are those of a process nothing has touched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckShippedConfiguration(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
