// Built-in fonts and the font registry.
#include "platform/ui/FontRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"

using namespace platform::ui;

namespace {

TEST(BuiltinResources, GameFontsMapToInstalledSystemFonts) {
    BuiltinResources::ResetFonts();
    for (const char* name : {"Font/HarmonyOS_Sans_SC_Black", "Font/Montserrat-Black-2"}) {
        auto font = BuiltinResources::LoadFont(name);
        ASSERT_TRUE(font) << name << ": install fonts-noto-cjk and fonts-dejavu-core";
        EXPECT_TRUE(std::filesystem::is_regular_file(font->path)) << font->path;
    }
    // The Chinese font is the Simplified Chinese face of the Noto CJK collection.
    auto cjk = BuiltinResources::LoadFont("Font/HarmonyOS_Sans_SC_Black");
    EXPECT_NE(cjk->path.find("NotoSansCJK"), std::string::npos);
    EXPECT_EQ(cjk->faceIndex, 2);
    EXPECT_FALSE(BuiltinResources::LoadFont("Font/Unknown"));
    EXPECT_FALSE(BuiltinResources::LoadFont("HarmonyOS_Sans_SC_Black"));  // the folder is part of the name
}

TEST(BuiltinResources, OverrideReplacesTheFile) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "f.ttf", "font");
    BuiltinResources::SetFont("Font/Montserrat-Black-2", {(dir / "f.ttf").string(), 0});
    EXPECT_EQ(BuiltinResources::LoadFont("Font/Montserrat-Black-2")->path, (dir / "f.ttf").string());
    // An override that points at a missing file gives no font at all, with no fallback to the
    // built-in one. ResetFonts then drops the override and the name resolves again.
    BuiltinResources::SetFont("Font/Montserrat-Black-2", {(dir / "missing.ttf").string(), 0});
    EXPECT_FALSE(BuiltinResources::LoadFont("Font/Montserrat-Black-2"));
    BuiltinResources::ResetFonts();
    EXPECT_TRUE(BuiltinResources::LoadFont("Font/Montserrat-Black-2"));
}

TEST(FontRegistry, RegisterReplaceAndDefault) {
    FontRegistry::Clear();
    EXPECT_FALSE(FontRegistry::GetFont("HarmonyOS_Sans_SC_Black"));
    FontRegistry::RegisterFont({"HarmonyOS_Sans_SC_Black", {"/a.ttc", 2}});
    FontRegistry::RegisterFont({"Montserrat-Black-2", {"/b.ttf", 0}});
    FontRegistry::RegisterFont({"Montserrat-Black-2", {"/c.ttf", 0}});  // replaces
    EXPECT_EQ(FontRegistry::GetFont("Montserrat-Black-2")->file, (FontFile{"/c.ttf", 0}));
    FontRegistry::defaultFont = "HarmonyOS_Sans_SC_Black";
    EXPECT_EQ(FontRegistry::GetDefaultFont()->file, (FontFile{"/a.ttc", 2}));
    // The default is a name looked up at the call, so naming an unregistered font yields nothing.
    FontRegistry::defaultFont = "none";
    EXPECT_FALSE(FontRegistry::GetDefaultFont());
    FontRegistry::Clear();
    // The default name is emptied separately from the table, so "none" does not carry over into
    // later tests.
    FontRegistry::defaultFont.clear();
}

}  // namespace
