// Path rules, resource bundle names and the asset readers on good and damaged input.
#include "AssetFixture.h"
#include "assets/PathUtils.h"
#include "assets/ResourceNames.h"
#include "platform/bundle/Assets.h"
#include "platform/bundle/BundleError.h"
#include "platform/engine/Renderers.h"

namespace {

// The fixture is inherited unchanged; the class only gives the path tests a suite name of their
// own.
class PathsTest : public AssetFixture {};

// PathUtils consults the static CommonConfigs on every call, so the same call gives a bundle name
// or a loose-file path depending on the assignments just above it. Moving an assignment changes
// what the later expectations mean.
TEST_F(PathsTest, BundleAndEditorForms) {
    CommonConfigs::loadAssetMode = AssetLoadMode::AssetBundler;
    const std::string S = CommonConfigs::StreamingAssetABRootPath, W = CommonConfigs::gameDataAssetABRootPath;
    EXPECT_EQ(PathUtils::assetRoot(), S);
    // Audio and atlas names come back without a root folder, unlike prefabs and shaders. Audio
    // names are lower-cased, while atlas names keep their case.
    EXPECT_EQ(PathUtils::GetAudioPath("Bgm_Main"), "bgm_main.assetab");
    EXPECT_EQ(PathUtils::GetAtlasPath("Common"), "Common.spriteatlasab");
    // In bundle mode the path type has no influence: each type, and the raw value 0, leads to the
    // same lower-case file directly under the root.
    for (PathType t : {PathType::Common, PathType::MapBg, PathType::Fossil, static_cast<PathType>(0)})
        EXPECT_EQ(PathUtils::GetPrefabPath("MapTile", t), S + "/maptile.prefabab");
    // The slash inside a shader name survives as a subfolder; only the case changes.
    EXPECT_EQ(PathUtils::GetShaderPath("Sprite/Glow"), S + "/sprite/glow.shaderab");
    CommonConfigs::isUseLocal = false;
    EXPECT_EQ(PathUtils::assetRoot(), W);

    CommonConfigs::loadAssetMode = AssetLoadMode::Editor;
    const std::string R = CommonConfigs::gameResPath;
    // Editor mode takes its root from gameResPath whatever isUseLocal says, so both values are
    // tried.
    for (bool local : {true, false}) {
        CommonConfigs::isUseLocal = local;
        EXPECT_EQ(PathUtils::assetRoot(), R);
    }
    struct Case {
        PathType type;
        const char* folder;
    };
    // In editor mode the type selects the folder and the name keeps its case, so MapBg with
    // mapTile gives gameResPath + "/Prefab/db/mapTile.prefab". The cast value 9 shows the
    // fallback, which is the same folder as for Common.
    for (const Case& c : {Case{PathType::Common, "/Prefab/"}, Case{PathType::MapBg, "/Prefab/db/"},
                          Case{PathType::MapItem, "/Prefab/cj/"}, Case{PathType::MapStatic, "/Prefab/zs/"},
                          Case{PathType::Fossil, "/Prefab/lg/"}, Case{static_cast<PathType>(9), "/Prefab/"}})
        EXPECT_EQ(PathUtils::GetPrefabPath("mapTile", c.type), R + c.folder + "mapTile.prefab");
    EXPECT_EQ(PathUtils::GetAtlasPath("Common"), R + "/Common.spriteatlas");
    EXPECT_EQ(PathUtils::GetAudioPath("Bgm_Main"), R + "/Audio/Bgm_Main.asset");
    EXPECT_EQ(PathUtils::GetShaderPath("Glow"), R + "/Shader/Glow.shader");
}

TEST(PathUtilsStrings, Helpers) {
    EXPECT_EQ(PathUtils::NormalizePath("a\\b\\c"), "a/b/c");
    // Only the first match is replaced, so the trailing Res stays. The next line shows that a
    // missing needle throws and does not return the text unchanged.
    EXPECT_EQ(PathUtils::ReplaceFirstPlace("x/Res/y/Res", "Res", "Assets"), "x/Assets/y/Res");
    EXPECT_THROW(PathUtils::ReplaceFirstPlace("abc", "zz", "y"), std::out_of_range);
    // The two arguments use different slashes, so the root can match only after normalising. The
    // matched root is then replaced by "Assets".
    EXPECT_EQ(PathUtils::GetRelativePath("C:\\game\\Res\\a.png", "C:/game/Res"), "Assets/a.png");
    // Both occurrences of "root/" disappear; removing just the leading one would leave "a/root/b".
    EXPECT_EQ(PathUtils::GetAssetBundleNameWithPath("root/a/root/b", "root"), "a/b");
}

TEST(ResourceNames, FilesToBundles) {
    struct Case {
        const char* rel;
        const char* bundle;
    };
    // A bundle name drops the folders, lower-cases the rest and adds "ab" to the extension, with
    // atlases keeping their case. These names have to agree with what PathUtils asks for in bundle
    // mode: Audio/Bgm_Main.asset becomes bgm_main.assetab, exactly what GetAudioPath("Bgm_Main")
    // returns. An empty result means the file gets no bundle name, as with a clip in a folder
    // below Audio.
    const Case cases[] = {
        {"Prefab/db/mapTile.prefab", "maptile.prefabab"},
        {"Texture/Tile.png", "tile.pngab"},
        {"Material/sprites_p9.mat", "sprites_p9.matab"},
        {"Audio/Bgm_Main.asset", "bgm_main.assetab"},
        {"Common.spriteatlas", "Common.spriteatlasab"},
        {"Shader/Glow.shader", "glow.shaderab"},
        {"UI/Loading/Loading_fui.bytes", "loading.uiab"},
        {"Audio/clips/a.wav", ""},
        {"README.md", ""},
        {"UI/x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResourceBundleName(c.rel), c.bundle) << c.rel;
    EXPECT_EQ(BundleAssetName("/x/Android/maptile.prefabab"), "maptile");
    EXPECT_EQ(EntryExtensionFor(".asset"), ".soundbank");
}

// Builds a reference resolver over an in-memory file table, and the same callable fills both
// members of AssetRefs. The lambda owns a copy of the table, so it stays valid after this function
// returns. An unknown name throws BundleError, which lets a dangling reference be tested like any
// other damage.
platform::AssetRefs Refs(std::map<std::string, std::string> files) {
    platform::ReferenceReader r = [files](const std::string& ref) -> std::string {
        auto it = files.find(ref);
        if (it == files.end()) throw platform::BundleError("missing " + ref);
        return it->second;
    };
    return {r, r};
}

TEST(AssetReaders, TexturePixelsSurviveTheRoundTrip) {
    auto tex = platform::ReadTexture(MakePng(5, 3, 7), "t", "t.png");
    ASSERT_EQ(tex->width, 5);
    ASSERT_EQ(tex->height, 3);
    // Row 2 times width 5 plus column 4 is pixel 14, which starts at byte 56 of 60. It is the last
    // pixel, so swapped axes or flipped rows would change the red and green values, which hold x
    // and y.
    const uint8_t* p = &tex->pixels[size_t{2 * 5 + 4} * 4];  // pixel (4, 2)
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 7);
    EXPECT_EQ(p[3], 255);
    std::string png = MakePng(2, 2);
    std::string huge = png;
    // Byte 16 is the most significant byte of the big-endian width in a PNG header, so a width of
    // 2 becomes 0x7f000002.
    huge[16] = 0x7f;  // width far beyond what is accepted
    for (const std::string& bad : {std::string(), std::string("GIF89a"), png.substr(0, 40), huge})
        EXPECT_THROW(platform::ReadTexture(bad, "t", "t.png"), platform::BundleError);
}

TEST(AssetReaders, TemplateMaterialBankAtlas) {
    // The clip's content is just "W": the bank reader keeps the bytes without decoding them, so no
    // real audio is needed.
    auto refs = Refs({{"T/a.png", MakePng(4, 4)}, {"M/m.mat", R"({"mainTexture":"T/a.png"})"}, {"c.wav", "W"}});
    // The text leaves out members on purpose: without a name the template takes the "root"
    // argument, and a scale of two numbers gets 1 for z.
    auto tpl = platform::ReadTemplate(R"({"tag":"Fossil","rotation":[0,0,90],"scale":[2,2],
        "spriteRenderer":{"material":"M/m.mat","color":[1,0,0,1],"sortingOrder":-3},
        "children":[{"active":false},{"name":"b","children":[{"name":"c"}]}]})",
                                      "root", "x.prefab", refs);
    EXPECT_EQ(tpl->name, "root");
    EXPECT_EQ(tpl->tag, "Fossil");
    EXPECT_EQ(tpl->transform().localScale, glm::vec3(2, 2, 1));
    // The angle passes through a quaternion, hence the tolerance.
    EXPECT_NEAR(glm::degrees(glm::eulerAngles(tpl->transform().localRotation).z), 90, 1e-3);
    auto sr = tpl->GetComponent<platform::SpriteRenderer>();
    ASSERT_TRUE(sr && sr->sharedMaterial && sr->sharedMaterial->mainTexture);
    EXPECT_EQ(sr->sortingOrder, -3);
    ASSERT_EQ(tpl->transform().childCount(), 2u);
    EXPECT_FALSE(tpl->transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_EQ(tpl->transform().GetChild(1)->GetChild(0)->gameObject().name, "c");

    auto bank =
        platform::ReadSoundBank(R"({"audioClips":["c.wav"],"isSpatial":true,"isLooping":true})", "b", "b", refs);
    EXPECT_TRUE(bank->isSpatial && bank->isLooping);
    EXPECT_EQ(bank->maxDistance, 100);
    EXPECT_EQ(bank->volumeScale, 1);
    EXPECT_EQ(bank->RandomClip()->data, "W");

    // The rectangle is x, y, width, height: 1 + 3 = 4 just fits the 4 by 4 texture, while
    // [2,2,3,3] in the next test ends at 5 and is refused.
    auto atlas =
        platform::ReadSpriteAtlas(R"({"texture":"T/a.png","sprites":[{"name":"s","rect":[1,1,3,3]}]})", "A", "A", refs);
    EXPECT_EQ(atlas->GetSprite("s")->rect, glm::vec4(1, 1, 3, 3));
    EXPECT_FALSE(atlas->GetSprite("t"));
}

TEST(AssetReaders, DamagedJsonIsABundleError) {
    auto refs = Refs({{"T/a.png", MakePng(4, 4)}});
    // The brackets balance, so this is well-formed JSON with 101 nested levels of children, and
    // the refusal has to come from a depth limit.
    std::string deep = R"({"children":[)";
    for (int i = 0; i < 100; ++i) deep += R"({"children":[)";
    for (int i = 0; i < 100; ++i) deep += "]}";
    deep += "]}";
    struct Case {
        const char* kind;
        std::string json;
    };
    const Case cases[] = {
        {"prefab", ""},
        {"prefab", "[]"},
        {"prefab", R"({"layer":40})"},
        {"prefab", R"({"layer":1.5})"},
        {"prefab", R"({"position":[1]})"},
        {"prefab", R"({"position":"here"})"},
        {"prefab", R"({"spriteRenderer":{"texture":"T/missing.png"}})"},
        {"prefab", R"({"spriteRenderer":{"texture":7}})"},
        {"prefab", R"({"colour":[1,1,1,1]})"},
        {"prefab", R"({"children":{}})"},
        {"prefab", deep},
        {"mat", R"({"color":[1,1,1]})"},
        {"mat", R"({"floats":{"a":"b"}})"},
        {"bank", R"({"audioClips":[]})"},
        {"bank", R"({"audioClips":["nope.wav"]})"},
        {"bank", R"({"audioClips":["c.wav"],"minDistance":1e999})"},
        {"atlas", R"({"texture":"T/a.png","sprites":[{"name":"s","rect":[2,2,3,3]}]})"},
        {"atlas", R"({"texture":"T/a.png","sprites":[{"name":"s","rect":[0,0,1,1]},{"name":"s","rect":[0,0,1,1]}]})"},
        {"atlas", R"({"sprites":[]})"},
    };
    for (const auto& c : cases) {
        const std::string k = c.kind;
        // Only the reader matching the kind runs. A kind that matches none would throw nothing and
        // so fail the expectation below.
        auto read = [&] {
            if (k == "prefab") platform::ReadTemplate(c.json, "n", "n.prefab", refs);
            if (k == "mat") platform::ReadMaterial(c.json, "n", "n.mat", refs);
            if (k == "bank") platform::ReadSoundBank(c.json, "n", "n.soundbank", refs);
            if (k == "atlas") platform::ReadSpriteAtlas(c.json, "n", "n.spriteatlas", refs);
        };
        // Any other exception type, such as one escaping from a JSON parser, also fails here. The
        // text is cut to 80 characters to keep the deep case readable.
        EXPECT_THROW(read(), platform::BundleError) << c.kind << " " << c.json.substr(0, 80);
    }
}

}  // namespace

