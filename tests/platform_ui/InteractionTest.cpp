// Injected input reaching buttons, inputs, lists, combo boxes, scroll panes and windows.
#include <gtest/gtest.h>

#include "BackEnds.h"
#include "UiFixture.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/StageHitTest.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/Input.h"
#include "platform/render/Keys.h"
#include "platform/render/null/NullDisplay.h"

using namespace platform::ui;

namespace {

// Item names here must match the files written in SetUp: "Screen" goes with Screen.json, and
// "src", "popup" and "defaultItem" below refer to the same names.
const char* kDescriptor = R"({"id": "ix", "name": "Ix", "items": [
  {"name": "Screen"}, {"name": "Button"}, {"name": "Check"}, {"name": "Radio"}, {"name": "Cell"}, {"name": "Combo"},
  {"name": "Popup"}, {"name": "Dialog"}
]})";

// The one button here with a sound, so a click on it logs a sound entry while the check button
// logs none. Its "over" page is what the hover test expects to be left again.
const char* kButton = R"({"size": [100, 40], "extension": "button",
  "controllers": [{"name": "button", "pages": ["up", "down", "over", "selectedOver"]}],
  "children": [{"type": "graph", "name": "bg", "size": [100, 40]}, {"type": "text", "name": "title", "fontSize": 16}],
  "button": {"sound": "click", "volume": 0.5}})";
const char* kCheck = R"({"size": [40, 40], "extension": "button",
  "controllers": [{"name": "button", "pages": ["up", "down"]}],
  "children": [{"type": "graph", "name": "bg", "size": [40, 40]}], "button": {"mode": "check"}})";
const char* kRadio = R"({"size": [40, 40], "extension": "button",
  "controllers": [{"name": "button", "pages": ["up", "down"]}],
  "children": [{"type": "graph", "name": "bg", "size": [40, 40]}], "button": {"mode": "radio"}})";
// The 50-pixel height is the unit for the list arithmetic below: rows in view, content height,
// scroll positions and the height of the combo box's dropdown.
const char* kCell = R"({"size": [200, 50], "extension": "button",
  "controllers": [{"name": "button", "pages": ["up", "down"]}],
  "children": [{"type": "graph", "name": "bg", "size": [200, 50]}, {"type": "text", "name": "title", "fontSize": 16}]})";
// Four items but three visible ones, so the open dropdown has to be shorter than its content: 3 *
// 50 = 150 pixels instead of 200.
const char* kCombo = R"({"size": [150, 30], "extension": "comboBox",
  "children": [{"type": "graph", "name": "bg", "size": [150, 30]}, {"type": "text", "name": "title", "fontSize": 16}],
  "comboBox": {"items": ["0", "90", "180", "270"], "popup": "Popup", "visibleItemCount": 3}})";
// The list starts 10 pixels high and is resized when the combo box opens it.
const char* kPopup = R"({"size": [150, 10], "children": [
  {"type": "graph", "name": "bg", "size": [150, 10], "anchor": ["width", "height"]},
  {"type": "list", "name": "list", "size": [150, 10], "defaultItem": "Cell", "scroll": {"direction": "vertical"}}]})";
// A click on the child named closeButton is expected to hide the window that has this component as
// its content.
const char* kDialog = R"({"size": [300, 200], "children": [
  {"type": "graph", "name": "frame", "size": [300, 200]},
  {"type": "component", "name": "closeButton", "src": "Button", "position": [100, 150]}]})";
// The controls sit left of x = 400 and "area" fills the right half, so points such as (500, 300),
// (600, 300) and (700, 500) hit a plain graph and serve as "somewhere else" in the tests. The
// controller's first page, "move", has no radio button, so neither radio matches it.
const char* kScreen = R"({"size": [800, 600],
  "controllers": [{"name": "mode", "pages": ["move", "draw", "add"]}],
  "children": [
    {"type": "graph", "name": "area", "position": [400, 0], "size": [400, 600], "fill": "#000000"},
    {"type": "component", "name": "ok", "src": "Button", "position": [10, 10], "title": "OK"},
    {"type": "component", "name": "check", "src": "Check", "position": [10, 60]},
    {"type": "component", "name": "r0", "src": "Radio", "position": [10, 110], "relatedController": "mode", "relatedPage": "draw"},
    {"type": "component", "name": "r1", "src": "Radio", "position": [60, 110], "relatedController": "mode", "relatedPage": "add"},
    {"type": "input", "name": "name", "position": [10, 160], "size": [200, 30], "fontSize": 18, "maxLength": 8, "restrict": "[0-9|]"},
    {"type": "input", "name": "secret", "position": [10, 200], "size": [200, 30], "fontSize": 18, "password": true},
    {"type": "list", "name": "levels", "position": [10, 240], "size": [200, 200], "defaultItem": "Cell", "virtual": true,
     "lineGap": 0},
    {"type": "component", "name": "box", "src": "Combo", "position": [220, 10]}
  ]})";

