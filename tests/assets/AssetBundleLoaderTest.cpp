// The bundle loader: manifest, dependencies and reference counts, joined reads, pinned and UI bundles.
#include <filesystem>

#include "AssetFixture.h"
#include "platform/bundle/BundleError.h"
#include "platform/bundle/BundleOffset.h"
#include "platform/engine/Renderers.h"

using platform::GameObject;
using platform::Texture2D;

namespace {

// Tests the asset bundle loader against a small packed resource tree: synchronous and asynchronous
// loads, shared reads, reference counts and unloads at awkward moments. SetUp builds the files
// first and then the loader. Asynchronous tests start tasks on the engine and step it with
// StepUntil until their callbacks have run. Most then look at assetBundleDict, where an entry
// exists only while something holds the bundle, so an empty dictionary means that all references
// were given back.
class LoaderTest : public AssetFixture {
protected:
    void SetUp() override {
        AssetFixture::SetUp();
        WriteTree();
        PackRes();
        loader = std::make_shared<AssetBundleLoader>();
    }
    // Gives -1 when there is no entry, which keeps a dropped bundle apart from an entry whose
    // count is 0.
    int Count(const std::string& name) {
        auto it = loader->assetBundleDict.find(name);
        return it == loader->assetBundleDict.end() ? -1 : it->second->refCount;
    }
    // Runs LoadAssetBundleAsync to its end and returns what it handed back.
    std::shared_ptr<AssetBundleObject> LoadBundle(const std::string& name) {
        bool done = false;
        std::shared_ptr<AssetBundleObject> got;
        // The callback writes to locals of this function, so the engine is stepped here until it
        // has run.
        engine->StartTask(loader->LoadAssetBundleAsync(name, [&](std::shared_ptr<AssetBundleObject> o) {
            got = o;
            done = true;
        }));
        EXPECT_TRUE(StepUntil([&] { return done; })) << name;
        return got;
    }
    std::shared_ptr<AssetBundleLoader> loader;
};

// A synchronous load must bring in the dependencies, hand over a usable object and leave no bundle
// entry behind.
TEST_F(LoaderTest, SynchronousLoadResolvesDependenciesAndLeavesNothingHeld) {
    auto board = loader->LoadAsset<GameObject>("board.prefabab");
    ASSERT_TRUE(board) << log;
    EXPECT_TRUE(loader->assetBundleDict.empty());
    EXPECT_EQ(board->name, "Board");
    EXPECT_EQ(board->layer, 8);
    EXPECT_EQ(board->transform().localPosition, glm::vec3(1, 2, 3));
    auto sr = board->GetComponent<platform::SpriteRenderer>();
    ASSERT_TRUE(sr && sr->texture);
    EXPECT_EQ(sr->texture->width, 4);
    EXPECT_EQ(sr->texture->pixels[4 * 1 + 0], 1);  // pixel (1, 0) red = x
    ASSERT_EQ(board->transform().childCount(), 1u);
    auto piece = board->transform().GetChild(0)->gameObject().shared_from_this();
    EXPECT_TRUE(piece->GetComponent<platform::BoxCollider>());
    // Templates stay out of the scene until instantiated.
    EXPECT_TRUE(engine->roots().empty());
    auto copy = GameObject::Instantiate(*board);
    EXPECT_EQ(engine->roots().size(), 1u);
    // Comparing the pointers shows that a copy shares its template's texture instead of
    // duplicating it.
    EXPECT_EQ(copy->GetComponent<platform::SpriteRenderer>()->texture, sr->texture);

    // The asset name is the bundle's file name less its extension, whatever the kind.
    auto tex = loader->LoadAsset<Texture2D>("a.pngab");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->height, 2);
    auto bank = loader->LoadAsset<platform::SoundBank>("click.assetab");
    ASSERT_TRUE(bank);
    ASSERT_EQ(bank->audioClips.size(), 2u);
    EXPECT_EQ(bank->audioClips[1]->data, "RIFF2");
    EXPECT_EQ(bank->minDistance, 2);
    auto atlas = loader->LoadAsset<platform::SpriteAtlas>("Common.spriteatlasab");
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(atlas->GetSprite("left"));
    // Loads of four asset kinds have run by now, and none of them may have left an entry.
    EXPECT_TRUE(loader->assetBundleDict.empty());
}

