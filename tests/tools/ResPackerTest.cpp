// Packing the resource tree: names, dependencies, lead-ins recomputed, determinism, bad trees.
#include <filesystem>

#include "assets/AssetFixture.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleManifest.h"
#include "platform/bundle/BundleOffset.h"
#include "platform/crypto/Digest.h"

namespace fs = std::filesystem;

namespace {

class ResPackerTest : public AssetFixture {};

TEST_F(ResPackerTest, BundlesCarryTheirLeadInHashAndDependencies) {
    WriteTree();
    PackRes();
    const std::string out = CommonConfigs::StreamingAssetABRootPath;
    auto m = platform::BundleManifest::LoadFile(out + "/Android");
    // One bundle per name, made of the file name without its folder plus "ab". The order is by
    // byte value, which puts the capital C of Common before the lower-case names.
    EXPECT_EQ(
        m.GetAllAssetBundles(),
        (std::vector<std::string>{"Common.spriteatlasab", "a.pngab", "b.pngab", "board.prefabab", "click.assetab",
                                  "glow.matab", "loading.uiab", "p9.pngab", "plain.prefabab", "sprites_p9.matab"}));
    // Dependencies are named by bundle, not by source path, and a prefab that uses two textures
    // lists both.
    EXPECT_EQ(m.GetAllDependencies("board.prefabab"), (std::vector<std::string>{"a.pngab", "b.pngab"}));
    EXPECT_EQ(m.GetAllDependencies("sprites_p9.matab"), std::vector<std::string>{"p9.pngab"});
    EXPECT_TRUE(m.GetAllDependencies("click.assetab").empty());
    for (const auto& name : m.GetAllAssetBundles()) {
        const std::string bytes = testsupport::ReadFile(out + "/" + name);
        // The length of the lead-in is worked out from the bundle's hash in the manifest, so a
        // reader needs no other record to find where the content starts.
        const size_t offset = static_cast<size_t>(platform::BundleOffset(*m.GetAssetBundleHash(name)));
        // An offset past the end would make substr throw, so the test stops here first.
        ASSERT_LT(offset, bytes.size());
        // These four bytes open a zip local file header: the content behind the lead-in is a zip
        // archive.
        EXPECT_EQ(bytes.substr(offset, 4), std::string("PK\x03\x04", 4)) << name;
        // The hash covers only the bytes after the lead-in. It has to, as the lead-in's length is
        // itself derived from the hash.
        EXPECT_EQ(platform::crypto::Md5Hex(bytes.substr(offset)), *m.GetAssetBundleHash(name)) << name;
    }
    auto bank = platform::AssetBundle::LoadFromFile(out + "/click.assetab",
                                                    platform::BundleOffset(*m.GetAssetBundleHash("click.assetab")));
    ASSERT_TRUE(bank);
    // The sound bank comes first and its clips follow under their paths in the tree, so one bundle
    // carries both the description and the audio.
    EXPECT_EQ(bank->GetAllAssetNames(),
              (std::vector<std::string>{"click.soundbank", "Audio/clips/c1.wav", "Audio/clips/c2.wav"}));
}

TEST_F(ResPackerTest, RepackIsByteIdenticalAndTheDemoTreePacks) {
    WriteTree();
    PackRes();
    // Holds the first pack's bytes by file name, because the second pack writes to the same
    // folder.
    std::map<std::string, std::string> first;
    for (auto& e : fs::directory_iterator(CommonConfigs::StreamingAssetABRootPath))
        first[e.path().filename().string()] = testsupport::ReadFile(e.path());
    PackRes();
    for (auto& [name, bytes] : first)
        EXPECT_EQ(testsupport::ReadFile(CommonConfigs::StreamingAssetABRootPath + "/" + name), bytes) << name;

    testsupport::TempDir demo;
    // The lower bound lets the demo tree grow without a change here.
    EXPECT_GE(
        Packer::PackResources(std::string(LARKMOOR_SOURCE_DIR) + "/examples/demo/res", demo.str(), "Android", true),
        5u);
}

TEST_F(ResPackerTest, BrokenTreesFailThePack) {
    struct Case {
        const char* what;
        const char* rel;
        std::string content;
    };
    // Each row adds one file to a tree that is otherwise good. In the last row Texture/Sub/A.png
    // meets Texture/a.png: without folder and letter case both give the same bundle name, which
    // the packer must refuse instead of letting one overwrite the other.
    const Case cases[] = {
        {"missing texture", "Prefab/x.prefab", R"({"spriteRenderer":{"texture":"Texture/none.png"}})"},
        {"reference outside the tree", "Prefab/x.prefab", R"({"spriteRenderer":{"texture":"../a.png"}})"},
        {"malformed template", "Prefab/x.prefab", "{"},
        {"missing clip", "Audio/x.asset", R"({"audioClips":["Audio/none.wav"]})"},
        {"not a png", "Texture/x.png", "text"},
        {"two files, one bundle", "Texture/Sub/A.png", MakePng(1, 1)},
    };
    for (const auto& c : cases) {
        // New folders for each row, so neither a bad file nor any output carries over to the next
        // one.
        testsupport::TempDir res, out;
        // A valid texture, so that the failure comes from the row's own file; it is also the
        // partner in the name clash.
        testsupport::WriteFile(res / "Texture/a.png", MakePng(2, 2));
        testsupport::WriteFile(res / c.rel, c.content);
        EXPECT_THROW(Packer::PackResources(res.str(), out.str(), "Android", true), std::runtime_error) << c.what;
        // Android is the manifest. A failed pack must not leave one behind, or the output could
        // pass for a complete set.
        EXPECT_FALSE(fs::exists(out / "Android")) << c.what;
    }
}

}  // namespace