// Gives each test its own Screen instance, built from a package written to the fixture's directory
// and added to the root. Tests then drive it through the root's input calls and look controls up
// by name.
class Interaction : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        UIPackage::AddPackage(uitest::WritePackage(dir, "Ix", kDescriptor,
                                                   {{"Screen.json", kScreen},
                                                    {"Button.json", kButton},
                                                    {"Check.json", kCheck},
                                                    {"Radio.json", kRadio},
                                                    {"Cell.json", kCell},
                                                    {"Combo.json", kCombo},
                                                    {"Popup.json", kPopup},
                                                    {"Dialog.json", kDialog}}));
        screen = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Ix", "Screen"));
        // Stops here if the package did not build, since everything after it dereferences the
        // screen.
        ASSERT_TRUE(screen);
        root().AddChild(screen);
    }
    template <class T>
    T* Child(const char* name) {
        // Gives null both for an unknown name and for a child of another type; most callers
        // dereference the result directly, so a renamed child in the JSON crashes the test.
        return dynamic_cast<T*>(screen->GetChild(name));
    }
    std::shared_ptr<UIComponent> screen;
};

TEST_F(Interaction, ButtonClickRaisesTheNotificationBeforeItsOwnSelection) {
    std::vector<std::string> log;
    UIButton::playSound = [&](const std::string& s, float v) {
        // Three characters are kept because to_string gives six decimals: 0.5 becomes "0.500000"
        // and then "0.5".
        log.push_back("sound " + s + " " + std::to_string(v).substr(0, 3));
    };
    UIButton::clickNotification = [&](UIButton& b) {
        log.push_back("notify " + b.name + (b.selected() ? " selected" : " unselected"));
    };
    auto* ok = Child<UIButton>("ok");
    auto* check = Child<UIButton>("check");
    ok->onClick([&](EventContext&) { log.push_back("listener ok"); });
    check->onChanged([&](EventContext&) {
        log.push_back(std::string("changed ") + (Child<UIButton>("check")->selected() ? "on" : "off"));
    });
    // The sender is the object whose listener is running, so a click that bubbles up from a button
    // logs "Screen" here, not the button's name.
    screen->onClick([&](EventContext& c) { log.push_back("bubbled to " + c.sender->name); });
    root().Click(CenterOf(ok));
    root().Click(CenterOf(check));
    // The order is the point: sound, global notification, the button's own listener, then the
    // parent. For the check button the notification still sees "unselected", because the selection
    // flips after it and before the changed event.
    const std::vector<std::string> expected = {"sound click 0.5",   "notify ok unselected",    "listener ok",
                                               "bubbled to Screen", "notify check unselected", "changed on",
                                               "bubbled to Screen"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(check->selected());
    // A second click switches a check button off again.
    root().Click(CenterOf(check));
    EXPECT_FALSE(check->selected());
}

TEST_F(Interaction, RadioButtonsSelectThePageOfTheirController) {
    // The radios are tied to each other through this controller alone: clicking r1 selects its
    // related page "add", clicking r0 selects "draw", and r0's selected state has to agree with
    // that page.
    Controller* mode = screen->GetController("mode");
    root().Click(CenterOf(Child<UIObject>("r1")));
    EXPECT_EQ(mode->selectedPage(), "add");
    root().Click(CenterOf(Child<UIObject>("r0")));
    EXPECT_EQ(mode->selectedPage(), "draw");
    EXPECT_TRUE(Child<UIButton>("r0")->selected());
}

TEST_F(Interaction, ADragThatLeavesItsTargetKeepsItAndGivesNoClick) {
    auto* area = Child<UIGraph>("area");
    std::vector<std::string> log;
    area->AddEventListener(EventType::TouchBegin, [&](EventContext& c) {
        // Capturing sends the following moves and the release to the area even when the pointer
        // has left it. Without this call the log would lack "move 300" and "end 300", since x =
        // 300 lies outside the area's left edge at 400.
        c.CaptureTouch();
        log.push_back("begin");
    });
    area->AddEventListener(EventType::TouchMove,
                           [&](EventContext& c) { log.push_back("move " + std::to_string(int(c.input.position.x))); });
    area->AddEventListener(EventType::TouchEnd,
                           [&](EventContext& c) { log.push_back("end " + std::to_string(int(c.input.position.x))); });
    area->onClick([&](EventContext&) { log.push_back("click"); });
    root().TouchDown({500, 300});
    root().TouchMove({300, 300});  // over the buttons' side now
    root().TouchUp({300, 300});
    // The release reaches the capturing object as a touch end, but no click follows because the
    // pointer is no longer over it.
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "move 300", "end 300"}));
    // Without capture, moves do not reach it.
    log.clear();
    auto* ok = Child<UIButton>("ok");
    int okClicks = 0;
    ok->onClick([&](EventContext&) { ++okClicks; });
    // The same gesture the other way round: pressed on the button, released over the area. The
    // button gets no click, and the area logs neither the move nor the release although the
    // pointer is above it.
    root().TouchDown(CenterOf(ok));
    root().TouchMove({500, 300});
    root().TouchUp({500, 300});
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(Interaction, RollOverAndOutFollowThePointer) {
    auto* ok = Child<UIButton>("ok");
    std::vector<std::string> log;
    ok->AddEventListener(EventType::RollOver, [&](EventContext&) { log.push_back("over"); });
    ok->AddEventListener(EventType::RollOut, [&](EventContext&) { log.push_back("out"); });
    root().HoverAt(CenterOf(ok));
    // One pixel further is still inside the button, so it must not raise a second "over"; only the
    // jump to (700, 500) leaves it.
    root().HoverAt(CenterOf(ok) + glm::vec2(1, 0));
    root().HoverAt({700, 500});
    EXPECT_EQ(log, (std::vector<std::string>{"over", "out"}));
    EXPECT_EQ(ok->GetController("button")->selectedPage(), "up");
}

