// The level editor's main view: modes, pointer, keys and wheel, lists, panels, and the level commands.
#include "level_editor/UI_MapEdMainView.h"

#include <fmt/format.h>

#include <filesystem>

#include "level_editor/LevelPlayer.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorUtils.h"
#include "level_editor/UI_MapEditorLabels.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Physics.h"
#include "platform/render/Keys.h"
#include "platform/ui/HostTexts.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIWindow.h"

namespace MapEditor {

using namespace platform::ui;
using platform::EngineLog;

namespace {

constexpr int kTab = 9, kSpace = 32, kKeyS = 115, kKeyY = 121, kKeyZ = 122;
const int kF5 = platform::render::KeyFromName("F5");

// A stage point in the cameras' screen space.
glm::vec2 StageToScreen(glm::vec2 stage) { return UIRoot::Instance().StageToScreen(stage); }

// The 25 levels the "gm" command re-saves, in this order.
std::vector<std::string> BatchIds() {
    std::vector<std::string> ids;
    for (int i = 1001; i <= 1020; ++i) ids.push_back(std::to_string(i));
    for (const char* id : {"2001", "2002", "9901", "997", "999"}) ids.push_back(id);
    return ids;
}

// Empty parts are kept, so the count is separators plus one: "1005||20" gives three parts and ""
// gives one empty part. The callers' size checks depend on this.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void UI_MapEdMainView::OnConstruct() {
    m_cState = GetControllerAt(0);
    m_cDrawState = GetControllerAt(1);
    m_c1 = GetControllerAt(2);
    if (!m_cState || !m_cDrawState || !m_c1)
        throw std::runtime_error(resourceURL() + ": controllers 0 to 2 are needed");
    m_txtMapId = ChildAt<UIText>(*this, 7, "a text");
    m_btnMark = ChildAt<UIButton>(*this, 8, "a button");
    m_btnMark2 = ChildAt<UIButton>(*this, 9, "a button");
    m_nodeBase = ChildAt<UIObject>(*this, 11, "a group");
    m_btnNew = ChildAt<UIButton>(*this, 12, "a button");
    m_btnSave = ChildAt<UIButton>(*this, 13, "a button");
    m_btnLoad = ChildAt<UIButton>(*this, 14, "a button");
    m_inputName = ChildAt<UIInput>(*this, 16, "an input");
    m_input2 = ChildAt<UIInput>(*this, 19, "an input");
    m_btnChange = ChildAt<UIButton>(*this, 20, "a button");
    m_inputChange = ChildAt<UIInput>(*this, 22, "an input");
    m_nodeBtn = ChildAt<UIObject>(*this, 23, "a group");
    m_nodeDraw = ChildAt<UIObject>(*this, 28, "a group");
    m_modView = ChildAt<UI_MapItemModView>(*this, 30, "the item panel");
    m_boxS1 = ChildAt<UIComboBox>(*this, 33, "a drop-down");
    m_boxS2 = ChildAt<UIComboBox>(*this, 35, "a drop-down");
    m_boxS3 = ChildAt<UIComboBox>(*this, 37, "a drop-down");
    m_list = ChildAt<UIList>(*this, 40, "a list");
    m_nodeAdd = ChildAt<UIObject>(*this, 42, "a group");
    m_modF = ChildAt<UI_MapFossilModView>(*this, 44, "the fossil panel");
    m_boxF = ChildAt<UIComboBox>(*this, 46, "a drop-down");
    m_boxGroup = ChildAt<UIComboBox>(*this, 48, "a drop-down");
    m_listF = ChildAt<UIList>(*this, 51, "a list");
    m_nodeFossil = ChildAt<UIObject>(*this, 53, "a group");
    m_nodeUI = ChildAt<UIObject>(*this, 54, "a group");
    m_bg = ChildAt<UIObject>(*this, 55, "a shape");
    // The view's own controls beyond the documented ones are found by name: the message line, and
    // the play button (F5 plays without it).
    m_txtMessage = GetChildAs<UIText>("sceneHint");
    if (!m_txtMessage) throw std::runtime_error(resourceURL() + ": the text sceneHint (the message line) is missing");
    m_btnPlay = GetChildAs<UIButton>("btnPlay");
    m_winScene = ChildAt<UIObject>(*this, 57, "a group");
    defaultHint_ = m_txtMessage->text();
    layerMaskMapTile = platform::LayerMask::GetMask({"MapTile"});

