// Bundle files: archive round trip at the offset, damaged input, unloading, asynchronous reads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "platform/bundle/Archive.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleError.h"
#include "platform/bundle/BundleManifest.h"
#include "platform/bundle/BundleOffset.h"
#include "platform/crypto/Digest.h"
#include "platform/engine/Engine.h"
#include "platform/fs/Files.h"

using platform::AssetBundle;
using platform::AssetBundlePtr;
using testsupport::TempDir;

namespace {

// Three entries with different demands: a short text, 20000 equal bytes that compress well, and an
// empty one, which must read as an empty string and not as a missing entry.
std::string SampleArchive() {
    return platform::WriteArchive(
        {{"main.bytes", "print('hello')\n"}, {"data/big.bytes", std::string(20000, 'x')}, {"empty.bytes", ""}});
}

TEST(AssetBundle, OpensAtTheOffsetAndReadsEntries) {
    for (bool leadIn : {true, false}) {
        auto file = platform::MakeBundleFile(SampleArchive(), leadIn);
        // The offset is not stored in the file: it follows from the hash, and it is 0 when no
        // lead-in is written.
        EXPECT_EQ(file.offset, leadIn ? platform::BundleOffset(file.hash) : 0);
        // The hash covers the archive alone, from the offset to the end. It could not cover the
        // lead-in, whose length is itself worked out from the hash.
        EXPECT_EQ(file.hash, platform::crypto::Md5Hex(file.bytes.substr(static_cast<size_t>(file.offset))));
        std::string error;
        auto b = AssetBundle::LoadFromMemory(file.bytes, static_cast<uint64_t>(file.offset), "sample", &error);
        ASSERT_TRUE(b) << error;
        EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"main.bytes", "data/big.bytes", "empty.bytes"}));
        EXPECT_EQ(b->LoadTextAsset("main"), "print('hello')\n");
        EXPECT_EQ(b->ReadEntry("data/big.bytes"), std::string(20000, 'x'));
        EXPECT_EQ(b->LoadTextAsset("empty"), "");
        EXPECT_FALSE(b->LoadTextAsset("missing"));
        // Contains wants the full entry name, while LoadTextAsset above also found "main.bytes"
        // under "main".
        EXPECT_TRUE(b->Contains("main.bytes"));
        EXPECT_FALSE(b->Contains("main"));
    }
}

// The packer records each script's source file as its entry's comment; a comment that could break a
// message (a line break, an escape, a huge one) is not taken. Control bytes are patched into the
// archive, as a hostile download would have them: the packer cannot write them.
TEST(AssetBundle, AnEntryCarriesTheSourceFileItWasPackedFrom) {
    struct Case {
        std::string comment;
        char patch;  // replaces each '~' of the comment in the archive's bytes
        std::string source;
    } cases[] = {
        {"game/fx/effects.lua", 0, "game/fx/effects.lua"},
        {"", 0, ""},
        {"game/rules.lua~[string \"main\"]:1: fake", '\n', ""},
        {"game/~[31mred.lua", '\x1b', ""},
        {std::string(2000, 'a'), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment.substr(0, 40));
        platform::ArchiveEntry entry{"effects.bytes", "return {}"};
        entry.comment = c.comment;
        std::string archive = platform::WriteArchive({entry, {"other.bytes", "x"}});
        if (c.patch) std::replace(archive.begin(), archive.end(), '~', c.patch);
        auto b = AssetBundle::LoadFromMemory(archive, 0, "sample");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->EntrySource("effects.bytes"), c.source);
        EXPECT_EQ(b->EntrySource("other.bytes"), "");
        EXPECT_EQ(b->EntrySource("missing.bytes"), "");
        EXPECT_EQ(b->LoadTextAsset("effects"), "return {}");
    }
    platform::ArchiveEntry tooLong{"x.bytes", ""};
    tooLong.comment = std::string(70000, 'a');
    EXPECT_THROW(platform::WriteArchive({tooLong}), platform::BundleError);
}