TEST_F(Interaction, KeysGoToTheTouchedObjectAndBubble) {
    auto* area = Child<UIGraph>("area");
    std::vector<int> keys;
    area->AddEventListener(EventType::KeyDown, [&](EventContext& c) { keys.push_back(c.input.keyCode); });
    int atScreen = 0;
    screen->AddEventListener(EventType::KeyDown, [&](EventContext&) { ++atScreen; });
    root().KeyDown(platform::render::key::Tab);  // nothing focused yet
    root().Click({600, 300});
    root().KeyDown(platform::render::key::Tab);
    root().KeyDown(platform::render::key::Space);
    root().KeyDown('s');
    EXPECT_EQ(keys, (std::vector<int>{9, 32, 115}));
    EXPECT_EQ(atScreen, 3);
    // A listener that stops the propagation keeps the key from the objects above, not from the
    // other listeners of its own object.
    area->AddEventListener(EventType::KeyDown, [&](EventContext& c) {
        if (c.input.keyCode == platform::render::key::Escape) c.StopPropagation();
    });
    int atArea = 0;
    area->AddEventListener(EventType::KeyDown, [&](EventContext&) { ++atArea; });
    root().KeyDown(platform::render::key::Escape);
    root().KeyDown('a');
    EXPECT_EQ(keys, (std::vector<int>{9, 32, 115, 27, 97}));
    EXPECT_EQ(atArea, 2);
    EXPECT_EQ(atScreen, 4) << "the stopped key bubbled on";
}

TEST_F(Interaction, TypingIntoAnInputKeepsToItsPatternAndLength) {
    auto* input = Child<UIInput>("name");
    int changes = 0;
    input->onChanged([&](EventContext&) { ++changes; });
    root().Click(CenterOf(input));
    EXPECT_EQ(root().focus(), input);
    root().TypeText("1001|a2");
    EXPECT_EQ(input->text(), "1001|2");
    root().TypeText("34567");
    EXPECT_EQ(input->text(), "1001|234");  // eight characters at most
    // Typing over a selection makes room for as many characters as it replaces, and no more.
    input->SetSelection(1, 3);
    root().TypeText("5678");
    EXPECT_EQ(input->text(), "1567|234");
    input->SetSelection(1, 3);
    root().TypeText("001");
    EXPECT_EQ(input->text(), "1001|234");
    input->SetSelection(8, 0);
    root().KeyDown(platform::render::key::Backspace);
    root().KeyDown(platform::render::key::Left);
    root().KeyDown(platform::render::key::Backspace);
    EXPECT_EQ(input->text(), "1001|3");
    EXPECT_EQ(input->caretPosition(), 5);
    EXPECT_EQ(changes, 6);
    int lost = 0;
    input->AddEventListener(EventType::FocusOut, [&](EventContext&) { ++lost; });
    root().Click({600, 300});
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(input->focused());

    auto* secret = Child<UIInput>("secret");
    root().Click(CenterOf(secret));
    root().TypeText("密码ab");
    EXPECT_EQ(secret->text(), "密码ab");
    EXPECT_EQ(secret->layout().lines.front(), "****");
}