// Each failure must return nothing, name the culprit in the log and leave no reference. The log is
// cleared between the cases so that a message from an earlier one cannot satisfy a later check.
TEST_F(LoaderTest, WrongTypeMissingBundleAndDamagedFilesGiveNothingWithALogLine) {
    // The bundle exists but holds a GameObject, not a texture.
    EXPECT_FALSE(loader->LoadAsset<Texture2D>("board.prefabab"));
    EXPECT_NE(log.find("board.prefabab"), std::string::npos) << log;
    EXPECT_NE(log.find("board.png"), std::string::npos) << log;
    log.clear();
    EXPECT_FALSE(loader->LoadAsset<GameObject>("nothing.prefabab"));
    EXPECT_NE(log.find("nothing.prefabab"), std::string::npos) << log;
    const std::string path = CommonConfigs::StreamingAssetABRootPath + "/plain.prefabab";
    std::string bytes = testsupport::ReadFile(path);
    // Half of the real bytes are kept, so the file begins like a bundle and then ends early.
    testsupport::WriteFile(path, bytes.substr(0, bytes.size() / 2));
    log.clear();
    EXPECT_FALSE(loader->LoadAsset<GameObject>("plain.prefabab"));
    EXPECT_NE(log.find(path), std::string::npos) << log;
    EXPECT_TRUE(loader->assetBundleDict.empty());
    loader->UnloadAsset("never-loaded.prefabab");  // ignored
}

TEST_F(LoaderTest, CountsFollowTheRecursionAndOneUnloadUndoesOneLoad) {
    auto first = LoadBundle("board.prefabab");
    ASSERT_TRUE(first && first->assetBundle);
    // The order matters to the tests below that unload in mid-load: they count on a.pngab being
    // read before b.pngab.
    EXPECT_EQ(first->dependencies, (std::vector<std::string>{"a.pngab", "b.pngab"}));
    EXPECT_EQ(Count("board.prefabab"), 1);
    EXPECT_EQ(Count("a.pngab"), 1);
    EXPECT_EQ(Count("b.pngab"), 1);
    LoadBundle("board.prefabab");
    LoadBundle("a.pngab");
    EXPECT_EQ(Count("board.prefabab"), 2);
    // Two loads of the board each count a.pngab once as a dependency, and the direct load adds the
    // third.
    EXPECT_EQ(Count("a.pngab"), 3);
    loader->UnloadAssetBundle("a.pngab");
    // Unloading the board also takes one from each dependency: a.pngab goes from 3 to 2 by its own
    // unload and to 1 by this one, b.pngab from 2 to 1.
    loader->UnloadAssetBundle("board.prefabab");
    EXPECT_EQ(Count("board.prefabab"), 1);
    EXPECT_EQ(Count("a.pngab"), 1);
    EXPECT_EQ(Count("b.pngab"), 1);
    loader->UnloadAssetBundle("board.prefabab");
    EXPECT_TRUE(loader->assetBundleDict.empty());
}

TEST_F(LoaderTest, TwoRequestsInOneFrameShareOneRead) {
    std::vector<std::shared_ptr<AssetBundleObject>> got;
    for (int i = 0; i < 2; ++i)
        engine->StartTask(loader->LoadAssetBundleAsync("a.pngab", [&](auto o) { got.push_back(o); }));
    // Checked before the engine is stepped: both tasks have already reached their wait, and the
    // second has started no read of its own.
    EXPECT_EQ(platform::AssetBundle::PendingReads(), 1u);
    ASSERT_TRUE(StepUntil([&] { return got.size() == 2; }));
    ASSERT_TRUE(got[0] && got[1]);
    EXPECT_EQ(got[0], got[1]);
    // One read, but two holders, so it takes two unloads to remove the entry.
    EXPECT_EQ(Count("a.pngab"), 2);
    loader->UnloadAssetBundle("a.pngab");
    EXPECT_EQ(Count("a.pngab"), 1);
    loader->UnloadAssetBundle("a.pngab");
    EXPECT_EQ(Count("a.pngab"), -1);
}

