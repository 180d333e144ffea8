// UI packages from their files: addresses, children, per-page properties, bound classes and faults.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIText.h"

using namespace platform::ui;
using uitest::UiTest;
using uitest::WritePackage;

namespace {

const char* kDescriptor = R"({"id": "pk01", "name": "Demo", "items": [
  {"id": "main1", "name": "Main"},
  {"id": "btn1", "name": "Button", "file": "widgets/Button.json"},
  {"id": "img1", "name": "box", "type": "image", "file": "box.png", "scale9": [2, 2, 2, 2]},
  {"id": "spr1", "name": "corner", "type": "sprite", "atlas": "img1", "rect": [0, 0, 4, 4]}
]})";

// The colour gear lists "down" alone, so page "up" takes the gear's default. The "title" child is
// the one that a title set from outside replaces.
const char* kButton = R"({"size": [100, 40], "extension": "button",
  "controllers": [{"name": "button", "pages": ["up", "down"]}],
  "children": [
    {"type": "graph", "name": "bg", "size": [100, 40], "fill": "#336699",
     "gears": [{"controller": "button", "property": "color", "pages": {"down": "#ff0000"}, "default": "#336699"}]},
    {"type": "text", "name": "title", "text": "OK", "fontSize": 20}
  ],
  "button": {"mode": "common"}})";

// Gears are keyed by page name and fall back to "default" on pages they leave out; "onlyB" lists
// both pages for visibility and so needs none. c1 has no "selected" and starts on page "a". The
// group has no position of its own.
const char* kMain = R"({"size": [400, 300],
  "controllers": [{"name": "c1", "pages": ["a", "b"]}, {"name": "c2", "pages": ["x", "y", "z"], "selected": 2}],
  "children": [
    {"type": "graph", "name": "bg", "size": [400, 300], "fill": "#202020", "anchor": ["width", "height"]},
    {"type": "text", "name": "label", "position": [10, 10], "text": "你好，世界", "fontSize": 24,
     "gears": [{"controller": "c1", "property": "text", "pages": {"b": "第二页"}, "default": "你好，世界"}]},
    {"type": "component", "name": "ok", "src": "Button", "position": [280, 250], "title": "Go", "anchor": ["right", "bottom"]},
    {"type": "image", "name": "pic", "src": "box", "position": [5, 200], "size": [50, 20]},
    {"type": "graph", "name": "onlyB", "size": [10, 10],
     "gears": [{"controller": "c1", "property": "visible", "pages": {"a": false, "b": true}},
               {"controller": "c1", "property": "position", "pages": {"b": [30, 40]}, "default": [0, 0]}]},
    {"type": "group", "name": "grp"},
    {"type": "graph", "name": "inGroup", "size": [10, 10], "position": [100, 100], "group": "grp"}
  ]})";

class PackageTest : public UiTest {
protected:
    // Writes the demo package and returns the folder to load. An override replaces or adds the
    // file at its path, except the key "package.json", which replaces the descriptor because
    // WritePackage takes that separately.
    std::string Write(const std::map<std::string, std::string>& overrides = {}) {
        std::map<std::string, std::string> files = {
            {"Main.json", kMain}, {"widgets/Button.json", kButton}, {"box.png", uitest::SolidPng(6, 6, 0, 255, 0)}};
        std::string descriptor = kDescriptor;
        for (auto& [k, v] : overrides) {
            if (k == "package.json")
                descriptor = v;
            else
                files[k] = v;
        }
        return WritePackage(dir, "Demo", descriptor, files);
    }
};

TEST_F(PackageTest, ComponentsAreFoundByAddressAndByName) {
    UIPackage* p = UIPackage::AddPackage(Write());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id(), "pk01");
    EXPECT_EQ(p->name(), "Demo");
    EXPECT_EQ(UIPackage::GetItemURL("Demo", "Main"), "ui://pk01main1");
    auto a = UIPackage::CreateObjectFromURL("ui://pk01main1");
    auto b = UIPackage::CreateObject("Demo", "Main");
    auto c = UIPackage::CreateObjectFromURL("ui://Demo/Main");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->name, "Main");
    // An unknown item gives an empty pointer, not an exception, both by address and by name.
    EXPECT_FALSE(UIPackage::CreateObjectFromURL("ui://pk01nothing"));
    EXPECT_FALSE(UIPackage::CreateObject("Demo", "Nothing"));
    // Adding the same package again gives the one already there.
    EXPECT_EQ(UIPackage::AddPackage(Write()), p);
}