TEST_F(Interaction, VirtualListsShowOnlyTheCellsInViewAndReuseThem) {
    auto* list = Child<UIList>("levels");
    ASSERT_TRUE(list && list->isVirtual());
    std::map<UIObject*, int> shown;
    int renders = 0;
    // Set before the item count, so the first cells already get their text when the count creates
    // them.
    list->itemRenderer = [&](int index, UIObject* cell) {
        ++renders;
        shown[cell] = index;
        cell->SetText("Level " + std::to_string(index + 1));
    };
    list->SetNumItems(10000);
    // 200 pixels of 50-pixel cells: four in view, plus one row.
    EXPECT_EQ(list->numChildren(), 5);
    EXPECT_EQ(list->GetChildAt(0)->text(), "Level 1");
    ASSERT_TRUE(list->scrollPane());
    EXPECT_FLOAT_EQ(list->scrollPane()->contentSize().y, 500000);
    const int made = list->cellsCreated();
    // Wheel and drag scroll it; the cells stay the same objects.
    root().Wheel(CenterOf(list), -1);  // towards the end
    EXPECT_FLOAT_EQ(list->scrollPane()->posY(), 40);
    // 123456 / 50 = 2469.12, so the view starts 6 pixels into entry 2469 and ends at 123656,
    // inside entry 2473. That makes five entries on screen.
    list->scrollPane()->SetPosY(123456);
    EXPECT_EQ(list->numChildren(), 5);
    std::set<int> indices;
    // Child positions and entry numbers are separate in a virtual list, so the mapping is asked
    // for each child and the set ignores their order.
    for (int i = 0; i < list->numChildren(); ++i) indices.insert(list->ChildIndexToItemIndex(i));
    EXPECT_EQ(indices, (std::set<int>{2469, 2470, 2471, 2472, 2473}));
    // No new cells for a jump of thousands of rows: the existing ones were given new entries.
    EXPECT_EQ(list->cellsCreated(), made);
    for (int i = 0; i < list->numChildren(); ++i)
        EXPECT_EQ(list->GetChildAt(i)->text(), "Level " + std::to_string(list->ChildIndexToItemIndex(i) + 1));
    // A click on a cell selects its entry and says which cell it was.
    int clickedIndex = -1;
    // The event carries the cell object, which stands for different entries over time, so it is
    // turned into an index at the moment of the click.
    list->AddEventListener(EventType::ClickItem, [&](EventContext& c) { clickedIndex = list->ItemIndexOf(c.data); });
    // Entry 2470 lies 123500 - 123456 = 44 pixels below the list's top, so the whole cell is in
    // view and its centre can be clicked.
    UIObject* cell = list->GetChildAt(list->ItemIndexToChildIndex(2470));
    root().Click(CenterOf(cell));
    EXPECT_EQ(clickedIndex, 2470);
    EXPECT_EQ(list->selectedIndex(), 2470);
    list->scrollPane()->ScrollTop();
    // Going to the top and back hands the cells to other entries in between. The selection has to
    // belong to the entry, not the cell, for 2470 to show as selected again.
    list->scrollPane()->SetPosY(2470 * 50.0f);
    EXPECT_TRUE(dynamic_cast<UIButton*>(list->GetChildAt(list->ItemIndexToChildIndex(2470)))->selected());
    // Three rows are 150 pixels, less than the 200-pixel view, so the old scroll position is no
    // longer valid and must return to 0.
    list->SetNumItems(3);
    EXPECT_EQ(list->numChildren(), 3);
    EXPECT_FLOAT_EQ(list->scrollPane()->posY(), 0);
}

TEST_F(Interaction, AddedSelectionsReplaceOrJoinByTheListsMode) {
    auto popup = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Ix", "Popup"));
    ASSERT_TRUE(popup);
    struct Case {
        const char* list;
        ListSelectionMode mode;
        std::vector<int> after;  // AddSelection(2) then AddSelection(5)
    } cases[] = {
        {"plain", ListSelectionMode::Single, {5}},      {"virtual", ListSelectionMode::Single, {5}},
        {"plain", ListSelectionMode::Multiple, {2, 5}}, {"virtual", ListSelectionMode::MultipleSingleClick, {2, 5}},
        {"plain", ListSelectionMode::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " list, mode " + std::to_string(int(c.mode)));
        auto* list =
            std::string(c.list) == "plain" ? dynamic_cast<UIList*>(popup->GetChild("list")) : Child<UIList>("levels");
        ASSERT_TRUE(list);
        list->SetNumItems(8);
        list->ClearSelection();
        list->selectionMode = c.mode;
        list->AddSelection(2);
        list->AddSelection(5);
        EXPECT_EQ(list->GetSelection(), c.after);
        // The cells show it too.
        for (int i = 0; i < list->numChildren(); ++i) {
            const int item = list->ChildIndexToItemIndex(i);
            const bool want = std::find(c.after.begin(), c.after.end(), item) != c.after.end();
            EXPECT_EQ(dynamic_cast<UIButton*>(list->GetChildAt(i))->selected(), want) << "cell of item " << item;
        }
    }
}