TEST_F(LoaderTest, AJoinedDependencySurvivesTheReleaseOfTheRequestItJoined) {
    // glow.matab depends on a.pngab: the texture load finishes and releases a.pngab while the
    // material's request for it still waits on the same read.
    std::shared_ptr<Texture2D> tex;
    std::shared_ptr<platform::Material> mat;
    bool matDone = false;
    // Started first so that the texture load owns the read and the material's dependency request
    // is the one that joins it.
    engine->StartTask(loader->LoadAssetAsync<Texture2D>("a.pngab", [&](auto t) { tex = t; }));
    engine->StartTask(loader->LoadAssetAsync<platform::Material>("glow.matab", [&](auto m) {
        mat = m;
        matDone = true;
    }));
    // The material is awaited through a flag rather than its pointer, so that a failed load ends
    // the wait and the check below can print the log.
    ASSERT_TRUE(StepUntil([&] { return tex && matDone; }));
    ASSERT_TRUE(mat) << log;
    EXPECT_TRUE(mat->mainTexture);
    EXPECT_TRUE(loader->assetBundleDict.empty());
}

TEST_F(LoaderTest, AFailedReadEndsEveryJoinedRequestAndDropsTheEntry) {
    const std::string path = CommonConfigs::StreamingAssetABRootPath + "/board.prefabab";
    // Only the board's own file is spoiled. Its dependencies still load, so their references have
    // to be given back when the board fails.
    testsupport::WriteFile(path, "damaged");
    int calls = 0, empty = 0;
    for (int i = 0; i < 2; ++i)
        engine->StartTask(loader->LoadAssetBundleAsync("board.prefabab", [&](auto o) {
            ++calls;
            // Adds 1 for each callback that received nothing; both requests must be told of the
            // failure.
            empty += o == nullptr;
        }));
    // Waits for the calls, not for a result, since no result is expected.
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    EXPECT_EQ(empty, 2);
    EXPECT_TRUE(loader->assetBundleDict.empty());  // dependency references were given back too
    EXPECT_NE(log.find(path), std::string::npos) << log;

    // LoadAssetAsync of it calls back with nothing instead of never.
    bool called = false, gotNothing = false;
    engine->StartTask(loader->LoadAssetAsync<GameObject>("board.prefabab", [&](auto g) {
        called = true;
        gotNothing = !g;
    }));
    ASSERT_TRUE(StepUntil([&] { return called; }));
    EXPECT_TRUE(gotNothing);
}

TEST_F(LoaderTest, ALoadAfterAnUnloadDuringTheReadGetsAWorkingBundle) {
    // The second request joins the read still pending for the dropped first one.
    bool firstDone = false;
    std::shared_ptr<AssetBundleObject> first, second;
    engine->StartTask(loader->LoadAssetBundleAsync("a.pngab", [&](auto o) {
        first = o;
        firstDone = true;
    }));
    // Comes before any engine step, so the read is still pending when its only holder lets go.
    loader->UnloadAssetBundle("a.pngab");
    engine->StartTask(loader->LoadAssetBundleAsync("a.pngab", [&](auto o) { second = o; }));
    // Still one read: the dropped request's read goes on, and the new request uses it.
    EXPECT_EQ(platform::AssetBundle::PendingReads(), 1u);
    ASSERT_TRUE(StepUntil([&] { return firstDone && second; }));
    // The request that was unloaded gets nothing, although the read it started succeeds for the
    // second one.
    EXPECT_FALSE(first);
    ASSERT_TRUE(second->assetBundle);
    EXPECT_TRUE(second->assetBundle->isLoaded());
    // Loading an asset from the bundle shows that it really works, beyond merely being marked as
    // loaded.
    auto tex = second->LoadAsset("a", typeid(Texture2D), loader->RefsFor(*second));
    EXPECT_TRUE(tex.As<Texture2D>()) << log;
    // Only the second request is counted; the first one's reference went with the unload.
    EXPECT_EQ(Count("a.pngab"), 1);
    loader->UnloadAssetBundle("a.pngab");
    EXPECT_TRUE(loader->assetBundleDict.empty());
}