TEST_F(PackageTest, ChildrenKeepFileOrderAndControllersCountApart) {
    UIPackage::AddPackage(Write());
    auto main = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Demo", "Main"));
    ASSERT_TRUE(main);
    // The group counts as a child alongside its members, which stay direct children of Main; that
    // makes seven.
    ASSERT_EQ(main->numChildren(), 7);
    const char* names[] = {"bg", "label", "ok", "pic", "onlyB", "grp", "inGroup"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(main->GetChildAt(i)->name, names[i]) << i;
    ASSERT_EQ(main->numControllers(), 2);
    EXPECT_EQ(main->GetControllerAt(1)->name, "c2");
    EXPECT_EQ(main->GetControllerAt(1)->selectedIndex(), 2);
    // The child's type in kMain is "component"; it becomes a button through the "extension" in its
    // own file. The title "Go" given by the parent wins over the "OK" stored there.
    EXPECT_EQ(main->GetChildAt(2)->objectType(), ObjectType::Button);
    EXPECT_EQ(main->GetChildAt(2)->text(), "Go");
    EXPECT_EQ(dynamic_cast<UIButton*>(main->GetChildAt(2))->titleObject()->text(), "Go");
    auto* pic = dynamic_cast<UIImage*>(main->GetChildAt(3));
    // The scale9 numbers sit on the package item, not on the child, and reach the image as its
    // grid. The child's own size wins over the 6x6 of the picture.
    ASSERT_TRUE(pic && pic->source.grid);
    EXPECT_EQ(pic->size(), glm::vec2(50, 20));
}

TEST_F(PackageTest, PerPagePropertiesFollowTheControllerAndChangesAreAnnounced) {
    UIPackage::AddPackage(Write());
    auto main = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Demo", "Main"));
    UIObject* onlyB = main->GetChild("onlyB");
    UIObject* label = main->GetChild("label");
    EXPECT_FALSE(onlyB->visible());
    EXPECT_EQ(label->text(), "你好，世界");
    int changes = 0;
    Controller* c1 = main->GetController("c1");
    c1->onChanged([&](EventContext&) { ++changes; });
    c1->SetSelectedPage("b");
    EXPECT_TRUE(onlyB->visible());
    EXPECT_EQ(onlyB->position(), glm::vec2(30, 40));
    EXPECT_EQ(label->text(), "第二页");
    c1->SetSelectedIndex(0);
    EXPECT_FALSE(onlyB->visible());
    EXPECT_EQ(onlyB->position(), glm::vec2(0, 0));
    EXPECT_EQ(changes, 2);
    c1->SetSelectedIndexSilently(1);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(onlyB->visible());
    // An index past the last page (the page count itself among them) is refused and changes nothing.
    for (int bad : {2, 5, -2}) {
        EXPECT_THROW(c1->SetSelectedIndex(bad), std::out_of_range) << bad;
        EXPECT_EQ(c1->selectedIndex(), 1) << bad;
    }
    EXPECT_EQ(changes, 2);
}

TEST_F(PackageTest, AnchorsFollowTheParentsSizeAndGroupsHideAndMoveTheirMembers) {
    UIPackage::AddPackage(Write());
    auto main = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Demo", "Main"));
    // Main grows from 400x300 by (100, 50). Anchors to width and height add that to the size of
    // bg, anchors to right and bottom add it to the position of ok, (280, 250) to (380, 300), and
    // label, without anchors, stays.
    main->SetSize(500, 350);
    EXPECT_EQ(main->GetChild("bg")->size(), glm::vec2(500, 350));
    EXPECT_EQ(main->GetChild("ok")->position(), glm::vec2(380, 300));
    EXPECT_EQ(main->GetChild("label")->position(), glm::vec2(10, 10));
    auto* grp = dynamic_cast<UIGroup*>(main->GetChild("grp"));
    UIObject* member = main->GetChild("inGroup");
    // The group takes its position from its member at (100, 100). Moving it to (120, 90) shifts
    // the member by the same (20, -10).
    EXPECT_EQ(grp->position(), glm::vec2(100, 100));
    grp->SetPosition(120, 90);
    EXPECT_EQ(member->position(), glm::vec2(120, 90));
    grp->SetVisible(false);
    // A hidden group leaves the member's own flag alone; internalVisible() is the one that takes
    // the group into account.
    EXPECT_FALSE(member->internalVisible());
    EXPECT_TRUE(member->visible());
}

// Each anchor's rule when the parent grows by 100 x 50, one child per row.
TEST_F(PackageTest, EachAnchorKeepsItsPlaceAsTheParentResizes) {
    struct Case {
        const char* anchors;
        glm::vec2 position, size;
    } cases[] = {
        {"[]", {10, 20}, {40, 20}},
        {"[\"right\"]", {110, 20}, {40, 20}},
        {"[\"bottom\"]", {10, 70}, {40, 20}},
        {"[\"centerX\"]", {60, 20}, {40, 20}},  // half the change: it stays as far from the centre
        {"[\"centerY\"]", {10, 45}, {40, 20}},
        {"[\"centerX\", \"centerY\"]", {60, 45}, {40, 20}},
        {"[\"width\"]", {10, 20}, {140, 20}},
        {"[\"height\"]", {10, 20}, {40, 70}},
        {"[\"right\", \"width\"]", {10, 20}, {140, 20}},  // growing with the width keeps both edges
        {"[\"centerX\", \"width\"]", {10, 20}, {140, 20}},
        {"[\"bottom\", \"height\"]", {10, 20}, {40, 70}},
    };
    std::string children;
    for (const Case& c : cases)
        children += std::string(children.empty() ? "" : ",") +
                    R"({"type": "graph", "size": [40, 20], "position": [10, 20], "anchor": )" + c.anchors + "}";
    UIPackage::AddPackage(Write({{"Main.json", R"({"size": [400, 300], "children": [)" + children + "]}"}}));
    auto main = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Demo", "Main"));
    ASSERT_TRUE(main);
    main->SetSize(500, 350);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].anchors);
        EXPECT_EQ(main->GetChildAt(i)->position(), cases[i].position);
        EXPECT_EQ(main->GetChildAt(i)->size(), cases[i].size);
    }
}

