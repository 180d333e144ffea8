// The item panel, the fossil panel and the list cell, built from the editor's own "MapEditor" package
// and driven the way a designer's typing and clicks reach them.
#include "EditorFixture.h"
#include "level_editor/MapEditorBinder.h"
#include "level_editor/UI_MapEditorPanels.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

using namespace MapEditor;
namespace ui = platform::ui;

namespace {

const char* kLevel = R"({"mapId":"5","bgName":"bg_sand","bgHeight":10,"tileDataList":[],
    "itemDataList":[{"key":204,"x":4,"y":2,"id":2,"type":2},{"key":701,"x":1,"y":7,"id":1,"dif":2},
                    {"key":903,"x":3,"y":9,"id":4,"type":10}],
    "fossilList":[{"key":305,"x":5,"y":3,"id":1,"rotate":270,"effKeys":[405,406,307,407]},
                  {"key":508,"x":8,"y":5,"id":2,"rotate":0,"effKeys":[508]}],"bigBoomExList":[]})";

class EditorPanels : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ui::UIRoot::Reset();
        ui::UIPackage::RemoveAllPackages();
        ui::UIObjectFactory::Clear();
        ui::UIRoot::Instance().SetScreenSize(1600, 1000);
        // The package designers use, as shipped with the demo's editor files.
        ui::UIPackage::AddPackage("examples/demo/app-data/Res/GUI_MapEd/MapEditor");
        MapEditorBinder::BindAll();
        Level("5", kLevel);
        Open("5");
    }
    void TearDown() override {
        ui::UIRoot::Reset();
        ui::UIPackage::RemoveAllPackages();
        ui::UIObjectFactory::Clear();
        EditorFixture::TearDown();
    }
    template <class T>
    std::shared_ptr<T> Create(const char* name) {
        auto obj = std::dynamic_pointer_cast<T>(ui::UIPackage::CreateObject("MapEditor", name));
        EXPECT_TRUE(obj) << name << " is not built as its class";
        return obj;
    }
    std::shared_ptr<UI_MapItemModView> ItemPanel(int cell) {
        auto panel = Create<UI_MapItemModView>("MapItemModView");
        panel->SetMapEdLoad(load.get());
        panel->SetData(cell);
        return panel;
    }
    // What an input raises when the designer has typed into it, and when the designer leaves it.
    static void Type(ui::UIInput* input, const std::string& text) {
        input->SetText(text);
        input->DispatchEvent(ui::EventType::Changed);
    }
    static void Leave(ui::UIInput* input, const std::string& text) {
        input->SetText(text);
        input->DispatchEvent(ui::EventType::FocusOut);
    }
    MapEdJSONItemData& Item(int anchor) {
        for (auto& r : load->mapData.itemDataList)
            if (r.key == anchor) return r;
        throw std::out_of_range("no item at " + std::to_string(anchor));
    }
};

TEST_F(EditorPanels, ItemPanelShowsTheAnchorOfWhicheverCellWasPickedAndEditsTheLevel) {
    for (int cell : {204, 205, 304, 305}) {
        auto panel = ItemPanel(cell);
        EXPECT_EQ(panel->m_txtName->text(), "kind2") << cell;
        EXPECT_EQ(panel->m_txtX->text(), "4") << cell;
        EXPECT_EQ(panel->m_txtY->text(), "2") << cell;
        EXPECT_EQ(panel->m_c1->selectedIndex(), 0) << cell;
    }
    // An obstacle has no label: the new level goes into the record alone.
    auto panel = ItemPanel(305);
    Type(panel->m_txtDif, " 3");
    EXPECT_EQ(Item(204).dif, 3);
    EXPECT_EQ(panel->m_txtDif->text(), "3");
    EXPECT_FALSE(load->GetMapItemUI(204));

    // Text that is not a number is refused with the warning and changes nothing.
    for (const char* bad : {"", "abc", "3x", "1.5"}) {
        log.clear();
        Type(panel->m_txtDif, bad);
        EXPECT_TRUE(Logged("【警告】等级填写异常")) << '"' << bad << '"';
        EXPECT_EQ(Item(204).dif, 3) << '"' << bad << '"';
    }
    // A mine's label follows its level and its extra text.
    auto mine = ItemPanel(701);
    auto label = std::static_pointer_cast<RecordedLabel>(load->GetMapItemUI(701));
    ASSERT_TRUE(label);
    Type(mine->m_txtDif, "-4");
    EXPECT_EQ(Item(701).dif, -4);
    EXPECT_EQ(label->dif, "-4");
    Leave(mine->m_inputStr, "a3");
    EXPECT_EQ(Item(701).exData, "a3");
    EXPECT_EQ(label->sp, MapEditorCFGMgr::GetAWStr("a3"));

    // Every edit made through the panel is one undo step.
    ASSERT_TRUE(load->Undo());
    EXPECT_EQ(Item(701).exData, "");
}

