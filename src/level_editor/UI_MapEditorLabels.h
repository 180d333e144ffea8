// The small components of the editor's package that have no behaviour of their own: the label over a
// placed item, the row number over a grid cell, and the drop-down popup.
#pragma once

#include "level_editor/EditorUi.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIList.h"
#include "platform/ui/UIText.h"

namespace MapEditor {

class UI_MapItemUI : public platform::ui::UIComponent, public ItemLabel {
public:
    void OnConstruct() override;
    void SetDifText(const std::string& text) override;
    void SetSpText(const std::string& text) override;
    void SetLevelShown(bool shown) override;
    void Dispose() override;

    platform::ui::UIText* m_txtDif = nullptr;  // 2
    platform::ui::UIObject* m_nLv = nullptr;   // 3
    platform::ui::UIText* m_txtSp = nullptr;   // 4
    platform::GameObjectRef sceneHolder;       // the scene object that shows it
};

class UI_MapTileUI : public platform::ui::UIComponent, public RowLabel {
public:
    void OnConstruct() override;
    void Dispose() override;

    platform::ui::UIText* m_txtNum = nullptr;  // 0
    platform::GameObjectRef sceneHolder;
};

class UI_ComboBox1_popup : public platform::ui::UIComponent {
public:
    void OnConstruct() override;

    platform::ui::UIList* m_list = nullptr;  // 1
};

// A child by its place, of the kind the package must give it; a package that does not throws a
// message naming the component, the place and the kind.
template <class T>
T* ChildAt(const platform::ui::UIComponent& owner, int index, const char* what) {
    auto* child = dynamic_cast<T*>(owner.GetChildAt(index));
    if (!child) throw std::runtime_error(owner.resourceURL() + ": child " + std::to_string(index) + " must be " + what);
    return child;
}

}  // namespace MapEditor