TEST_F(Interaction, DraggedListsCoastAndBounceBack) {
    auto* list = Child<UIList>("levels");
    list->SetNumItems(100);
    ScrollPane* pane = list->scrollPane();
    const glm::vec2 c = CenterOf(list);
    root().TouchDown(c);
    // Time passes between the moves so that the drag has a speed: 20 pixels per 1/60 second. The
    // moves add up to 100 pixels, of which the first 20 go to starting the drag, leaving about 80.
    for (int i = 1; i <= 5; ++i) {
        root().Update(1 / 60.0f);
        root().TouchMove(c - glm::vec2(0, 20.0f * i));
    }
    root().TouchUp(c - glm::vec2(0, 100));
    // Read before the next update, so it holds the dragged distance without any coasting.
    const float released = pane->posY();
    EXPECT_NEAR(released, 80, 1);  // the drag starts at the first move past the threshold
    for (int i = 0; i < 30; ++i) root().Update(1 / 60.0f);
    EXPECT_GT(pane->posY(), released + 50);  // inertia carried it on
    // Ten more seconds of frames, enough for the coasting to end by itself.
    for (int i = 0; i < 600; ++i) root().Update(1 / 60.0f);
    EXPECT_FALSE(pane->isMoving());
    // Pulled past the top, it springs back to 0.
    pane->SetPosY(0);
    root().TouchDown(c);
    // As above, the first move starts the drag; the second then pulls the content 100 pixels
    // further down than its top.
    root().TouchMove(c + glm::vec2(0, 20));
    root().TouchMove(c + glm::vec2(0, 120));
    // Asks for a clear overshoot without fixing how strongly the pane resists the pull.
    EXPECT_LT(pane->posY(), -10);
    // The pointer rests for half a second before it is released, so the pane is let go from a
    // standstill and not flung.
    root().Update(0.5f);
    root().TouchUp(c + glm::vec2(0, 120));
    for (int i = 0; i < 120; ++i) root().Update(1 / 60.0f);
    EXPECT_FLOAT_EQ(pane->posY(), 0);
}

TEST_F(Interaction, ComboBoxesOpenTheirPopupAndTakeTheChosenItem) {
    auto* box = Child<UIComboBox>("box");
    ASSERT_TRUE(box);
    // The first item is chosen from the start, before the dropdown has been opened.
    EXPECT_EQ(box->text(), "0");
    int changes = 0;
    box->onChanged([&](EventContext&) { ++changes; });
    root().Click(CenterOf(box));
    ASSERT_TRUE(box->dropdownShown());
    UIList* list = box->dropdownList();
    EXPECT_EQ(list->numItems(), 4);
    EXPECT_FLOAT_EQ(list->height(), 150);  // three of 50 pixels
    EXPECT_EQ(list->GetChildAt(2)->text(), "180");
    // The dropdown must begin at or below the box's lower edge, so it does not cover the box.
    EXPECT_GE(box->dropdown()->y(), box->y() + box->height());
    // Choosing a row does three things at once: it closes the dropdown, updates index and text,
    // and raises a single change.
    root().Click(CenterOf(list->GetChildAt(2)));
    EXPECT_FALSE(box->dropdownShown());
    EXPECT_EQ(box->selectedIndex(), 2);
    EXPECT_EQ(box->text(), "180");
    EXPECT_EQ(changes, 1);
    // A touch elsewhere closes it without a choice.
    root().Click(CenterOf(box));
    // This point is outside both the box and its dropdown.
    root().Click({700, 500});
    EXPECT_FALSE(box->dropdownShown());
    EXPECT_EQ(box->selectedIndex(), 2);
}