TEST_F(EditorPanels, BigBombPanelMakesTheMissingRecordAndKeepsOnlyTheCellsThatRead) {
    ASSERT_TRUE(load->mapData.bigBoomExList.empty());
    auto panel = ItemPanel(903);
    EXPECT_EQ(panel->m_c1->selectedIndex(), 1);
    ASSERT_EQ(load->mapData.bigBoomExList.size(), 1u);
    EXPECT_EQ(load->mapData.bigBoomExList[0].key, 903);
    EXPECT_EQ(load->mapData.bigBoomExList[0].price, 10);
    EXPECT_TRUE(load->mapData.bigBoomExList[0].effKeys.empty());
    EXPECT_EQ(panel->m_txtBoom->text(), "");

    const struct {
        const char* typed;
        std::vector<int> keys;
        const char* shown;
    } cases[] = {
        {"306, 405,x", {306, 405}, "306,405"},
        {" +7 ,-2,,", {7, -2}, "7,-2"},
        {"abc", {}, ""},
        {"1,1,2", {1, 1, 2}, "1,1,2"},
    };
    for (const auto& c : cases) {
        Leave(panel->m_txtBoom, c.typed);
        EXPECT_EQ(load->mapData.bigBoomExList[0].effKeys, c.keys) << c.typed;
        EXPECT_EQ(panel->m_txtBoom->text(), c.shown) << c.typed;
    }
    // Opening the panel again shows the stored cells.
    EXPECT_EQ(ItemPanel(903)->m_txtBoom->text(), "1,1,2");
}

TEST_F(EditorPanels, DeletingThroughThePanelsRemovesTheRecordAndHidesThePanel) {
    auto panel = ItemPanel(204);
    panel->m_btnDelete->DispatchEvent(ui::EventType::Click);
    EXPECT_FALSE(panel->visible());
    EXPECT_EQ(load->mapDict.count(305), 0u);
    EXPECT_EQ(load->mapData.itemDataList.size(), 2u);

    auto fossil = Create<UI_MapFossilModView>("MapFossilModView");
    fossil->SetMapEdLoad(load.get(), nullptr);
    fossil->SetData(load->fossilDict.at(508));
    fossil->m_btnDelete->DispatchEvent(ui::EventType::Click);
    EXPECT_FALSE(fossil->visible());
    EXPECT_FALSE(load->GetTileFossilObj(508));
    EXPECT_EQ(load->fossils.size(), 1u);
}

TEST_F(EditorPanels, FossilPanelSelectsTheRotationEntryAndRefusesATurnOntoAnotherPiece) {
    auto panel = Create<UI_MapFossilModView>("MapFossilModView");
    panel->SetMapEdLoad(load.get(), nullptr);
    // The package's entries read as i x 90.
    ASSERT_EQ(panel->m_box->items, (std::vector<std::string>{"0", "90", "180", "270"}));
    auto skull = load->fossilDict.at(305);
    panel->SetData(skull);
    EXPECT_EQ(panel->m_box->selectedIndex(), 3);
    EXPECT_EQ(panel->m_txtX->text(), "5");
    EXPECT_EQ(panel->m_txtY->text(), "3");
    EXPECT_NE(panel->m_txtName->text().find("\n化石ID: 100"), std::string::npos);
    // Filling the panel is not an edit.
    EXPECT_FALSE(load->history().canUndo());

    // 0: 305 405 505 506 — its own 405 and free cells: allowed; saved cells are the new rotation's.
    panel->m_box->SetSelectedIndex(0);
    panel->m_box->DispatchEvent(ui::EventType::Changed);
    EXPECT_EQ(skull->data->rotate, 0);
    EXPECT_EQ(skull->data->effKeys, (std::vector<int>{305, 405, 505, 506}));

    // With the shell moved onto 306, 90 (305 405 306 307) is refused and the drop-down goes back to 0.
    load->DeleteFossilByUser(load->fossilDict.at(508));
    load->OpFoBegin(306, cfg->GetSubFossilCFG(2));
    load->OpFoMoveEnd();
    log.clear();
    panel->m_box->SetSelectedIndex(1);
    panel->m_box->DispatchEvent(ui::EventType::Changed);
    EXPECT_TRUE(Logged("修改到该角度会有化石位置冲突 不给改"));
    EXPECT_EQ(skull->data->rotate, 0);
    EXPECT_EQ(panel->m_box->selectedIndex(), 0);
}

