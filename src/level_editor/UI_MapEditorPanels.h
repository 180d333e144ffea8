// The editor's item panel, fossil panel and list cell.
#pragma once

#include <memory>

#include "level_editor/MapEditorLoad.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UILoader.h"
#include "platform/ui/UIText.h"

namespace MapEditor {

class UI_MapEdMainView;

// Shows and edits one placed item.
class UI_MapItemModView : public platform::ui::UIComponent {
public:
    void OnConstruct() override;
    void SetMapEdLoad(MapEditorLoad* load) { mapEditorLoad = load; }
    // Opens the panel on the item covering that cell.
    void SetData(int cellKey);
    void SetMapItemData(const MapEdJSONItemData& record);

    int key = 0;
    MapEdJSONItemData mapItemData;  // as shown; edits go through the level component
    MapEditorLoad* mapEditorLoad = nullptr;
    std::shared_ptr<ItemLabel> mapItemUI;

    platform::ui::Controller* m_c1 = nullptr;
    platform::ui::UIText* m_txtName = nullptr;
    platform::ui::UIInput* m_txtX = nullptr;
    platform::ui::UIInput* m_txtY = nullptr;
    platform::ui::UIInput* m_txtDif = nullptr;
    platform::ui::UIObject* m_nodeBase = nullptr;
    platform::ui::UIInput* m_txtBoom = nullptr;
    platform::ui::UIObject* m_nodeBigBoom = nullptr;
    platform::ui::UIText* m_txtDes = nullptr;
    platform::ui::UIInput* m_inputStr = nullptr;
    platform::ui::UIObject* m_nodeStr = nullptr;
    platform::ui::UIButton* m_btnDelete = nullptr;

private:
    void OnLevelChanged();
    void OnBombCellsChanged();
    void OnExtraTextChanged();
    void OnDelete();
};

// Shows, turns, moves and deletes one placed fossil piece.
class UI_MapFossilModView : public platform::ui::UIComponent {
public:
    void OnConstruct() override;
    void SetMapEdLoad(MapEditorLoad* load, UI_MapEdMainView* view) {
        mapEditorLoad = load;
        mapEdMainView = view;
    }
    void SetData(const std::shared_ptr<MapFossilObject>& piece);

    MapEditorLoad* mapEditorLoad = nullptr;
    std::shared_ptr<MapFossilObject> fObj;
    UI_MapEdMainView* mapEdMainView = nullptr;

    platform::ui::UIText* m_txtName = nullptr;
    platform::ui::UIInput* m_txtX = nullptr;
    platform::ui::UIInput* m_txtY = nullptr;
    platform::ui::UIComboBox* m_box = nullptr;
    platform::ui::UIButton* m_btnDelete = nullptr;

private:
    void OnRotationChanged();
    void OnColumnChanged();
    void OnDelete();
    bool filling_ = false;
};

// One entry of the item or fossil list: a small model and a name.
class UI_MapAddItem : public platform::ui::UIButton {
public:
    void OnConstruct() override;
    void Load(int index, const SceneObjCFG& cfg);
    void Load2(int index, const SubFossilCFG& cfg);
    void Dispose() override;

    int index = -1;
    SceneObjCFG cfg1;
    SubFossilCFG cfg;
    platform::GameObjectPtr objInst;

    platform::ui::UIObject* m_iconSelect = nullptr;
    platform::ui::UIModelHolder* m_loader = nullptr;
    platform::ui::UIText* m_txtName = nullptr;

private:
    void Show(const std::string& path, int w, int h, float ownScale);
    uint64_t loading_ = 0;
};

// The layer of list thumbnails, which the editor's scene camera leaves out.
constexpr int kThumbnailLayer = 31;

// Reads a whole decimal integer (blanks around it and a leading sign allowed).
bool ReadInt(const std::string& text, int& value);

}  // namespace MapEditor