TEST(AssetBundle, LoadsFromFile) {
    TempDir dir;
    auto file = platform::MakeBundleFile(SampleArchive(), true);
    testsupport::WriteFile(dir / "x.sc", file.bytes);
    auto b = AssetBundle::LoadFromFile((dir / "x.sc").string(), static_cast<uint64_t>(file.offset));
    ASSERT_TRUE(b);
    // A bundle read from a file takes its path as its name; LoadFromMemory is given the name by
    // the caller.
    EXPECT_EQ(b->name(), (dir / "x.sc").string());
    EXPECT_EQ(b->LoadTextAsset("main"), "print('hello')\n");
}

TEST(AssetBundle, WrongOffsetFails) {
    // Pick an archive whose lead-in is long enough to miss on both sides.
    platform::BundleFile file;
    // The offset depends on the archive's hash, so the content is varied until it is at least 3.
    // Then right - 1 is at least 2: it neither wraps around below zero nor repeats the case of
    // offset 0.
    for (int i = 0;; ++i) {
        file = platform::MakeBundleFile(platform::WriteArchive({{"a.bytes", "v" + std::to_string(i)}}), true);
        if (file.offset > 2) break;
    }
    const uint64_t right = static_cast<uint64_t>(file.offset);
    // The last two cases leave nothing to read: an offset equal to the file size gives an empty
    // rest, and one 10 beyond it lies outside the data altogether.
    for (uint64_t wrong : {uint64_t{0}, right - 1, right + 1, right + 4, uint64_t(file.bytes.size()),
                           uint64_t(file.bytes.size()) + 10}) {
        std::string error;
        EXPECT_FALSE(AssetBundle::LoadFromMemory(file.bytes, wrong, "b", &error)) << wrong;
        EXPECT_FALSE(error.empty());
    }
    // The same bytes open at the right offset, so the failures above come from the offset and not
    // from the archive.
    EXPECT_TRUE(AssetBundle::LoadFromMemory(file.bytes, right, "b"));
}