// A move of one column may land on the piece's own cells; the record's column, anchor and cells move
// with it, and an undo puts all three back.
TEST_F(EditorPanels, FossilPanelMovesAPieceAColumnOverItsOwnCells) {
    auto panel = Create<UI_MapFossilModView>("MapFossilModView");
    panel->SetMapEdLoad(load.get(), nullptr);
    auto skull = load->fossilDict.at(305);
    panel->SetData(skull);
    panel->m_box->SetSelectedIndex(0);  // 305 405 505 506
    panel->m_box->DispatchEvent(ui::EventType::Changed);
    ASSERT_EQ(skull->data->effKeys, (std::vector<int>{305, 405, 505, 506}));

    panel->m_txtX->SetText("6");  // 306 406 506 507: 506 is its own
    panel->m_txtX->DispatchEvent(ui::EventType::Changed);
    EXPECT_EQ(skull->data->x, 6);
    EXPECT_EQ(skull->data->key, 306);
    EXPECT_EQ(skull->data->effKeys, (std::vector<int>{306, 406, 506, 507}));
    EXPECT_EQ(load->GetTileFossilObj(507), skull);
    EXPECT_FALSE(load->GetTileFossilObj(305));

    ASSERT_TRUE(load->history().Undo());
    EXPECT_EQ(skull->data->x, 5);
    EXPECT_EQ(skull->data->key, 305);
    EXPECT_EQ(skull->data->effKeys, (std::vector<int>{305, 405, 505, 506}));
}

TEST_F(EditorPanels, ListCellScalesItsThumbnailByTheKindsSizeAndDropsAModelThatArrivesLate) {
    Res("Prefab/cj/wide.prefab", R"({"name":"wide","scale":[2,2,2],"spriteRenderer":{"size":[0.8,0.8]}})");
    SceneObjCFG wide = Kind(1);
    wide.ID = 9, wide.Model = "wide", wide.size = {4, 2}, wide.Proportion = 0.5f, wide.editorName = "wide";
    auto cell = Create<UI_MapAddItem>("MapAddItem");
    cell->Load(0, wide);
    EXPECT_EQ(cell->m_txtName->text(), "wide");
    Frames(2);
    ASSERT_TRUE(cell->objInst);
    // Its own scale 2 times the proportion 0.5, times 80 div 4.
    EXPECT_FLOAT_EQ(cell->objInst->transform().localScale.x, 20.0f);
    EXPECT_FLOAT_EQ(cell->objInst->transform().localScale.z, 20.0f);
    EXPECT_FLOAT_EQ(cell->objInst->transform().localPosition.z, 100.0f);
    EXPECT_EQ(cell->objInst->layer, kThumbnailLayer);

    // A fossil piece: 80 div 3, without its model's own scale.
    cell->Load2(1, cfg->GetSubFossilCFG(1));
    EXPECT_FALSE(cell->objInst) << "the old entry's model goes at once";
    Frames(2);
    ASSERT_TRUE(cell->objInst);
    EXPECT_FLOAT_EQ(cell->objInst->transform().localScale.y, 26.0f);

    // Asked for another entry while the first is still loading: only the second is shown.
    cell->Load(2, wide);
    cell->Load2(3, cfg->GetSubFossilCFG(2));
    Frames(2);
    ASSERT_TRUE(cell->objInst);
    EXPECT_EQ(cell->objInst->name.rfind("shell", 0), 0u) << cell->objInst->name;
    EXPECT_FALSE(platform::GameObject::Find("wide")) << "the model that came late was made anyway";

    // Disposing the cell destroys its model.
    auto shown = cell->objInst;
    cell->Dispose();
    EXPECT_TRUE(shown->destroyed());
}

}  // namespace