// Popups as editor packages draw them: a frame around a list anchored to the popup's size. Every
// entry is shown and takes a click, on a stage with room for all of them and on one too short, where
// the list scrolls through the rest.
TEST_F(Interaction, ComboBoxPopupsShowEveryEntryAndScrollWhenTheyDoNotFit) {
    const char* framed = R"({"size": [150, 250], "children": [
      {"type": "graph", "name": "frame", "size": [150, 250], "anchor": ["width", "height"]},
      {"type": "list", "name": "list", "position": [0, 5], "size": [150, 240], "defaultItem": "Cell",
       "scroll": {"direction": "vertical"}, "anchor": ["width", "height"]}]})";
    auto combo = [](int count) {
        std::string items;
        for (int i = 0; i < count; ++i) items += (i ? ",\"" : "\"") + std::to_string(i * 10) + "\"";
        return R"({"size": [120, 30], "extension": "comboBox", "children": [{"type": "text", "name": "title"}],
          "comboBox": {"items": [)" +
               items + R"(], "popup": "Framed", "visibleItemCount": 8}})";
    };
    UIPackage::AddPackage(uitest::WritePackage(
        dir, "Pop",
        R"({"id": "pop", "name": "Pop", "items": [{"name": "Cell"}, {"name": "Framed"}, {"name": "Four"},
          {"name": "Twenty"}]})",
        {{"Cell.json", kCell}, {"Framed.json", framed}, {"Four.json", combo(4)}, {"Twenty.json", combo(20)}}));
    struct Case {
        const char* component;
        float y;
        int entries, shown;
    } cases[] = {
        {"Four", 500, 4, 4},     // no room below: it opens above
        {"Twenty", 10, 20, 8},   // eight of 50 pixels fit below
        {"Twenty", 320, 20, 6},  // the larger room, above, holds six
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " at " + std::to_string(c.y));
        auto box = std::dynamic_pointer_cast<UIComboBox>(UIPackage::CreateObject("Pop", c.component));
        ASSERT_TRUE(box);
        box->SetPosition(600, c.y);
        root().AddChild(box);
        for (int i = 0; i < c.entries; ++i) {
            root().Click(CenterOf(box.get()));
            ASSERT_TRUE(box->dropdownShown());
            UIList* list = box->dropdownList();
            EXPECT_FLOAT_EQ(list->height(), 50.0f * c.shown);
            EXPECT_FLOAT_EQ(box->dropdown()->height(), 50.0f * c.shown + 10);
            const Rect popup = box->dropdown()->GlobalBounds();
            EXPECT_GE(popup.y, 0);
            EXPECT_LE(popup.yMax(), root().height());
            // Entries below the list's view come into it by the wheel, as a designer scrolls.
            UIObject* cell = list->GetChildAt(i);
            for (int step = 0; step < 40 && cell->GlobalBounds().yMax() > list->GlobalBounds().yMax() + 0.5f; ++step)
                root().Wheel(CenterOf(list), -1);
            root().Click(CenterOf(cell));
            EXPECT_FALSE(box->dropdownShown());
            EXPECT_EQ(box->selectedIndex(), i);
            EXPECT_EQ(box->text(), std::to_string(i * 10));
        }
        root().RemoveChild(box.get());
    }
}

TEST_F(Interaction, ModalWindowsBlockWhatLiesUnder) {
    auto win = std::make_shared<UIWindow>();
    win->SetContentPane(std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("Ix", "Dialog")));
    win->modal = true;
    // Set before Show, which puts the layer on the stage in this colour.
    FontRegistry::modalLayerColor = Color{0, 0, 0, 0.4f};
    win->Center();
    win->Show();
    ASSERT_TRUE(root().modalLayer());
    // The layer sits directly below the window in the child order: above the screen, which it
    // blocks, but under the window, which stays usable.
    EXPECT_EQ(root().GetChildIndex(root().modalLayer()), root().GetChildIndex(win.get()) - 1);
    EXPECT_EQ(root().modalLayer()->fillColor, (Color{0, 0, 0, 0.4f}));
    int okClicks = 0;
    Child<UIButton>("ok")->onClick([&](EventContext&) { ++okClicks; });
    // The 300x200 window is centred on the 800x600 stage, so it leaves the button at (60, 30)
    // uncovered. It is the layer that stops this click.
    root().Click(CenterOf(Child<UIButton>("ok")));
    EXPECT_EQ(okClicks, 0);
    EXPECT_TRUE(IsPointerOverUI({790, 10}));  // the layer covers the stage
    root().Click(CenterOf(win->contentPane()->GetChild("closeButton")));
    EXPECT_FALSE(win->isShowing());
    // The layer object still exists after closing but is off the stage, which is why the next
    // click reaches the button again.
    EXPECT_FALSE(root().modalLayer()->parent());
    root().Click(CenterOf(Child<UIButton>("ok")));
    EXPECT_EQ(okClicks, 1);
}

TEST_F(Interaction, TheHitTestAnswersInScreenCoordinates) {
    // Screen points have their origin at the bottom left: the OK button at stage (60, 30) is at (60, 570).
    EXPECT_TRUE(IsPointerOverUI({60, 570}));
    EXPECT_FALSE(IsPointerOverUI({60, 30}) && root().HitTestStage({60, 30}) == nullptr);
    screen->GetChild("area")->SetVisible(false);
    EXPECT_FALSE(IsPointerOverUI({600, 300}));
    platform::Input in;
    in.mousePosition = {60, 570};
    in.mouseDown = in.mouseHeld = true;
    root().ProcessInput(in);
    EXPECT_TRUE(IsTouchOnUI());
    in.mouseDown = in.mouseHeld = false;
    in.mouseUp = true;
    in.mousePosition = {600, 300};
    root().ProcessInput(in);
    in.mouseUp = false;
    root().ProcessInput(in);
    EXPECT_FALSE(IsTouchOnUI());
}