TEST(AssetBundle, DamagedInputGivesNoBundle) {
    const std::string archive = SampleArchive();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cuts go from nearly nothing to nearly everything. A zip end record without a comment is
    // 22 bytes long, so dropping the last 5 bytes leaves it incomplete although the entries before
    // it are whole.
    const Case cases[] = {
        {"empty", ""},
        {"text", "this is not an archive at all"},
        {"signature only", "PK\x03\x04"},
        {"cut after the first header", archive.substr(0, 40)},
        {"cut in the middle", archive.substr(0, archive.size() / 2)},
        {"cut before the end record", archive.substr(0, archive.size() - 5)},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(AssetBundle::LoadFromMemory(c.bytes, 0, "d", &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromFile("/nonexistent/bundle.sc", 0, &error));
    // The error must name the path, or a failure among many bundles could not be traced to its
    // file.
    EXPECT_NE(error.find("/nonexistent/bundle.sc"), std::string::npos);
}

// What stands in a bundle's place is refused before it is read: a FIFO would block the loader for
// ever, a file over the resource limit (sparse here) exhaust memory. Each load runs bounded in a child.
TEST(AssetBundle, FilesThatCannotBeBundlesAreRefusedUnread) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.ab").c_str(), 0600), 0);
    testsupport::WriteFile(dir / "huge.ab", "");
    std::filesystem::resize_file(dir / "huge.ab", platform::fs::kMaxResourceBytes + 1);
    std::filesystem::create_directories(dir / "folder.ab");
    const std::pair<const char*, const char*> cases[] = {
        {"fifo.ab", "not a regular file"},
        {"huge.ab", "longer than the limit of 256 MiB"},
        {"folder.ab", "a folder, not a file"},
    };
    for (const auto& [name, fragment] : cases) {
        const std::string path = (dir / name).string(), wanted = "bundle " + path + ": cannot read (" + fragment;
        const int rc = testsupport::RunBounded(
            [&] {
                std::string error;
                if (AssetBundle::LoadFromFile(path, 0, &error)) return 3;
                std::printf("%s\n", error.c_str());
                return error.find(wanted) == std::string::npos ? 2 : 0;
            },
            64, 30);
        EXPECT_EQ(rc, 0)
            << name << " (3: loaded, 2: another error, printed; 125: threw; 142: blocked; 1 or 134: out of memory)";
    }
}

TEST(AssetBundle, CorruptEntryDataReadsAsNothing) {
    // Headers intact, compressed data altered: the archive opens, the entry fails to read.
    const std::string name = "a.bytes";
    std::string archive = platform::WriteArchive({{name, std::string(20000, 'x')}});
    // The local header is 30 fixed bytes followed by the name: with the 7 characters of "a.bytes"
    // the data starts at byte 37.
    const size_t dataStart = 30 + name.size();  // local header has no extra field
    // Byte 40 lies within the compressed data. XOR with a value other than zero is sure to change
    // it, whatever the compressor wrote there.
    archive[dataStart + 3] = static_cast<char>(archive[dataStart + 3] ^ 0x55);
    auto b = AssetBundle::LoadFromMemory(archive, 0, "c");
    ASSERT_TRUE(b);
    std::string error;
    EXPECT_FALSE(b->ReadEntry(name, &error));
    EXPECT_FALSE(error.empty());
}

TEST(AssetBundle, UnloadDestroysLoadedObjectsOnlyWhenAsked) {
    for (bool all : {true, false}) {
        auto b = AssetBundle::LoadFromMemory(SampleArchive(), 0, "u");
        ASSERT_TRUE(b);
        // Stands in for loaded objects: the bundle is given callbacks, and the count shows whether
        // Unload ran them. Either way the bundle itself is closed afterwards and answers with
        // nothing instead of failing.
        int destroyed = 0;
        b->TrackLoadedObject([&] { ++destroyed; });
        b->TrackLoadedObject([&] { ++destroyed; });
        b->Unload(all);
        EXPECT_EQ(destroyed, all ? 2 : 0);
        EXPECT_FALSE(b->isLoaded());
        EXPECT_FALSE(b->LoadTextAsset("main"));
        EXPECT_TRUE(b->GetAllAssetNames().empty());
    }
}

// Steps frames until `done` holds, within a bounded number of frames.
template <class Pred>
bool StepUntil(platform::Engine& engine, Pred done) {
    // The sleep gives the reading thread real time to finish, since stepping frames alone only
    // moves game time. The limit of 5000 frames turns a read that never ends into a failed test
    // instead of a hang.
    for (int i = 0; i < 5000 && !done(); ++i) {
        engine.Step(0.01);
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

TEST(AssetBundle, AsyncReadsCompleteOnTheMainThreadAndJoin) {
    platform::Engine engine;
    TempDir dir;
    auto file = platform::MakeBundleFile(SampleArchive(), true);
    const std::string path = (dir / "a.sc").string();
    testsupport::WriteFile(path, file.bytes);

    auto first = AssetBundle::LoadFromFileAsync(path, static_cast<uint64_t>(file.offset));
    // Same path and offset while the first read is still pending: the request joins that read, so
    // one read is counted for two operations.
    auto second = AssetBundle::LoadFromFileAsync(path, static_cast<uint64_t>(file.offset));
    EXPECT_EQ(AssetBundle::PendingReads(), 1u);
    bool onMain = false;
    // No frame has been stepped yet, so the callback is in place before the completion is
    // delivered. It records the thread it runs on, which must be the main one although the file is
    // read asynchronously.
    first.OnComplete(
        [&](const AssetBundlePtr&) { onMain = platform::MainThreadDispatcher::Instance().IsMainThread(); });
    ASSERT_TRUE(StepUntil(engine, [&] { return first.done() && second.done(); }));
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(first.value());
    EXPECT_EQ(first.value(), second.value());  // one read served both
    EXPECT_EQ(first.value()->LoadTextAsset("main"), "print('hello')\n");
    EXPECT_EQ(AssetBundle::PendingReads(), 0u);

    // A failed read completes with nothing; a task awaiting it resumes.
    auto bad = AssetBundle::LoadFromFileAsync(path, static_cast<uint64_t>(file.offset) + 1);
    // Both flags start at the opposite of what is expected, so a task that never resumes cannot
    // pass for one that received nothing.
    bool resumed = false, gotBundle = true;
    // The lambda takes parameters instead of captures on purpose. The closure is a temporary that
    // dies at the end of this statement, while parameters live in the coroutine's own frame. The
    // two references stay valid because the test waits for the task before its locals go.
    engine.StartTask([](platform::AsyncOp<AssetBundlePtr> op, bool& flag, bool& got) -> platform::Task {
        got = co_await op != nullptr;
        flag = true;
    }(bad, resumed, gotBundle));
    ASSERT_TRUE(StepUntil(engine, [&] { return resumed; }));
    EXPECT_FALSE(gotBundle);
}

// Carries a manifest through JSON text, an archive and a bundle, then back. Names keep the order
// in which they were added.
TEST(BundleManifest, RoundTripsThroughJsonAndArchive) {
    platform::BundleManifest m;
    m.Add({"a.ab", "d41d8cd98f00b204e9800998ecf8427e", {}});
    m.Add({"b.ab", "9ecb40bc64a50099a9972f0846f0d813", {"a.ab"}});
    auto bundle = AssetBundle::LoadFromMemory(m.ToArchive(), 0, "manifest");
    ASSERT_TRUE(bundle);
    auto back = platform::BundleManifest::FromBundle(*bundle);
    EXPECT_EQ(back.GetAllAssetBundles(), (std::vector<std::string>{"a.ab", "b.ab"}));
    EXPECT_EQ(back.GetAllDependencies("b.ab"), std::vector<std::string>{"a.ab"});
    // An unknown name is no error in the queries: it gives no dependencies, no hash and offset 0.
    EXPECT_TRUE(back.GetAllDependencies("zzz").empty());
    EXPECT_EQ(back.GetAssetBundleHash("a.ab"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_FALSE(back.GetAssetBundleHash("zzz"));
    // 995 is what BundleOffset gives for this entry's hash. With the flag false the bundle counts
    // as having no lead-in, so the offset is 0.
    EXPECT_EQ(back.GetOffset("a.ab", true), 995);
    EXPECT_EQ(back.GetOffset("a.ab", false), 0);
    EXPECT_EQ(back.GetOffset("zzz", true), 0);
    EXPECT_EQ(back.ToJson(), m.ToJson());
}

TEST(BundleManifest, RejectsBadManifests) {
    const char* h = "d41d8cd98f00b204e9800998ecf8427e";
    // The dependencies go in as raw JSON, so a case can supply a wrong type such as "b" in place
    // of a list.
    auto entry = [&](const std::string& name, const std::string& deps = "[]") {
        return "{\"name\":\"" + name + "\",\"hash\":\"" + h + "\",\"dependencies\":" + deps + "}";
    };
    // The cases go from broken text through wrong shapes and members to well-formed entries that
    // break a rule: a name used twice, a dependency on an unlisted bundle or on itself, names that
    // lead out of the folder, and a circle in which a needs b and b needs a.
    const std::string cases[] = {
        "",
        "{",
        "[]",
        "{\"bundles\":{}}",
        "{\"bundles\":[1]}",
        "{\"bundles\":[1e999999]}",  // a number no type holds
        "{\"bundles\":[{\"hash\":\"" + std::string(h) + "\"}]}",
        "{\"bundles\":[{\"name\":\"a\"}]}",
        "{\"bundles\":[{\"name\":\"a\",\"hash\":\"xyz\"}]}",
        "{\"bundles\":[{\"name\":\"\",\"hash\":\"" + std::string(h) + "\"}]}",
        "{\"bundles\":[" + entry("a") + "," + entry("a") + "]}",
        "{\"bundles\":[" + entry("a", "[\"b\"]") + "]}",
        "{\"bundles\":[" + entry("a", "[\"a\"]") + "]}",
        "{\"bundles\":[" + entry("a", "[3]") + "]}",
        "{\"bundles\":[" + entry("../secret") + "]}",
        "{\"bundles\":[" + entry("/etc/passwd") + "]}",
        "{\"bundles\":[" + entry("a/../../b") + "]}",
        "{\"bundles\":[" + entry("a", "[\"b\"]") + "," + entry("b", "[\"a\"]") + "]}",
        "{\"bundles\":[" + entry("a", "\"b\"") + "]}",
    };
    for (const auto& text : cases)
        EXPECT_THROW(platform::BundleManifest::FromJson(text, "m.json"), platform::BundleError) << text;
    // The counterpart: a plain entry from the same builder is accepted, so the cases above fail
    // for the part they changed.
    EXPECT_NO_THROW(platform::BundleManifest::FromJson("{\"bundles\":[" + entry("a") + "]}", "m.json"));
}

// Four ways to have no usable manifest: no file, an archive without the manifest entry, a file
// that is no archive, and an entry with cut-off JSON. They surface as one exception type, so a
// caller needs a single handler.
TEST(BundleManifest, MissingOrDamagedManifestBundleThrows) {
    TempDir dir;
    EXPECT_THROW(platform::BundleManifest::LoadFile((dir / "none").string()), platform::BundleError);
    testsupport::WriteFile(dir / "noentry", platform::WriteArchive({{"other.json", "{}"}}));
    EXPECT_THROW(platform::BundleManifest::LoadFile((dir / "noentry").string()), platform::BundleError);
    testsupport::WriteFile(dir / "text", "not a zip");
    EXPECT_THROW(platform::BundleManifest::LoadFile((dir / "text").string()), platform::BundleError);
    testsupport::WriteFile(dir / "badjson", platform::WriteArchive({{"manifest.json", "{\"bundles\":["}}));
    // Caught by hand because the message matters too: it has to name the entry inside the archive.
    try {
        platform::BundleManifest::LoadFile((dir / "badjson").string());
        FAIL() << "no error";
    } catch (const platform::BundleError& e) {
        EXPECT_NE(std::string(e.what()).find("manifest.json"), std::string::npos) << e.what();
    }
}

}  // namespace

TEST(BundleManifest, JsonFormIsByteForByteTheSame) {
    // The manifest's text is part of every packed folder: its layout must not change.
    platform::BundleManifest m;
    m.Add({"a.ab", "d41d8cd98f00b204e9800998ecf8427e", {}});
    m.Add({"b.ab", "9ecb40bc64a50099a9972f0846f0d813", {"a.ab"}});
    // An empty dependency list stays on one line while a filled one is broken up, and a line break
    // follows the last brace. Comparing the whole text pins these details down.
    const std::string text = R"({
  "bundles": [
    {
      "name": "a.ab",
      "hash": "d41d8cd98f00b204e9800998ecf8427e",
      "dependencies": []
    },
    {
      "name": "b.ab",
      "hash": "9ecb40bc64a50099a9972f0846f0d813",
      "dependencies": [
        "a.ab"
      ]
    }
  ]
}
)";
    EXPECT_EQ(m.ToJson(), text);
    // Reading the text and writing it again must give the same bytes, so loading and saving a
    // manifest does not alter it.
    EXPECT_EQ(platform::BundleManifest::FromJson(text, "m").ToJson(), text);
}

TEST(BundleManifest, FaultsNameTheFileAndTheMember) {
    // A message is made of the file name, the kind of fault, the path to the member and what is
    // wrong there. The misspelt "bundle" in the last case is reported as "bundles" missing.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"bundles":[{"name":"a"}]})", "m.json: bad manifest: bundles[0].hash: missing"},
        {R"({"bundles":[{"name":"a","hash":"d41d8cd98f00b204e9800998ecf8427e","dependencies":[3]}]})",
         "m.json: bad manifest: bundles[0].dependencies[0]: expected a string"},
        {R"({"bundle":[]})", "m.json: bad manifest: bundles: missing"},
    };
    for (const auto& [text, message] : cases) {
        try {
            platform::BundleManifest::FromJson(text, "m.json");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const platform::BundleError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}