// A class bound to an address, with its own children looked up at construction.
class BoundButton : public UIButton {
public:
    void OnConstruct() override {
        UIButton::OnConstruct();
        bg = GetChild("bg");
        ++constructed;
    }
    // Plain pointer to a child, not an owner; it is good for as long as that child exists.
    UIObject* bg = nullptr;
    // Shared by all instances and kept between tests, so a test that counts must set it to zero
    // first.
    static inline int constructed = 0;
};
class BoundMain : public UIComponent {
public:
    // Index 2 is "ok" in kMain; a child inserted before it there would break this lookup.
    void OnConstruct() override { ok = GetChildAtAs<BoundButton>(2); }
    BoundButton* ok = nullptr;
};

TEST_F(PackageTest, BoundClassesAreBuiltWhereverTheComponentIsBuilt) {
    UIPackage::AddPackage(Write());
    BoundButton::constructed = 0;
    // Bindings go in before Main is created, since the nested button must be built through them as
    // well.
    UIObjectFactory::SetPackageItemExtension("ui://pk01btn1", [] { return std::make_shared<BoundButton>(); });
    UIObjectFactory::SetPackageItemExtension("ui://pk01main1", [] { return std::make_shared<BoundMain>(); });
    auto main = std::dynamic_pointer_cast<BoundMain>(UIPackage::CreateObject("Demo", "Main"));
    ASSERT_TRUE(main);
    ASSERT_TRUE(main->ok);  // the nested button is the bound class too
    EXPECT_EQ(main->ok->bg, main->ok->GetChild("bg"));
    auto direct = std::dynamic_pointer_cast<BoundButton>(UIPackage::CreateObject("Demo", "Button"));
    ASSERT_TRUE(direct);
    // One from the button nested in Main, one created directly.
    EXPECT_EQ(BoundButton::constructed, 2);
    int hooked = 0;
    // The hook sees the component with its name already set; the comparison adds 1 when it matches
    // and 0 otherwise.
    UIObjectFactory::SetConstructHook("ui://pk01btn1", [&](UIComponent& c) { hooked += c.name == "Button"; });
    UIPackage::CreateObjectFromURL("ui://pk01btn1");
    EXPECT_EQ(hooked, 1);
}