    if (auto game = platform::GameObject::Find("Game")) {
        if (auto load = game->GetComponent<MapEditorLoad>()) mapEdLoad = load.get();
        if (auto player = game->GetComponent<LevelPlayer>()) {
            levelPlayer_ = player.get();
            levelPlayer_->onMessage = [this](const std::string& line) { Tell(line); };
        }
    }
    if (auto cam = platform::GameObject::Find("Main Camera")) {
        if (auto c = cam->GetComponent<platform::Camera>()) {
            MainCamera = c.get();
            MainCameraPos = MainCamera->transform()->localPosition;
            MainCameraPos.y = 8;
            MoveCamera();
        }
    }

    m_btnNew->onClick([this](EventContext&) { NewLevel(); });
    m_btnLoad->onClick([this](EventContext&) { OpenLevel(); });
    m_btnSave->onClick([this](EventContext&) { Save(); });
    if (m_btnPlay) m_btnPlay->onClick([this](EventContext&) { PlayLevel(); });
    m_btnChange->onClick([this](EventContext&) { ChangeRows(); });
    m_bg->AddEventListener(EventType::TouchBegin, [this](EventContext& ev) { OnTouchBegin(ev); });
    m_bg->AddEventListener(EventType::TouchMove, [this](EventContext& ev) { OnTouchMove(ev); });
    m_bg->AddEventListener(EventType::TouchEnd, [this](EventContext& ev) { OnTouchEnd(ev); });
    m_bg->AddEventListener(EventType::KeyDown, [this](EventContext& ev) { OnKeyDown(ev); });
    m_bg->AddEventListener(EventType::SizeChanged, [this](EventContext&) { FitLevel(); });
    AddEventListener(EventType::MouseWheel, [this](EventContext& ev) { OnWheel(ev); });
    m_cState->onChanged([this](EventContext&) { OnModeChanged(); });
    for (auto* box : {m_boxS1, m_boxS2, m_boxS3}) box->onChanged([this](EventContext&) { RefillItemList(); });
    m_boxF->onChanged([this](EventContext&) { RefillFossilList(); });
    m_boxGroup->onChanged([this](EventContext&) {
        int id = 0;
        if (!ReadInt(m_boxGroup->text(), id) || !mapEdLoad) return;
        nowFossilGroupId = id;
        mapEdLoad->LoadFossil(id);
    });
    m_btnMark->onChanged([this](EventContext&) {
        if (mapEdLoad) mapEdLoad->mapTileNode2->SetActive(m_btnMark->selected());
    });
    m_btnMark2->onChanged([this](EventContext&) {
        if (mapEdLoad) mapEdLoad->mapItemNode->SetActive(m_btnMark2->selected());
    });

    // Keys go to the scene area unless a text field takes them: after every touch, whatever it
    // touched (a button, a drop-down entry, the panel's background), the focus comes back to it.
    auto& root = UIRoot::Instance();
    focusRoot_ = root.weak_from_this();
    focusListener_ = root.AddEventListener(EventType::TouchEnd, [this](EventContext&) { FocusScene(); });