TEST(AssetReaders, FaultsNameTheFileAndTheMemberPath) {
    auto refs = Refs({{"T/a.png", MakePng(4, 4)}, {"c.wav", "W"}});
    // Messages have the form file, member path, reason, with indexes counted from zero: the empty
    // first child is valid, so the fault is reported in children[1].
    const std::pair<std::string, std::string> cases[] = {
        {R"({"children":[{},{"spriteRenderer":{"color":[1,1]}}]})",
         "n.prefab: children[1].spriteRenderer.color: expected an array of 4 numbers"},
        {R"({"children":[{"layer":40}]})", "n.prefab: children[0].layer: out of range (0 to 31)"},
        {R"({"boxCollider":{"centre":[0,0]}})", "n.prefab: boxCollider.centre: unknown member"},
        {R"({"position":[0,"x"]})", "n.prefab: position[1]: expected a number"},
    };
    for (const auto& [text, message] : cases) {
        try {
            platform::ReadTemplate(text, "n", "n.prefab", refs);
            // Reached only if the reader accepted the text; without this line a missing exception
            // would pass unnoticed.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const platform::BundleError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    try {
        platform::ReadSoundBank(R"({"audioClips":["c.wav"],"minDistance":true})", "b", "b.soundbank", refs);
        ADD_FAILURE();
    } catch (const platform::BundleError& e) {
        EXPECT_EQ(std::string(e.what()), "b.soundbank: minDistance: expected a number");
    }
    try {
        // A required member that is absent is reported under the path it would have had.
        platform::ReadSpriteAtlas(R"({"texture":"T/a.png","sprites":[{"name":"s"}]})", "a", "a.spriteatlas", refs);
        ADD_FAILURE();
    } catch (const platform::BundleError& e) {
        EXPECT_EQ(std::string(e.what()), "a.spriteatlas: sprites[0].rect: missing");
    }
}