TEST_F(PackageTest, DamagedFilesGiveOneErrorNamingFileAndMember) {
    struct Case {
        const char* file;
        const char* content;
        const char* expected;
    };
    const Case cases[] = {
        {"package.json", R"({"name": "x"})", "Demo/package.json: id: a package has an id"},
        {"package.json", R"({"id": "p", "items": [{"name": "A"}, {"name": "A"}]})",
         "items[1].id: \"A\" is used by another item"},
        {"package.json", R"({"id": "p", "items": [{"name": "A", "id": "a1"}, {"name": "A", "id": "a2"}]})",
         "items[1].name: \"A\" is used by another item"},
        {"package.json",
         R"({"id": "pk", "items": [{"name": "s", "type": "sprite", "atlas": "img", "rect": [0,0,4,0]}]})",
         "items[0].rect: must lie inside its image"},
        {"package.json", R"({"id": "p", "items": [{"name": "A", "file": "../x.json"}]})",
         "items[0].file: must stay inside"},
        {"package.json", R"({"id": "p", "items": [{"name": "A", "kind": 1}]})", "items[0].kind: unknown member"},
        {"package.json", R"({"id": "p", "items": [{"name": "Gone"}]})",
         "items[0].file: \"Gone.json\" is not in the package"},
        {"package.json", R"({"id": "p", "items": [{"name": "img", "type": "image", "file": "Main.json"}]})",
         "Demo/Main.json"},
        {"package.json",
         R"({"id": "pk", "items": [{"name": "s", "type": "sprite", "atlas": "nope", "rect": [0,0,1,1]}]})",
         "items[0].atlas: no image item \"nope\""},
        {"package.json", "{\"id\": ", "Demo/package.json"},
        {"Main.json", R"({"size": [10]})", "Demo/Main.json: size: expected [width, height]"},
        {"Main.json", R"({"children": [{"type": "graph"}, {"type": "blob"}]})",
         "Main.json: children[1].type: \"blob\" is none of"},
        {"Main.json", R"({"children": [{"type": "graph", "fill": "red"}]})", "children[0].fill: expected a colour"},
        {"Main.json", R"({"children": [{"type": "text", "fontSize": 2.5}]})",
         "children[0].fontSize: expected a whole number"},
        {"Main.json",
         R"({"children": [{"type": "graph", "gears": [{"controller": "zz", "property": "visible", "pages": {}}]}]})",
         "children[0].gears[0].controller: no controller named \"zz\""},
        {"Main.json",
         R"({"controllers": [{"name": "c", "pages": ["a"]}], "children": [{"type": "graph", "gears": [{"controller": "c", "property": "visible", "pages": {"q": true}}]}]})",
         "controller \"c\" has no page \"q\""},
        {"Main.json", R"({"children": [{"type": "component", "src": "Missing"}]})",
         "Main.json: children[0].src: no item \"Missing\""},
        {"Main.json", R"({"children": [{"type": "graph", "group": "g"}]})", "children[0].group: no group named \"g\""},
        {"Main.json",
         R"({"transitions": [{"name": "t", "items": [{"property": "alpha", "to": 1, "ease": "wobble"}]}]})",
         "transitions[0].items[0].ease: unknown easing \"wobble\""},
        {"Main.json", R"({"button": {"mode": "check"}})", "button: only a component with \"extension\": \"button\""},
        {"Main.json", R"({"children": [{"type": "list", "virtual": true}]})", "children[0].defaultItem"},
        {"Main.json", R"({"children": [{"type": "image", "src": "box", "size": [1e12, 1]}]})",
         "children[0].size[0]: number out of range"},
        {"Main.json", "[1, 2]", "Demo/Main.json: expected an object, found an array"},
        {"box.png", "not a png", "Demo/box.png"},
    };
    for (const Case& c : cases) {
        UIPackage::RemoveAllPackages();
        testsupport::TempDir fresh;
        std::map<std::string, std::string> files = {
            {"Main.json", kMain}, {"widgets/Button.json", kButton}, {"box.png", uitest::SolidPng(6, 6, 0, 255, 0)}};
        std::string descriptor = kDescriptor;
        if (std::string(c.file) == "package.json")
            descriptor = c.content;
        else
            files[c.file] = c.content;
        const std::string folder = WritePackage(fresh, "Demo", descriptor, files);
        try {
            UIPackage::AddPackage(folder);
            ADD_FAILURE() << c.file << " " << c.content << ": no error";
        } catch (const UIPackageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << e.what() << "\n  wanted: " << c.expected;
        }
        EXPECT_TRUE(UIPackage::Packages().empty());
    }
}

TEST_F(PackageTest, PackagesLoadFromTheirFilesInMemory) {
    std::map<std::string, std::string> files = {{"package.json", kDescriptor},
                                                {"Main.json", kMain},
                                                {"widgets/Button.json", kButton},
                                                {"box.png", uitest::SolidPng(6, 6, 0, 255, 0)}};
    // Here the descriptor travels in the same map as the other files, under "package.json". No
    // file called demo.uiab is written; everything comes from the map.
    UIPackage* p = UIPackage::AddPackageFromFiles(files, "demo.uiab");
    ASSERT_TRUE(p);
    EXPECT_TRUE(UIPackage::CreateObject("Demo", "Main"));
    files.erase("package.json");
    UIPackage::RemoveAllPackages();
    // Without the descriptor the load must fail with the package error type, as it does for
    // folders.
    EXPECT_THROW(UIPackage::AddPackageFromFiles(files, "demo.uiab"), UIPackageError);
}

}  // namespace