    m_modView->SetMapEdLoad(mapEdLoad);
    m_modF->SetMapEdLoad(mapEdLoad, this);
    m_modView->SetVisible(false);
    m_modF->SetVisible(false);
    if (mapEdLoad) {
        mapEdLoad->onMessage = [this](platform::LogLevel, const std::string& text) { ShowMessage(text); };
        mapEdLoad->onLevelBuilt = [this] { FitLevel(); };
        const std::string state = GetEditorStatePath();
        if (FileExists(state)) {
            try {
                const std::string id = ReadEditorState(state).mapId;
                if (!id.empty()) {
                    mapEdLoad->Load(id);
                    m_txtMapId->SetText(id);
                }
                // The restore offer comes once the view is on the stage (EditorUiHost::ShowMainView).
            } catch (const std::exception& e) {
                EngineLog::Error(e.what());
            }
        }
    }
}

// ---- Modes and lists ----

void UI_MapEdMainView::OnModeChanged() {
    // The page number is cast straight to the mode, so the order of the controller's pages must
    // match the OpState values.
    opState = static_cast<OpState>(m_cState->selectedIndex());
    auto* cfg = MapEditorCFGMgr::Instance();
    // Filled on the first visit to the mode only. The flag is set before the boxes get their items
    // because RefillItemList returns at once while it is false; with no configuration it stays
    // false and the next mode change tries again.
    if (opState == OpState::Add && !hasInitAddList && cfg) {
        hasInitAddList = true;
        m_boxS1->SetItems(cfg->list_type);
        m_boxS2->SetItems(cfg->list_subtype);
        m_boxS3->SetItems(cfg->list_actId);
        for (auto* box : {m_boxS1, m_boxS2, m_boxS3}) box->SetSelectedIndex(0);
        m_list->SetVirtual();
        m_list->itemRenderer = [this](int i, UIObject* cell) { RenderItemCell(i, cell); };
        m_list->AddEventListener(EventType::ClickItem, [this](EventContext& ev) {
            auto* cell = dynamic_cast<UI_MapAddItem*>(ev.data);
            if (!cell) return;
            nowAddIndex = cell->index;
            // A virtual list reuses its cells for other entries, so the comparison is by entry
            // index, not by cell; RenderItemCell sets the mark again for cells filled later.
            for (auto& c : m_list->children())
                if (auto* shown = dynamic_cast<UI_MapAddItem*>(c.get()))
                    shown->m_iconSelect->SetVisible(shown->index == nowAddIndex);
            SetAddType(OpAddType::TouchAdd);
        });
        RefillItemList();
    }
    if (opState == OpState::Fossil && !hasInitFList && cfg) {
        hasInitFList = true;
        m_boxF->SetItems(cfg->list_fossil);
        m_boxF->SetSelectedIndex(0);
        m_listF->SetVirtual();
        m_listF->itemRenderer = [this](int i, UIObject* cell) { RenderFossilCell(i, cell); };
        m_listF->AddEventListener(EventType::ClickItem, [this](EventContext& ev) {
            auto* cell = dynamic_cast<UI_MapAddItem*>(ev.data);
            if (!cell) return;
            nowFIndex = cell->index;
            for (auto& c : m_listF->children())
                if (auto* shown = dynamic_cast<UI_MapAddItem*>(c.get()))
                    shown->m_iconSelect->SetVisible(shown->index == nowFIndex);
            SetFossilType(OpFossilType::TouchAdd);
        });
        RefillFossilList();
    }
    canRotate = false;
    SetAddType(OpAddType::None);
    SetFossilType(OpFossilType::None);
}

// Only TouchAdd keeps nowAddIndex, so a caller choosing an entry sets the index first and then
// calls this. Any other state drops the choice and unmarks the cells, and only SelectOne shows the
// item panel.
void UI_MapEdMainView::SetAddType(OpAddType t) {
    opAddType = t;
    m_modView->SetVisible(t == OpAddType::SelectOne);
    if (t != OpAddType::TouchAdd) {
        nowAddIndex = -1;
        for (auto& c : m_list->children())
            if (auto* cell = dynamic_cast<UI_MapAddItem*>(c.get())) cell->m_iconSelect->SetVisible(false);
    }
}

void UI_MapEdMainView::SetFossilType(OpFossilType t) {
    opFossilType = t;
    m_modF->SetVisible(t == OpFossilType::SelectOne);
    if (t != OpFossilType::TouchAdd) {
        nowFIndex = -1;
        for (auto& c : m_listF->children())
            if (auto* cell = dynamic_cast<UI_MapAddItem*>(c.get())) cell->m_iconSelect->SetVisible(false);
    }
}

void UI_MapEdMainView::RefillItemList() {
    auto* cfg = MapEditorCFGMgr::Instance();
    if (!cfg || !hasInitAddList) return;
    try {
        // A lookup that throws shows its message and leaves an empty list. A new filter may also
        // give a shorter list than before, which is why nowAddIndex is checked against the size
        // again when used.
        showList = cfg->GetListByCond(m_boxS1->text(), m_boxS2->text(), m_boxS3->text());
    } catch (const std::exception& e) {
        ShowMessage(e.what());
        showList.clear();
    }
    m_list->SetNumItems(static_cast<int>(showList.size()));
    m_list->RefreshVirtualList();
}

void UI_MapEdMainView::RefillFossilList() {
    auto* cfg = MapEditorCFGMgr::Instance();
    if (!cfg || !hasInitFList) return;
    try {
        fossilList = cfg->GetSubFossilListByCond(m_boxF->text());
    } catch (const std::exception& e) {
        ShowMessage(e.what());
        fossilList.clear();
    }
    m_listF->SetNumItems(static_cast<int>(fossilList.size()));
    m_listF->RefreshVirtualList();
}

void UI_MapEdMainView::RenderItemCell(int index, UIObject* obj) {
    auto* cell = dynamic_cast<UI_MapAddItem*>(obj);
    if (!cell || index < 0 || index >= static_cast<int>(showList.size())) return;
    cell->m_iconSelect->SetVisible(index == nowAddIndex);
    cell->Load(index, *showList[static_cast<size_t>(index)]);
}

void UI_MapEdMainView::RenderFossilCell(int index, UIObject* obj) {
    auto* cell = dynamic_cast<UI_MapAddItem*>(obj);
    if (!cell || index < 0 || index >= static_cast<int>(fossilList.size())) return;
    cell->m_iconSelect->SetVisible(index == nowFIndex);
    cell->Load2(index, *fossilList[static_cast<size_t>(index)]);
}

// ---- Pointer, keys, wheel ----

int UI_MapEdMainView::CellAt(glm::vec2 screenPoint) const {
    // A result of -1 stands for no cell: no camera, or no tile hit within 100 units under the
    // pointer.
    if (!MainCamera) return -1;
    platform::RaycastHit hit;
    if (!platform::Physics::Raycast(MainCamera->ScreenPointToRay({screenPoint, 0.0f}), hit, 100.0f, layerMaskMapTile))
        return -1;
    auto* t = hit.transform();
    if (!t) return -1;
    int x = 0, y = 0;
    // The cell is read from the hit tile's own position, not from the point hit, so any spot on a
    // tile gives the same key.
    MapEditorUtils::GetTileByPos(t->localPosition.x, t->localPosition.y, x, y);
    return MapEditorUtils::GetTileKey(x, y);
}

bool UI_MapEdMainView::CtrlHeld() const {
    auto* engine = platform::Engine::Current();
    return engine && (engine->input().GetKey("Left Ctrl") || engine->input().GetKey("Right Ctrl"));
}

bool UI_MapEdMainView::HasLevel() {
    // A refusal also puts a hint in the message area, so this suits single actions; OnTouchMove
    // makes the same test silently because it runs over and over during a drag.
    if (mapEdLoad && !mapEdLoad->mapId.empty()) return true;
    ShowMessage("请先打开或新建一个关卡");
    return false;
}

void UI_MapEdMainView::Paint() {
    const int key = CellAt(drawPos);
    // Turns away -1, the miss from CellAt, and also key 0, which is column 0 of row 0. Page 1 of
    // the draw controller paints walkable, the others not walkable. Callers have already checked
    // that a level is open.
    if (key > 0) mapEdLoad->SetOneTile(key, m_cDrawState->selectedIndex() == 1);
}

void UI_MapEdMainView::OnTouchBegin(EventContext& ev) {
    drawPos = StageToScreen(ev.input.position);
    if (opState == OpState::Move) {
        ev.CaptureTouch();
        moveStartY = ev.input.position.y;
        return;
    }
    if (!HasLevel()) return;
    const int key = CellAt(drawPos);
    switch (opState) {
        case OpState::Draw:
            ev.CaptureTouch();
            mapEdLoad->BeginStroke("画格子");
            Paint();
            break;
        case OpState::Add:
            if (CtrlHeld()) {
                ev.CaptureTouch();
                mapEdLoad->BeginStroke("删除物件");
                if (mapEdLoad->IsTileHasObj(key)) mapEdLoad->DeleteMapItem(key);
            } else if (opAddType != OpAddType::TouchAdd) {
                if (key >= 1 && mapEdLoad->IsTileHasObj(key)) {
                    SetAddType(OpAddType::SelectOne);
                    m_modView->SetData(key);
                } else {
                    SetAddType(OpAddType::None);
                }
            } else if (nowAddIndex >= 0 && nowAddIndex < static_cast<int>(showList.size())) {
                ev.CaptureTouch();
                mapEdLoad->AddOpBegin(*showList[static_cast<size_t>(nowAddIndex)], key);
            }
            break;
        case OpState::Fossil:
            if (opFossilType != OpFossilType::TouchAdd) {
                if (auto piece = mapEdLoad->GetTileFossilObj(key)) {
                    SetFossilType(OpFossilType::SelectOne);
                    m_modF->SetData(piece);
                } else {
                    SetFossilType(OpFossilType::None);
                }
            } else if (nowFIndex >= 0 && nowFIndex < static_cast<int>(fossilList.size())) {
                ev.CaptureTouch();
                canRotate = true;
                mapEdLoad->OpFoBegin(key, *fossilList[static_cast<size_t>(nowFIndex)]);
            }
            break;
        default: break;
    }
}

void UI_MapEdMainView::OnTouchMove(EventContext& ev) {
    drawPos = StageToScreen(ev.input.position);
    if (opState == OpState::Move) {
        if (ev.input.position.y != moveStartY) {
            MainCameraPos.y += (ev.input.position.y - moveStartY) / 20.0f;
            MoveCamera();
            moveStartY = ev.input.position.y;
        }
        return;
    }
    if (!mapEdLoad || mapEdLoad->mapId.empty()) return;
    const int key = CellAt(drawPos);
    switch (opState) {
        case OpState::Draw: Paint(); break;
        case OpState::Add:
            if (CtrlHeld()) {
                if (mapEdLoad->IsTileHasObj(key)) mapEdLoad->DeleteMapItem(key);
            } else {
                mapEdLoad->AddOpMove(key, false);
            }
            break;
        case OpState::Fossil:
            if (opFossilType == OpFossilType::TouchAdd) mapEdLoad->OpFoMove(key);
            break;
        default: break;
    }
}

void UI_MapEdMainView::OnTouchEnd(EventContext& ev) {
    drawPos = StageToScreen(ev.input.position);
    if (!mapEdLoad) return;
    if (opState == OpState::Add && !CtrlHeld() && opAddType == OpAddType::TouchAdd) mapEdLoad->AddOpEnd();
    if (opState == OpState::Fossil) {
        canRotate = false;
        if (opFossilType == OpFossilType::TouchAdd) {
            mapEdLoad->OpFoMoveEnd();
            SetFossilType(OpFossilType::None);
        }
    }
    mapEdLoad->EndStroke();
}

void UI_MapEdMainView::FocusScene() {
    UIRoot* root = UIRoot::Current();
    if (!root) return;
    if (auto* input = dynamic_cast<UIInput*>(root->focus()); input && input->editable) return;
    root->SetFocus(m_bg);
}

void UI_MapEdMainView::Dispose() {
    if (auto root = focusRoot_.lock()) root->RemoveEventListener(focusListener_);
    focusRoot_.reset();
    UIComponent::Dispose();
}

void UI_MapEdMainView::OnKeyDown(EventContext& ev) {
    // A modal offer (restore or discard) is answered first: S must not save over it.
    if (UIRoot* root = UIRoot::Current(); root && root->hasModalWindow()) return;
    const int code = ev.input.keyCode;
    if (ev.input.ctrl && mapEdLoad) {
        if (code == kKeyZ && !ev.input.shift) {
            const std::string step = mapEdLoad->history().undoName();
            if (mapEdLoad->Undo())
                AfterUndo("撤销：" + step);
            else
                ShowMessage("没有可以撤销的操作");
            return;
        }
        if (code == kKeyY || (code == kKeyZ && ev.input.shift)) {
            const std::string step = mapEdLoad->history().redoName();
            if (mapEdLoad->Redo())
                AfterUndo("重做：" + step);
            else
                ShowMessage("没有可以重做的操作");
            return;
        }
    }
    if (code == kTab) {
        const int p = m_cState->selectedIndex();
        m_cState->SetSelectedIndex(p == 0 ? 2 : (p + 1) % m_cState->pageCount());
    } else if (code == kSpace) {
        if (opState == OpState::Fossil && opFossilType == OpFossilType::TouchAdd && canRotate) mapEdLoad->OpFoRotate();
    } else if (code == kKeyS) {
        Save();
    } else if (code == kF5) {
        PlayLevel();
    }
}

void UI_MapEdMainView::OnWheel(EventContext& ev) {
    MainCameraPos.y += ev.input.wheelDelta / -10.0f;
    MoveCamera();
}

void UI_MapEdMainView::MoveCamera() {
    if (MainCamera) MainCamera->transform()->localPosition = MainCameraPos;
}

void UI_MapEdMainView::FitLevel() {
    if (!MainCamera || !mapEdLoad) return;
    // The scene area on the screen (pixels, y up) and the grid in the level's units, with half a
    // cell around it.
    const Rect stage = m_bg->GlobalBounds();
    const glm::vec2 lo = StageToScreen({stage.x, stage.yMax()}), hi = StageToScreen({stage.xMax(), stage.y});
    const float areaW = hi.x - lo.x, areaH = hi.y - lo.y;
    const platform::Rect camera = MainCamera->pixelRect();
    if (areaW <= 0 || areaH <= 0 || camera.height <= 0) return;
    constexpr float kMargin = MapEditorCfg::tileHight * 0.5f;
    const float gridW = static_cast<float>(mapEdLoad->mapMaxX) * MapEditorCfg::tileWidth + 2 * kMargin;
    const float gridH = static_cast<float>(mapEdLoad->mapMaxY) * MapEditorCfg::tileHight + 2 * kMargin;
    // Pixels per unit: the whole grid, unless that leaves its cells under half the size they have
    // when it fills the area's width (a tall level); it then fills the width, bottom rows in view.
    const float fullWidth = areaW / gridW;
    const float whole = std::min(fullWidth, areaH / gridH);
    const bool tall = whole < 0.5f * fullWidth;
    const float k = tall ? fullWidth : whole;
    MainCamera->orthographicSize = camera.height / (2 * k);
    // The camera's height puts the grid's centre (or its bottom edge) at the area's centre (bottom).
    const float levelY = mapEdLoad->mapRoot->transform().localPosition.y;
    const float worldY = levelY + (tall ? -kMargin : gridH * 0.5f - kMargin);
    const float screenY = tall ? lo.y : (lo.y + hi.y) * 0.5f;
    MainCameraPos.y = worldY - (screenY - (camera.y + camera.height * 0.5f)) / k;
    MoveCamera();
    CenterLevel();
}

void UI_MapEdMainView::CenterLevel() {
    if (!MainCamera || !mapEdLoad) return;
    const glm::vec2 screen = StageToScreen(m_bg->parent()->LocalToGlobal({m_bg->x() + m_bg->width() * 0.5f, 0.0f}));
    const glm::vec3 world = MainCamera->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
    mapEdLoad->mapRoot->transform().localPosition.x = world.x;
}

void UI_MapEdMainView::AfterUndo(const std::string& message) {
    // The panels may show what the step took back.
    SetAddType(opAddType == OpAddType::SelectOne ? OpAddType::None : opAddType);
    SetFossilType(opFossilType == OpFossilType::SelectOne ? OpFossilType::None : opFossilType);
    Tell(message);
}

// ---- Level commands ----

void UI_MapEdMainView::NewLevel() {
    const auto parts = Split(m_inputName->text(), '|');
    int rows = 0;
    if (parts.size() != 3 || !ReadInt(parts[2], rows) || !IsLevelId(parts[0]) || rows < 1 || rows > kMaxLevelRows) {
        EngineLog::Warning("新建地图-输入格式错误");
        ShowMessage("新建地图-输入格式错误");
        return;
    }
    const std::string& id = parts[0];
    const std::string path = MapEditorUtils::GetMapJsonPath(id);
    if (FileExists(path)) {
        const std::string msg = fmt::format("地图id:{0}已存在，已为你打开", id);
        EngineLog::Warning(msg);
        ShowMessage(msg);
    } else {
        MapEdJSONData record;
        record.mapId = id;
        record.bgName = parts[1];
        record.bgHeight = rows;
        WriteWholeFile(path, LevelFileText(record));
    }
    OpenAndRemember(id);
}

void UI_MapEdMainView::OpenLevel() {
    const std::string id = m_input2->text();
    if (id.empty() || !mapEdLoad) return;
    if (IsLevelId(id) && FileExists(MapEditorUtils::GetMapJsonPath(id))) {
        OpenAndRemember(id);
        OfferRecovery(id);
    } else if (id == "gm") {
        EngineLog::Info("【地图编辑器--GM】");
        // Loads and saves each level in turn without WriteEditorState, so the level remembered for
        // the next start does not change. A level whose load leaves mapId empty is not saved, and
        // whatever the last load left stays open.
        for (const auto& batchId : BatchIds()) {
            mapEdLoad->Load(batchId);
            if (!mapEdLoad->mapId.empty()) mapEdLoad->SaveData();
        }
        m_txtMapId->SetText(mapEdLoad->mapId);
        ShowMessage("已重存全部关卡");
    } else {
        const std::string msg = "文件不存在" + (IsLevelId(id) ? MapEditorUtils::GetMapJsonPath(id) : id);
        EngineLog::Error(msg);
        ShowMessage(msg);
    }
}

void UI_MapEdMainView::OpenAndRemember(const std::string& id) {
    // Loads before the id is remembered, so an exception from Load leaves the remembered level as
    // it was. Both choices are dropped afterwards because a panel would still refer to the
    // previous level.
    mapEdLoad->Load(id);
    m_txtMapId->SetText(id);
    WriteEditorState(id);
    SetAddType(OpAddType::None);
    SetFossilType(OpFossilType::None);
}

void UI_MapEdMainView::ChangeRows() {
    const auto parts = Split(m_inputChange->text(), '|');
    int type = 0, line = 0;
    if (parts.size() != 2 || !ReadInt(parts[0], type) || !ReadInt(parts[1], line)) {
        EngineLog::Warning("修改地图-输入格式错误");
        ShowMessage("修改地图-输入格式错误");
        return;
    }
    if (!HasLevel()) return;
    // A row outside the level, or deleting the last row, would leave a level the grid cannot show;
    // one row past the most a level may have, a level that cannot be opened again.
    const int rows = mapEdLoad->mapData.bgHeight;
    if (line < 1 || line > rows + (type == 1 ? 1 : 0) || (type != 1 && rows <= 1)) {
        ShowMessage(fmt::format("修改地图-行号超出范围：1 到 {0}", type == 1 ? rows + 1 : rows));
        return;
    }
    if (type == 1 && rows >= kMaxLevelRows) {
        ShowMessage(fmt::format(fmt::runtime(HostText("rows.atMost")), kMaxLevelRows));
        return;
    }
    mapEdLoad->ChangeData(type, line);
    SetAddType(OpAddType::None);
    SetFossilType(OpFossilType::None);
}

void UI_MapEdMainView::OfferRecovery(const std::string& id) {
    if (!mapEdLoad || !mapEdLoad->HasRecovery(id)) return;
    auto content = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("MapEditor", "RecoverDialog"));
    if (!content) {
        ShowMessage(fmt::format(fmt::runtime(HostText("recovery.noDialog")), id));
        return;
    }
    if (auto* text = content->GetChildAs<UIText>("text"))
        text->SetText(fmt::format(fmt::runtime(HostText("recovery.text")), id));
    recoveryWindow_ = std::make_shared<UIWindow>();
    recoveryWindow_->modal = true;
    recoveryWindow_->SetContentPane(content);
    recoveryWindow_->SetSize(content->width(), content->height());
    auto close = [this] {
        if (recoveryWindow_) recoveryWindow_->Hide();
    };
    if (auto* b = content->GetChildAs<UIButton>("btnRestore")) {
        b->SetText(HostText("recovery.restore"));
        b->onClick([this, id, close](EventContext&) {
            // A recovery file that cannot be read stays where it is; the open level is untouched.
            try {
                mapEdLoad->RestoreRecovery(id);
                ShowMessage(HostText("recovery.restored"));
            } catch (const std::exception& e) {
                EngineLog::Error(e.what());
                ShowMessage(e.what());
            }
            close();
        });
    }
    if (auto* b = content->GetChildAs<UIButton>("btnDiscard")) {
        b->SetText(HostText("recovery.discard"));
        b->onClick([this, id, close](EventContext&) {
            mapEdLoad->DiscardRecovery(id);
            ShowMessage(HostText("recovery.discarded"));
            close();
        });
    }
    recoveryWindow_->Show();
    recoveryWindow_->Center();
}