TEST_F(Interaction, EngineInputClicksAndTypes) {
    platform::Input in;
    auto* input = Child<UIInput>("name");
    const glm::vec2 at = CenterOf(input);
    in.mousePosition = {at.x, 600 - at.y};
    in.mouseDown = in.mouseHeld = true;
    root().ProcessInput(in);
    in.BeginFrame();
    in.mouseHeld = false;
    in.mouseUp = true;
    root().ProcessInput(in);
    EXPECT_EQ(root().focus(), input);
    in.BeginFrame();
    in.keyEvents = {{"Tab", true, false}, {"Backspace", true, false}, {"Backspace", true, true}, {"Tab", false, false}};
    in.text = "12";
    int tabs = 0;
    input->AddEventListener(EventType::KeyDown, [&](EventContext& c) { tabs += c.input.keyCode == 9; });
    input->SetText("1001");
    root().ProcessInput(in);
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(input->text(), "1012");  // two backspaces (one a repeat), then the typed text
}

// Boundaries of a text's characters as the text engine measures them (the caret's places).
std::vector<float> Boundaries(const UIInput& in, const std::vector<std::string>& cps) {
    // Measures growing prefixes instead of adding up single widths, so spacing between neighbours
    // is included. N characters give N + 1 places: 0 before the first and the full width after the
    // last.
    std::vector<float> xs;
    std::string prefix;
    xs.push_back(0);
    for (auto& cp : cps) {
        prefix += cp;
        xs.push_back(static_cast<float>(TextEngine::MeasureLine(in.textFormat(), prefix, in.textFormat().size)));
    }
    return xs;
}

TEST_F(Interaction, ClicksPlaceTheCaretAndDragsSelectThroughEngineInput) {
    LARKMOOR_NEEDS_FONTS();  // caret places are measured text
    for (AlignType align : {AlignType::Left, AlignType::Center}) {
        SCOPED_TRACE(align == AlignType::Left ? "left aligned" : "centred");
        auto in = std::make_shared<UIInput>();
        in->SetPosition(420, 100);
        in->SetSize(300, 30);
        in->SetFontSize(20);
        in->SetAlign(align);
        in->SetText("化石12ab");
        root().AddChild(in);
        const auto xs = Boundaries(*in, SplitCodePoints("化石12ab"));
        ASSERT_GT(xs.back(), 40.0f) << "no font";
        const float left = 420 + (align == AlignType::Center ? std::floor((300 - xs.back()) / 2) : 0.0f);
        platform::Input engineInput;
        auto pointer = [&](float x, bool down, bool up) {
            engineInput.BeginFrame();
            engineInput.mousePosition = {x, 600 - 115};
            engineInput.mouseDown = down;
            engineInput.mouseUp = up;
            engineInput.mouseHeld = !up;
            root().ProcessInput(engineInput);
        };
        // A click a little before a character's middle puts the caret in front of it, a little after
        // behind it; before the text at 0, past it at the end.
        struct Case {
            float x;
            int caret;
        };
        const Case cases[] = {
            {left + xs[1] + (xs[2] - xs[1]) * 0.4f, 1},
            {left + xs[1] + (xs[2] - xs[1]) * 0.6f, 2},
            {left + xs[4] + 1, 4},
            {421, 0},
            {left + xs.back() + 20, 6},
        };
        for (const auto& c : cases) {
            pointer(c.x, true, false);
            pointer(c.x, false, true);
            EXPECT_EQ(root().focus(), in.get());
            EXPECT_EQ(in->caretPosition(), c.caret) << "click at " << c.x - left;
        }
        // Typing goes in at the caret.
        pointer(left + xs[2] + 1, true, false);
        pointer(left + xs[2] + 1, false, true);
        root().TypeText("骨");
        EXPECT_EQ(in->text(), "化石骨12ab");
        // A drag from behind the first character to behind the fourth selects the three between;
        // dragging back over the start selects backwards.
        in->SetText("化石12ab");
        pointer(left + xs[1] + 1, true, false);
        pointer(left + xs[3] + 1, false, false);
        pointer(left + xs[4] + 1, false, false);
        EXPECT_EQ(in->selectedText(), "石12");
        pointer(left + xs[4] + 1, false, true);
        EXPECT_EQ(in->selectedText(), "石12");
        pointer(left + xs[5] + 1, true, false);
        pointer(left + 1, false, false);
        pointer(left + 1, false, true);
        EXPECT_EQ(in->selectedText(), "化石12a");
        EXPECT_EQ(in->caretPosition(), 0);
        root().TypeText("骨");
        EXPECT_EQ(in->text(), "骨b");
        in->RemoveFromParent();
    }
}

