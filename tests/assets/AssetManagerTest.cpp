// The asset manager: loads by mode, the timed cache and its sweep, the atlas request handler.
#include "AssetFixture.h"
#include "assets/AssetManager.h"
#include "assets/PathUtils.h"
#include "platform/engine/Renderers.h"
#include "util/Log.h"

#include <vector>

using platform::GameObject;

namespace {

class ManagerTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        holder = GameObject::Create("AssetManager");
        manager = holder->AddComponent<AssetManager>();
        Advance(0.5);  // Start: the manager registers itself
    }
    void TearDown() override {
        manager.reset();
        holder.reset();
        AssetFixture::TearDown();
    }
    // The cache needs no bundles: with the global mode Editor no manifest is loaded.
    void InitCache(float duration, float resident) {
        CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
        manager->initMode(AssetLoadMode::Editor, duration, resident);
    }
    platform::EngineObject Obj(const std::string& name) {
        auto t = std::make_shared<platform::TextAsset>();
        t->name = name;
        return platform::EngineObject(t);
    }
    platform::GameObjectPtr holder;
    std::shared_ptr<AssetManager> manager;
};

TEST_F(ManagerTest, LoadsFailBeforeInitMode) {
    EXPECT_EQ(AssetManager::Instance(), manager);
    EXPECT_EQ(manager->loadMode, AssetLoadMode::Editor);
    EXPECT_THROW(manager->LoadAssetGameObject("x"), std::logic_error);
    EXPECT_THROW(manager->LoadAssetAssetBundle("x"), std::logic_error);
    EXPECT_THROW(manager->LoadAssetTexture2DAsync("x", nullptr), std::logic_error);
}

TEST_F(ManagerTest, BundleModeLoadsSharesAndUnloads) {
    WriteTree();
    PackRes();
    manager->initMode(AssetLoadMode::AssetBundler, 1, 1);
    EXPECT_TRUE(manager->LoadAssetGameObject("board.prefabab"));
    EXPECT_TRUE(manager->LoadAssetTexture2D("b.pngab"));
    std::shared_ptr<platform::Material> mat;
    manager->LoadAssetMaterialtAsync("glow.matab", [&](auto m) { mat = m; });
    ASSERT_TRUE(StepUntil([&] { return mat != nullptr; }));
    EXPECT_EQ(mat->color, glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(mat->mainTexture->width, 4);
    EXPECT_TRUE(manager->LoadAssetAssetBundle("loading.uiab"));
    manager->UnloadAsset("board.prefabab");  // untracked: ignored

    // The sprite-atlas request of the engine is answered through the manager.
    std::shared_ptr<platform::SpriteAtlas> atlas;
    EXPECT_TRUE(platform::SpriteAtlasManager::RequestAtlas("Common", [&](auto a) { atlas = a; }));
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteCount(), 1);
}

TEST_F(ManagerTest, EditorModeReadsTheLooseTree) {
    WriteTree();
    CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
    CommonConfigs::gameResPath = (tmp / "res").string();
    manager->initMode(AssetLoadMode::Editor, 10, 9);
    auto board = manager->LoadAssetGameObject(PathUtils::GetPrefabPath("Board", PathType::MapBg));
    ASSERT_TRUE(board) << log;
    EXPECT_EQ(board->GetComponent<platform::SpriteRenderer>()->texture->width, 4);
    EXPECT_FALSE(manager->LoadAssetGameObject(PathUtils::GetPrefabPath("Missing", PathType::MapBg)));
    auto bank = manager->LoadAsset<platform::SoundBank>(PathUtils::GetAudioPath("Click"));
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->audioClips[0]->data, "RIFF1");

    // Asynchronous loads answer one frame after the request, found or not.
    int calls = 0;
    platform::GameObjectPtr found, missing = GameObject::Create("sentinel");
    manager->LoadAssetGameObjectAsync(PathUtils::GetPrefabPath("Board", PathType::MapBg), [&](auto g) {
        found = g;
        ++calls;
    });
    manager->LoadAssetGameObjectAsync(PathUtils::GetPrefabPath("Missing", PathType::MapBg), [&](auto g) {
        missing = g;
        ++calls;
    });
    EXPECT_EQ(calls, 0);
    Advance(0.5);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(found);
    EXPECT_FALSE(missing);
    manager->UnloadAsset("anything");  // nothing to do in editor mode
}