void UI_MapEdMainView::Save() {
    if (!HasLevel()) return;
    mapEdLoad->SaveData();
    Tell("已保存 map_" + mapEdLoad->mapId);
}

void UI_MapEdMainView::PlayLevel() {
    if (!HasLevel()) return;
    if (!levelPlayer_) {
        Tell("试玩：这个编辑器没有游戏可以启动");
        return;
    }
    try {
        Tell(levelPlayer_->Play(*mapEdLoad));
    } catch (const std::exception& e) {
        EngineLog::Error(e.what());
        ShowMessage(std::string("试玩失败：") + e.what());
    }
}

void UI_MapEdMainView::Tell(const std::string& text) {
    EngineLog::Info(text);
    ShowMessage(text);
}

void UI_MapEdMainView::ShowMessage(const std::string& text) {
    if (m_txtMessage) m_txtMessage->SetText(text.empty() ? defaultHint_ : text);
}

std::string UI_MapEdMainView::Caption() const {
    if (!mapEdLoad || mapEdLoad->mapId.empty()) return "Larkmoor 关卡编辑器";
    // The star follows dirty() at the time of the call, so the caller has to ask again after an
    // edit or a save.
    return "Larkmoor 关卡编辑器 - map_" + mapEdLoad->mapId + (mapEdLoad->dirty() ? " *" : "");
}

}  // namespace MapEditor