TEST_F(Interaction, InputMethodCompositionShowsAtTheCaretUntilCommitted) {
    LARKMOOR_NEEDS_FONTS();  // caret places are measured text
    auto in = std::make_shared<UIInput>();
    in->SetPosition(420, 100);
    in->SetSize(300, 30);
    in->SetFontSize(20);
    in->SetText("关卡");
    root().AddChild(in);
    int changes = 0;
    in->onChanged([&](EventContext&) { ++changes; });
    root().Click({421, 115});  // caret before 关
    root().KeyDown(platform::render::key::Right);
    ASSERT_EQ(in->caretPosition(), 1);
    // Events as the window delivers them: the composition grows, the input method keeps the keys
    // pressed meanwhile, then it commits (composition ends, text typed in the same frame).
    platform::Input engineInput;
    auto frame = [&](std::vector<platform::InputEvent> events) {
        engineInput.BeginFrame();
        for (auto& e : events) engineInput.Apply(e, 600);
        root().ProcessInput(engineInput);
    };
    using platform::InputEventType;
    frame({{InputEventType::Editing, 0, {}, {}, "s", false, 1}});
    frame({{InputEventType::Editing, 0, {}, {}, "shi", false, 3}});
    EXPECT_EQ(in->text(), "关卡");
    EXPECT_EQ(in->composition(), "shi");
    EXPECT_EQ(in->layout().lines.front(), "关shi卡");
    frame({{InputEventType::KeyDown, 0, {}, {}, "Backspace"}, {InputEventType::KeyUp, 0, {}, {}, "Backspace"}});
    EXPECT_EQ(in->text(), "关卡");
    EXPECT_EQ(in->composition(), "shi");
    EXPECT_EQ(changes, 0);
    frame({{InputEventType::Editing, 0, {}, {}, "", false, 0}, {InputEventType::Text, 0, {}, {}, "十"}});
    EXPECT_EQ(in->text(), "关十卡");
    EXPECT_EQ(in->composition(), "");
    EXPECT_EQ(in->caretPosition(), 2);
    EXPECT_EQ(in->layout().lines.front(), "关十卡");
    EXPECT_EQ(changes, 1);
    // Keys are the input's again; a composition left behind by losing the focus is dropped.
    root().KeyDown(platform::render::key::Backspace);
    EXPECT_EQ(in->text(), "关卡");
    frame({{InputEventType::Editing, 0, {}, {}, "ka", false, 2}});
    root().Click({600, 300});
    EXPECT_EQ(in->composition(), "");
    EXPECT_EQ(in->text(), "关卡");
    EXPECT_EQ(in->layout().lines.front(), "关卡");
    // Nothing focused: a composition reaches nobody.
    frame({{InputEventType::Editing, 0, {}, {}, "x", false, 1}});
    EXPECT_EQ(in->composition(), "");
}

TEST_F(Interaction, TheInputMethodIsToldWhereTheCaretIs) {
    LARKMOOR_NEEDS_FONTS();  // caret places are measured text
    platform::Engine engine;
    auto nullDisplay = std::make_unique<platform::render::NullDisplay>(800, 600);
    auto* shown = nullDisplay.get();
    engine.SetBackend(std::make_unique<platform::DisplayBackend>(std::move(nullDisplay)));
    auto in = std::make_shared<UIInput>();
    in->SetPosition(420, 100);
    in->SetSize(300, 30);
    in->SetFontSize(20);
    in->SetText("化石");
    root().AddChild(in);
    platform::Input engineInput;
    auto frame = [&](bool down, bool up, const std::string& typed) {
        engineInput.BeginFrame();
        engineInput.mousePosition = {421, 600 - 115};
        engineInput.mouseDown = down;
        engineInput.mouseUp = up;
        engineInput.mouseHeld = down;
        engineInput.text = typed;
        root().ProcessInput(engineInput);
    };
    frame(true, false, "");
    frame(false, true, "");
    ASSERT_TRUE(shown->textInputRect().has_value());
    EXPECT_EQ(shown->textInputRect()->x, 420);  // the caret before 化
    EXPECT_EQ(shown->textInputRect()->y, 100);
    EXPECT_EQ(shown->textInputRect()->h, in->layout().lineHeight);
    frame(false, false, "ab");
    const int typedWidth = TextEngine::MeasureLine(in->textFormat(), "ab", 20);
    ASSERT_GT(typedWidth, 4);
    EXPECT_EQ(shown->textInputRect()->x, 420 + typedWidth);  // behind the typed text
    // On a stage drawn at twice its size the rectangle is in window pixels, its height too.
    root().SetScreenSize(1600, 1200);
    root().SetContentScale(800, 600, ContentScaleMode::Fit);
    frame(false, false, "");
    EXPECT_EQ(shown->textInputRect()->x, 2 * (420 + typedWidth));
    EXPECT_EQ(shown->textInputRect()->y, 200);
    EXPECT_EQ(shown->textInputRect()->h, 2 * in->layout().lineHeight);
}

}  // namespace