// Cancels a load of the board at each point where it can be waiting, and checks that only
// references taken by that load are given back.
TEST_F(LoaderTest, AnUnloadAtAnyStageOfALoadLeavesNothingHeldAndSparesOtherHolders) {
    struct Case {
        const char* stage;
        // Tells when the load has got as far as the stage; the engine is stepped until it returns
        // true.
        std::function<bool()> reached;
        bool holdB;  // b.pngab is already held by another request
    };
    auto stateOf = [&](const std::string& name) {
        auto it = loader->assetBundleDict.find(name);
        // A missing entry is reported as Unloaded, so the stage predicates can ask about a bundle
        // before it has been requested.
        return it == loader->assetBundleDict.end() ? AssetBundleObject::State::Unloaded : it->second->state;
    };
    // The stages follow the load order a.pngab, b.pngab, board. The first needs no stepping, as
    // that read is pending once the task has started. A count of 1 for b.pngab means that a.pngab
    // is done; b.pngab in state Loaded leaves only the board's own read.
    const std::vector<Case> cases = {
        {"reading the first dependency", [] { return true; }, false},
        {"reading the first dependency, the second held elsewhere", [] { return true; }, true},
        {"reading the second dependency", [&] { return Count("b.pngab") == 1; }, false},
        {"reading the bundle itself", [&] { return stateOf("b.pngab") == AssetBundleObject::State::Loaded; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        if (c.holdB) {
            ASSERT_TRUE(LoadBundle("b.pngab"));
        }
        bool done = false;
        std::shared_ptr<AssetBundleObject> got;
        engine->StartTask(loader->LoadAssetBundleAsync("board.prefabab", [&](auto o) {
            got = o;
            done = true;
        }));
        ASSERT_TRUE(StepUntil(c.reached));
        // If the load had already finished, the unload below would no longer interrupt anything.
        ASSERT_FALSE(done);
        loader->UnloadAssetBundle("board.prefabab");
        // Waits for the reads as well as the callback, because a read goes on after its request
        // has been dropped.
        ASSERT_TRUE(StepUntil([&] { return done && platform::AssetBundle::PendingReads() == 0; }));
        EXPECT_FALSE(got);
        if (c.holdB) {
            // The reference taken before the load must survive, and the bundle must still be
            // loaded; the cancelled load may take back only its own.
            EXPECT_EQ(Count("b.pngab"), 1);
            EXPECT_EQ(stateOf("b.pngab"), AssetBundleObject::State::Loaded);
            loader->UnloadAssetBundle("b.pngab");
        }
        // The cases share one loader, so each has to leave it empty for the next.
        EXPECT_TRUE(loader->assetBundleDict.empty());
    }
}

TEST_F(LoaderTest, ADependencyDroppedWhileJoinedAndReadAfreshIsGivenBackOnUnload) {
    // The board's request joins another's read of a.pngab; both let go before it ends, so the
    // board's request finds the entry gone and reads it again.
    bool aDone = false, boardDone = false;
    engine->StartTask(loader->LoadAssetBundleAsync("a.pngab", [&](auto) { aDone = true; }));
    engine->StartTask(loader->LoadAssetBundleAsync("board.prefabab", [&](auto) { boardDone = true; }));
    // One reference belongs to the direct request and one to the board's dependency on it.
    EXPECT_EQ(Count("a.pngab"), 2);
    loader->UnloadAssetBundle("a.pngab");
    // Both holders let go before the engine is stepped, so the entry for a.pngab disappears while
    // two tasks still wait on its read.
    loader->UnloadAssetBundle("board.prefabab");
    // Both callbacks must still run even though nothing is held any more; their results do not
    // matter here.
    ASSERT_TRUE(StepUntil([&] { return aDone && boardDone && platform::AssetBundle::PendingReads() == 0; }));
    EXPECT_TRUE(loader->assetBundleDict.empty());
}

TEST_F(LoaderTest, AsyncAssetLoadHandsTheAssetOverAndReleasesItsReferences) {
    platform::GameObjectPtr board;
    engine->StartTask(loader->LoadAssetAsync<GameObject>("board.prefabab", [&](auto g) { board = g; }));
    ASSERT_TRUE(StepUntil([&] { return board != nullptr; }));
    // The texture comes from a dependency, so this shows that it stays usable after the bundles
    // have been released.
    EXPECT_EQ(board->GetComponent<platform::SpriteRenderer>()->texture->width, 4);
    EXPECT_TRUE(loader->assetBundleDict.empty());
    EXPECT_FALSE(board->destroyed());  // unloaded keeping loaded objects
}

// UnloadAsset also destroys objects already handed out, unlike the release at the end of
// LoadAssetAsync in the test above.
TEST_F(LoaderTest, UnloadAssetDestroysWhatWasLoadedFromTheBundle) {
    auto ab = LoadBundle("a.pngab");
    ASSERT_TRUE(ab);
    auto tex = ab->LoadAsset("a", typeid(Texture2D), loader->RefsFor(*ab)).As<Texture2D>();
    ASSERT_TRUE(tex);
    loader->UnloadAsset("a.pngab");
    // The test still owns the pointer, so the object itself exists and can be asked; it is marked
    // destroyed and its pixel data is gone.
    EXPECT_TRUE(tex->destroyed());
    EXPECT_TRUE(tex->pixels.empty());
}

TEST_F(LoaderTest, ThePinnedBundleStaysLoaded) {
    auto ab = LoadBundle("sprites_p9.matab");
    ASSERT_TRUE(ab);
    // Five unloads against a single load would take an ordinary bundle's entry away; here the
    // count must stay at 1.
    for (int i = 0; i < 5; ++i) loader->UnloadAsset("sprites_p9.matab");
    EXPECT_EQ(Count("sprites_p9.matab"), 1);
    EXPECT_TRUE(ab->assetBundle && ab->assetBundle->isLoaded());
    // A direct release on the object is refused too, not only one that goes through the loader.
    EXPECT_FALSE(ab->Release(true));
    auto mat = loader->LoadAsset<platform::Material>("sprites_p9.matab");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->shader, "Sprites/Default");
    EXPECT_EQ(Count("sprites_p9.matab"), 2);  // a synchronous load keeps what it retained on it
}

// UI bundles have a dictionary of their own, so they must not show up in assetBundleDict.
TEST_F(LoaderTest, UiBundlesAreSharedAndNeverReleased) {
    auto ui = loader->LoadUIAssetBundle("loading.uiab");
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->ReadEntry("Loading.json"), R"({"id":"Loading"})");
    EXPECT_EQ(loader->LoadUIAssetBundle("loading.uiab"), ui);
    // The second load returned the same bundle and still raised the count.
    EXPECT_EQ(loader->uiAssetBundleDict.at("loading.uiab")->refCount, 2);
    EXPECT_TRUE(loader->assetBundleDict.empty());
    EXPECT_FALSE(loader->LoadUIAssetBundle("missing.uiab"));
    // Asked twice so that a failed first attempt is shown to leave nothing behind that a second
    // one would take for a loaded bundle.
    EXPECT_FALSE(loader->LoadUIAssetBundle("missing.uiab"));
}

