// The level editor's window: the command controls on the left, the level in the scene area, the four
// editing modes, the item and fossil lists with their filters, the two panels, and opening, creating,
// re-saving and saving levels. Beyond the modes: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "level_editor/MapEditorLoad.h"
#include "level_editor/UI_MapEditorPanels.h"
#include "platform/engine/Camera.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIList.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWindow.h"

namespace MapEditor {

class LevelPlayer;

class UI_MapEdMainView : public platform::ui::UIComponent {
public:
    void OnConstruct() override;
    void Dispose() override;

    // The handlers, reachable for the editor's own tests and scripts.
    void OnModeChanged();
    void SetAddType(OpAddType t);
    void SetFossilType(OpFossilType t);
    void RefillItemList();
    void RefillFossilList();
    void NewLevel();
    void OpenLevel();
    void ChangeRows();
    // Zoom and position so that the open level's whole grid shows in the scene area, or its full
    // width, bottom rows first, when it is too tall for that; then CenterLevel.
    void FitLevel();
    // Puts the level's centre line under the scene area's.
    void CenterLevel();
    // The cell under a screen point (origin bottom left), -1 for none.
    int CellAt(glm::vec2 screenPoint) const;
    // Shows a line in the view's message area (refusals, warnings, what a save did).
    void ShowMessage(const std::string& text);
    // Shows a line of the view's own (undo, save, play) and writes it to the engine log, where the
    // level component's messages go too.
    void Tell(const std::string& text);
    // S and 保存; F5 and 试玩: save, export into the game, start the game on the level.
    void Save();
    void PlayLevel();
    // When the level has a recovery file: a modal offer to restore or discard it.
    void OfferRecovery(const std::string& id);
    // Gives the scene area the keyboard focus, unless a text field has it.
    void FocusScene();
    // The window's caption: the open level and "*" while it has unsaved changes.
    std::string Caption() const;

    MapEditorLoad* mapEdLoad = nullptr;
    platform::Camera* MainCamera = nullptr;
    glm::vec3 MainCameraPos{0.0f};
    OpState opState = OpState::Move;
    float moveStartY = 0;
    int layerMaskMapTile = 0;
    glm::vec2 drawPos{0.0f};
    bool hasInitAddList = false, hasInitFList = false;
    std::vector<const SceneObjCFG*> showList;
    int nowAddIndex = 0;
    OpAddType opAddType = OpAddType::None;
    std::vector<const SubFossilCFG*> fossilList;
    int nowFIndex = 0;
    OpFossilType opFossilType = OpFossilType::None;
    bool canRotate = false;
    int nowFossilGroupId = 1;

    platform::ui::Controller* m_cState = nullptr;
    platform::ui::Controller* m_cDrawState = nullptr;
    platform::ui::Controller* m_c1 = nullptr;
    platform::ui::UIText* m_txtMapId = nullptr;
    platform::ui::UIButton* m_btnMark = nullptr;
    platform::ui::UIButton* m_btnMark2 = nullptr;
    platform::ui::UIObject* m_nodeBase = nullptr;
    platform::ui::UIButton* m_btnNew = nullptr;
    platform::ui::UIButton* m_btnSave = nullptr;
    platform::ui::UIButton* m_btnLoad = nullptr;
    platform::ui::UIInput* m_inputName = nullptr;
    platform::ui::UIInput* m_input2 = nullptr;
    platform::ui::UIButton* m_btnChange = nullptr;
    platform::ui::UIInput* m_inputChange = nullptr;
    platform::ui::UIObject* m_nodeBtn = nullptr;
    platform::ui::UIObject* m_nodeDraw = nullptr;
    UI_MapItemModView* m_modView = nullptr;
    platform::ui::UIComboBox* m_boxS1 = nullptr;
    platform::ui::UIComboBox* m_boxS2 = nullptr;
    platform::ui::UIComboBox* m_boxS3 = nullptr;
    platform::ui::UIList* m_list = nullptr;
    platform::ui::UIObject* m_nodeAdd = nullptr;
    UI_MapFossilModView* m_modF = nullptr;
    platform::ui::UIComboBox* m_boxF = nullptr;
    platform::ui::UIComboBox* m_boxGroup = nullptr;
    platform::ui::UIList* m_listF = nullptr;
    platform::ui::UIObject* m_nodeFossil = nullptr;
    platform::ui::UIObject* m_nodeUI = nullptr;
    platform::ui::UIObject* m_bg = nullptr;
    platform::ui::UIObject* m_winScene = nullptr;
    platform::ui::UIText* m_txtMessage = nullptr;  // the message line, in its strip under the scene area
    platform::ui::UIButton* m_btnPlay = nullptr;   // 试玩: play the level (may be missing)

private:
    void OnTouchBegin(platform::ui::EventContext& ev);
    void OnTouchMove(platform::ui::EventContext& ev);
    void OnTouchEnd(platform::ui::EventContext& ev);
    void OnKeyDown(platform::ui::EventContext& ev);
    void OnWheel(platform::ui::EventContext& ev);
    void Paint();
    void MoveCamera();
    bool CtrlHeld() const;
    bool HasLevel();
    // After an undo or redo: panels that may show what it took back are closed; `message` says which step.
    void AfterUndo(const std::string& message);
    void OpenAndRemember(const std::string& id);
    void RenderItemCell(int index, platform::ui::UIObject* cell);
    void RenderFossilCell(int index, platform::ui::UIObject* cell);
    LevelPlayer* levelPlayer_ = nullptr;  // on "Game"; null in scenes without one
    std::string defaultHint_;
    std::weak_ptr<platform::ui::UIObject> focusRoot_;  // the stage whose touches return the focus
    int focusListener_ = 0;
    std::shared_ptr<platform::ui::UIWindow> recoveryWindow_;  // the restore offer while it is shown
};

}  // namespace MapEditor