TEST_F(ManagerTest, UnloadUnusedAssetsLetsGoOfTheTemplatesNothingReferences) {
    WriteTree();
    CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
    CommonConfigs::gameResPath = (tmp / "res").string();
    manager->initMode(AssetLoadMode::Editor, 10, 9);
    const std::string boardPath = PathUtils::GetPrefabPath("Board", PathType::MapBg);
    const std::string plainPath = CommonConfigs::gameResPath + "/Prefab/Plain.prefab";
    std::weak_ptr<GameObject> board = manager->LoadAssetGameObject(boardPath);
    std::weak_ptr<GameObject> plain = manager->LoadAssetGameObject(plainPath);
    auto cached = manager->LoadAssetGameObject(plainPath);  // the newer load replaces the hold
    EXPECT_TRUE(plain.expired());
    plain = cached;
    ASSERT_FALSE(board.expired()) << log;
    ASSERT_FALSE(plain.expired()) << log;
    manager->PushCache(plainPath, platform::EngineObject(cached));
    cached.reset();
    // A clone is a copy: it does not keep its template.
    auto clone = GameObject::Instantiate(*board.lock());

    EXPECT_EQ(manager->UnloadUnusedAssets(), 1u);
    EXPECT_TRUE(board.expired());   // held only by the manager
    EXPECT_FALSE(plain.expired());  // the cache still holds it
    EXPECT_TRUE(clone);

    // Once the cache lets go, the next clean-up takes it too; one still held by an owner stays.
    manager->ClearCache();
    auto owned = manager->LoadAssetGameObject(boardPath);
    std::weak_ptr<GameObject> ownedWeak = owned;
    EXPECT_EQ(manager->UnloadUnusedAssets(), 1u);
    EXPECT_TRUE(plain.expired());
    EXPECT_FALSE(ownedWeak.expired());
    EXPECT_EQ(manager->UnloadUnusedAssets(), 0u);
    owned.reset();
    EXPECT_EQ(manager->UnloadUnusedAssets(), 1u);
    EXPECT_TRUE(ownedWeak.expired());

    // One the scripts are said to hold stays, and only that one is asked about.
    std::weak_ptr<GameObject> held = manager->LoadAssetGameObject(boardPath);
    std::vector<const void*> asked;
    auto heldByScripts = [&](const void* object) {
        asked.push_back(object);
        return true;
    };
    EXPECT_EQ(manager->UnloadUnusedAssets(heldByScripts), 0u);
    EXPECT_FALSE(held.expired());
    EXPECT_EQ(asked, (std::vector<const void*>{held.lock().get()}));
    EXPECT_EQ(manager->UnloadUnusedAssets([](const void*) { return false; }), 1u);
    EXPECT_TRUE(held.expired());
}

TEST_F(ManagerTest, PushAgainRefreshesButKeepsTheFirstObject) {
    InitCache(1, 3);
    auto first = Obj("first");
    manager->PushCache("k", first);
    const float pushedAt = manager->QueryCache("k")->startTick;
    Advance(1);
    manager->PushCache("k", Obj("second"));
    auto entry = manager->QueryCache("k");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->cacheObj, first);
    EXPECT_EQ(entry->cacheName, "k");
    EXPECT_GT(entry->startTick, pushedAt);
    manager->ClearCache();
    EXPECT_FALSE(manager->QueryCache("k"));
}

// Frames of `dt` seconds; returns the frame (1-based) at which the entry pushed before the first
// frame is gone, or 0 when it survives all of them.
struct SweepCase {
    const char* what;
    float duration, resident;
    std::vector<double> frames;
    int goneAtFrame;
};

TEST_F(ManagerTest, SweepTimesFollowDurationAndResidentTime) {
    const SweepCase cases[] = {
        {"negative duration never sweeps", -1, 0, {1, 1, 1, 1}, 0},
        {"zero duration sweeps every frame", 0, 1.5, {0.5, 0.5, 0.5, 0.5}, 4},
        {"exactly resident-time old stays, the next sweep removes it", 1, 2, {1, 1, 1}, 3},
        {"one long frame sweeps once and carries the excess", 1, 0.5, {3.5, 0.25, 0.25}, 1},
    };
    for (const auto& c : cases) {
        InitCache(c.duration, c.resident);
        manager->cacheTimeTemp = 0;
        manager->ClearCache();
        manager->PushCache("k", Obj("k"));
        int gone = 0;
        for (size_t i = 0; i < c.frames.size() && !gone; ++i) {
            Advance(c.frames[i]);
            // Querying never refreshes.
            if (!manager->QueryCache("k")) gone = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(gone, c.goneAtFrame) << c.what;
    }
    // The long frame swept once and kept 2.5 s towards the next sweep; a short frame after it sweeps
    // once more and keeps the rest.
    EXPECT_FLOAT_EQ(manager->cacheTimeTemp, 2.5f);
    Advance(0.25);
    EXPECT_FLOAT_EQ(manager->cacheTimeTemp, 1.75f);
}

TEST_F(ManagerTest, TheSweepRemovesEntriesByTheirKeyEvenWhenRenamed) {
    InitCache(1, 1.5);
    manager->PushCache("a", Obj("a"));
    manager->QueryCache("a")->cacheName = "b";  // scripts may write the name
    Advance(1);
    manager->PushCache("b", Obj("b"));
    Advance(1);  // "a" has expired; "b" is 1 s old
    EXPECT_FALSE(manager->QueryCache("a"));
    EXPECT_TRUE(manager->QueryCache("b"));
}

TEST_F(ManagerTest, CacheLinesGoToTheInfoChannel) {
    GM::Log::isLogInfo = true;
    InitCache(0, 0);
    manager->PushCache("path/x", Obj("x"));
    Advance(0.5);
    GM::Log::isLogInfo = false;
    EXPECT_NE(log.find("[AssetManager]加入缓存：path/x"), std::string::npos) << log;
    EXPECT_NE(log.find("[AssetManager]过期清理：path/x"), std::string::npos) << log;
}

}  // namespace