TEST_F(LoaderTest, OffsetsFollowTheSwitchAndTheManifest) {
    const auto* m = AssetBundleLoader::manifest.get();
    ASSERT_TRUE(m);
    // With the switch on, the offset is derived from the bundle's hash in the manifest, so reader
    // and packer must agree on that hash.
    EXPECT_EQ(AssetBundleLoader::GetOffset(m, "a.pngab"), platform::BundleOffset(*m->GetAssetBundleHash("a.pngab")));
    CommonConfigs::isABEncrypt = false;
    EXPECT_EQ(AssetBundleLoader::GetOffset(m, "a.pngab"), 0);
    // Packed without lead-ins and read with the switch off, everything loads from byte 0.
    PackRes(false);
    // The manifest in memory was read before the files were packed again, so it is read anew
    // before the next load.
    loader->ReloadManifest();
    EXPECT_TRUE(loader->LoadAsset<GameObject>("board.prefabab"));
    // Read with the switch on, the same files miss their offsets.
    CommonConfigs::isABEncrypt = true;
    // A derived offset may itself be 0, and then the file would load correctly. The failure is
    // expected only when the offset differs.
    if (AssetBundleLoader::GetOffset(AssetBundleLoader::manifest.get(), "plain.prefabab") != 0) {
        EXPECT_FALSE(loader->LoadAsset<GameObject>("plain.prefabab"));
    }
}

// Walks through three situations: no writable copy, a writable copy in local mode, and the same
// copy with local mode off. Only the last may choose the writable path.
TEST_F(LoaderTest, PathsPreferTheWritableCopyOutsideLocalMode) {
    const std::string name = "a.pngab";
    EXPECT_EQ(AssetBundleLoader::GetABFullPath(name), CommonConfigs::StreamingAssetABRootPath + "/" + name);
    testsupport::WriteFile(CommonConfigs::gameDataAssetABRootPath + "/" + name, "x");
    EXPECT_EQ(AssetBundleLoader::GetABFullPath(name), CommonConfigs::StreamingAssetABRootPath + "/" + name);
    CommonConfigs::isUseLocal = false;
    EXPECT_EQ(AssetBundleLoader::GetABFullPath(name), CommonConfigs::gameDataAssetABRootPath + "/" + name);
}

