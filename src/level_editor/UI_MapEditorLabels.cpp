// Item labels, row labels and the drop-down popup of the editor's package.
#include "level_editor/UI_MapEditorLabels.h"

namespace MapEditor {

using namespace platform::ui;

void UI_MapItemUI::OnConstruct() {
    m_txtDif = ChildAt<UIText>(*this, 2, "a text");
    m_nLv = ChildAt<UIObject>(*this, 3, "a group");
    m_txtSp = ChildAt<UIText>(*this, 4, "a text");
}

void UI_MapItemUI::SetDifText(const std::string& text) { m_txtDif->SetText(text); }
void UI_MapItemUI::SetSpText(const std::string& text) { m_txtSp->SetText(text); }
void UI_MapItemUI::SetLevelShown(bool shown) { m_nLv->SetVisible(shown); }
namespace {
// A label goes with the scene object that shows it.
void DropHolder(platform::GameObjectRef& ref) {
    auto holder = ref.lock();
    ref.reset();
    if (holder && !holder->destroyed()) platform::GameObject::Destroy(holder);
}
}  // namespace

void UI_MapItemUI::Dispose() {
    UIComponent::Dispose();
    DropHolder(sceneHolder);
}

void UI_MapTileUI::OnConstruct() { m_txtNum = ChildAt<UIText>(*this, 0, "a text"); }
void UI_MapTileUI::Dispose() {
    UIComponent::Dispose();
    DropHolder(sceneHolder);
}

void UI_ComboBox1_popup::OnConstruct() { m_list = ChildAt<UIList>(*this, 1, "a list"); }

}  // namespace MapEditor