TEST_F(LoaderTest, MissingManifestFailsConstruction) {
    std::filesystem::remove(CommonConfigs::StreamingAssetManifestPath);
    // The manifest is static and was filled when SetUp built its loader, so it is cleared along
    // with the file.
    AssetBundleLoader::manifest.reset();
    EXPECT_THROW(AssetBundleLoader(), platform::BundleError);
    CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
    EXPECT_NO_THROW(AssetBundleLoader());  // no manifest is needed in editor mode
}

}  // namespace

#include "BundleChurn.h"

namespace {
// A thousand bundles loaded and unloaded in every pattern leave nothing held; the ci build's
// LeakSanitizer checks that nothing leaked either.
TEST(BundleChurnTest, EveryPatternGivesEverythingBack) {
    // This test does not use the fixture, so it silences the engine log itself; the empty sink
    // drops the lines of a thousand bundles.
    platform::EngineLog::SetSink([](platform::LogLevel, std::string_view) {});
    platform::EngineLog::SetEcho(false);
    {
        // Lives in its own block so that it is destroyed before the log settings are put back.
        BundleChurn churn;
        EXPECT_EQ(churn.Run(1000), 0u);
        EXPECT_EQ(platform::AssetBundle::PendingReads(), 0u);
    }
    // These settings are global, so they are restored for the tests that run afterwards.
    platform::EngineLog::SetSink(nullptr);
    platform::EngineLog::SetEcho(true);
}
}  // namespace

namespace {

// Two requests and one unload must leave the counts of a single load, whichever stage the first
// request had reached when the second joined.
TEST_F(LoaderTest, AnUnloadBetweenTwoRequestsOfALoadingBundleLeavesOneLoadsWorth) {
    // The first request is still taking its dependencies when a second joins it and one unload
    // follows: what stays is exactly one load (the bundle and each dependency once), which one
    // more unload gives back.
    auto stateOf = [&](const std::string& name) {
        auto it = loader->assetBundleDict.find(name);
        return it == loader->assetBundleDict.end() ? AssetBundleObject::State::Unloaded : it->second->state;
    };
    // The same three waiting points as in the cancellation test: a.pngab, then b.pngab, then the
    // board itself.
    const std::pair<const char*, std::function<bool()>> stages[] = {
        {"reading the first dependency", [] { return true; }},
        {"reading the second dependency", [&] { return Count("b.pngab") == 1; }},
        {"reading the bundle itself", [&] { return stateOf("b.pngab") == AssetBundleObject::State::Loaded; }},
    };
    for (const auto& [stage, reached] : stages) {
        SCOPED_TRACE(stage);
        // Counted by both callbacks, so the wait below ends only when each request has been
        // answered.
        int done = 0;
        std::shared_ptr<AssetBundleObject> first, second;
        engine->StartTask(loader->LoadAssetBundleAsync("board.prefabab", [&](auto o) {
            first = o;
            ++done;
        }));
        ASSERT_TRUE(StepUntil(reached));
        engine->StartTask(loader->LoadAssetBundleAsync("board.prefabab", [&](auto o) {
            second = o;
            ++done;
        }));
        // Issued while both requests are waiting; it takes back one load's worth and must not
        // cancel the other.
        loader->UnloadAssetBundle("board.prefabab");
        ASSERT_TRUE(StepUntil([&] { return done == 2 && platform::AssetBundle::PendingReads() == 0; }));
        // Somebody still holds the bundle, so the later request has to receive it.
        EXPECT_TRUE(second);
        // One reference each: more would mean that the unload missed a dependency, and -1 that it
        // dropped too much.
        EXPECT_EQ(Count("board.prefabab"), 1);
        EXPECT_EQ(Count("a.pngab"), 1);
        EXPECT_EQ(Count("b.pngab"), 1);
        loader->UnloadAssetBundle("board.prefabab");
        EXPECT_TRUE(loader->assetBundleDict.empty()) << "held: " << loader->assetBundleDict.size();
        // The check above does not stop the test when it fails, so leftovers are cleared to keep
        // one stage from spoiling the next.
        loader->assetBundleDict.clear();
    }
}

}  // namespace
