// The item panel, the fossil panel and the list cell of the level editor.
#include "level_editor/UI_MapEditorPanels.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "assets/AssetManager.h"
#include "assets/PathUtils.h"
#include "level_editor/MapEditorUtils.h"
#include "level_editor/UI_MapEditorLabels.h"
#include "platform/engine/EngineLog.h"
#include "util/Utils.h"

namespace MapEditor {

using namespace platform::ui;
using platform::EngineLog;

namespace {
// Recurses through the children, because setting the layer on the root alone would leave the
// nested parts of a model on their old layers.
void SetLayer(platform::GameObject& obj, int layer) {
    obj.layer = layer;
    for (auto& child : obj.transform().children()) SetLayer(*child, layer);
}
}  // namespace

// Succeeds when the trimmed text is one integer that fits an int: " +7 " gives 7, while "", "7a"
// and "3000000000" fail. The value counts only on a true result, since "7a" has already stored 7
// in it.
bool ReadInt(const std::string& text, int& value) {
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    std::string s = text.substr(b, e - b + 1);
    // from_chars accepts a minus sign but not a plus, so a leading plus is taken off first.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// ---- Item panel ----

void UI_MapItemModView::OnConstruct() {
    m_c1 = GetControllerAt(0);
    // SetMapItemData switches this controller without testing it, so a package that lacks it is
    // refused here.
    if (!m_c1) throw std::runtime_error(resourceURL() + ": controller 0 is missing");
    m_txtName = ChildAt<UIText>(*this, 1, "a text");
    m_txtX = ChildAt<UIInput>(*this, 5, "an input");
    m_txtY = ChildAt<UIInput>(*this, 7, "an input");
    m_txtDif = ChildAt<UIInput>(*this, 10, "an input");
    m_nodeBase = ChildAt<UIObject>(*this, 11, "a group");
    m_txtBoom = ChildAt<UIInput>(*this, 14, "an input");
    m_nodeBigBoom = ChildAt<UIObject>(*this, 15, "a group");
    m_txtDes = ChildAt<UIText>(*this, 16, "a text");
    m_inputStr = ChildAt<UIInput>(*this, 19, "an input");
    m_nodeStr = ChildAt<UIObject>(*this, 20, "a group");
    m_btnDelete = ChildAt<UIButton>(*this, 21, "a button");
    m_btnDelete->onClick([this](EventContext&) { OnDelete(); });
    m_txtDif->onChanged([this](EventContext&) { OnLevelChanged(); });
    // The cell list and the extra text are taken over when focus leaves the field, so a half-typed
    // list is not parsed and written back under the cursor.
    m_txtBoom->AddEventListener(EventType::FocusOut, [this](EventContext&) { OnBombCellsChanged(); });
    m_inputStr->AddEventListener(EventType::FocusOut, [this](EventContext&) { OnExtraTextChanged(); });
}

// The key is stored first because SetMapItemData looks up the bomb cells by it. A cell without a
// record leaves the fields as they were, and the edit handlers then return early for that key.
void UI_MapItemModView::SetData(int cellKey) {
    key = cellKey;
    mapItemUI = mapEditorLoad->GetMapItemUI(cellKey);
    if (auto* rec = mapEditorLoad->GetMapItemData(cellKey)) SetMapItemData(*rec);
}

void UI_MapItemModView::SetMapItemData(const MapEdJSONItemData& record) {
    // The copy is replaced before the fields are filled, so a change event raised by setting the
    // level text finds an equal value in OnLevelChanged and stops there.
    mapItemData = record;
    auto* mgr = MapEditorCFGMgr::Instance();
    const SceneObjCFG& cfg = mgr->GetSceneObjCFG(record.id);
    m_txtName->SetText(cfg.editorName);
    m_txtX->SetText(std::to_string(record.x));
    m_txtY->SetText(std::to_string(record.y));
    m_txtDif->SetText(std::to_string(record.dif));
    const std::string des = mgr->GetModDes(cfg);
    m_txtDes->SetVisible(!des.empty());
    if (!des.empty()) m_txtDes->SetText(des);
    // Page 1 of the controller belongs to BigBoom items, whose cell list is kept apart from the
    // record and fetched by key; other types get page 0.
    if (cfg.Type == MapItemType::BigBoom) {
        m_c1->SetSelectedIndex(1);
        m_txtBoom->SetText(MapEditorUtils::List2LuaStr(mapEditorLoad->GetBigBoomExData(key).effKeys));
    } else {
        m_c1->SetSelectedIndex(0);
    }
    m_inputStr->SetText(record.exData);
}

// Text that is not an integer gives a warning and leaves both the level and the field alone, so
// the user can go on typing.
void UI_MapItemModView::OnLevelChanged() {
    if (!mapEditorLoad || !mapEditorLoad->GetMapItemData(key)) return;
    int value = 0;
    if (!ReadInt(m_txtDif->text(), value)) {
        EngineLog::Warning("【警告】等级填写异常");
        return;
    }
    if (value == mapItemData.dif) return;
    // The local copy changes before the field is rewritten below, so an event from that rewrite
    // meets the equality test above and does not loop.
    mapItemData.dif = value;
    mapEditorLoad->SetItemDif(key, value);
    m_txtDif->SetText(std::to_string(value));
}

// Splits the text at commas and drops the parts that ReadInt refuses: "3, x,,7" becomes the cells
// 3 and 7. Empty text hands over an empty list.
void UI_MapItemModView::OnBombCellsChanged() {
    if (!mapEditorLoad || !mapEditorLoad->IsTileHasObj(key)) return;
    std::vector<int> cells;
    const std::string text = m_txtBoom->text();
    size_t start = 0;
    // Start may equal the text length after a trailing comma; substr then yields an empty part,
    // which is skipped before the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        int k = 0;
        if (ReadInt(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), k))
            cells.push_back(k);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    mapEditorLoad->SetBigBoomCells(key, cells);
    // Writes the parsed list back, so dropped parts vanish from the field and the user sees which
    // numbers were understood.
    m_txtBoom->SetText(MapEditorUtils::List2LuaStr(cells));
}

void UI_MapItemModView::OnExtraTextChanged() {
    if (!mapEditorLoad || !mapEditorLoad->GetMapItemData(key)) return;
    mapItemData.exData = m_inputStr->text();
    mapEditorLoad->SetItemExData(key, mapItemData.exData);
}

// The panel closes even when no level component is set.
void UI_MapItemModView::OnDelete() {
    if (mapEditorLoad) mapEditorLoad->DeleteMapItem(key);
    SetVisible(false);
}

// ---- Fossil panel ----

void UI_MapFossilModView::OnConstruct() {
    m_txtName = ChildAt<UIText>(*this, 1, "a text");
    m_txtX = ChildAt<UIInput>(*this, 4, "an input");
    m_txtY = ChildAt<UIInput>(*this, 7, "an input");
    m_box = ChildAt<UIComboBox>(*this, 9, "a drop-down");
    m_btnDelete = ChildAt<UIButton>(*this, 13, "a button");
    m_btnDelete->onClick([this](EventContext&) { OnDelete(); });
    m_txtX->onChanged([this](EventContext&) { OnColumnChanged(); });
    m_box->onChanged([this](EventContext&) { OnRotationChanged(); });
}

// Needs a non-null piece. While filling_ is set, the two change handlers return at once, so
// showing a piece cannot turn or move it.
void UI_MapFossilModView::SetData(const std::shared_ptr<MapFossilObject>& piece) {
    fObj = piece;
    filling_ = true;
    m_txtName->SetText(piece->cfg.ClientName + "\n化石ID: " + std::to_string(piece->cfg.FossilId));
    m_txtX->SetText(std::to_string(piece->data->x));
    m_txtY->SetText(std::to_string(piece->data->y));
    // Entries stand in steps of 90 degrees, so 270 selects index 3. OnRotationChanged reads the
    // entry's text instead of its index, so entry n has to read n * 90 for the two to agree.
    m_box->SetSelectedIndex(piece->data->rotate / 90);
    filling_ = false;
}

// Asks the level component to turn the piece. If it refuses, the drop-down returns to the piece's
// stored rotation, with filling_ set so that this reset is not taken for another request.
void UI_MapFossilModView::OnRotationChanged() {
    if (filling_ || !fObj || !mapEditorLoad) return;
    int value = 0;
    if (m_box->selectedIndex() < 0 || !ReadInt(m_box->items.at(static_cast<size_t>(m_box->selectedIndex())), value))
        return;
    if (value == fObj->data->rotate) return;
    if (!mapEditorLoad->ChangeFossilRotate(fObj, value)) {
        filling_ = true;
        m_box->SetSelectedIndex(fObj->data->rotate / 90);
        filling_ = false;
    }
}

void UI_MapFossilModView::OnColumnChanged() {
    if (filling_ || !fObj || !mapEditorLoad) return;
    int value = 0;
    // Unfinished input such as "" or "-" is ignored without a warning, and so is the column the
    // piece already has.
    if (!ReadInt(m_txtX->text(), value) || value == fObj->data->x) return;
    // The piece moves to the new column when its cells there are free; otherwise the field goes back.
    if (!mapEditorLoad->MoveFossilColumn(fObj, value)) {
        filling_ = true;
        m_txtX->SetText(std::to_string(fObj->data->x));
        filling_ = false;
    }
}

void UI_MapFossilModView::OnDelete() {
    if (fObj && mapEditorLoad) mapEditorLoad->DeleteFossilByUser(fObj);
    SetVisible(false);
}

// ---- List cell ----

void UI_MapAddItem::OnConstruct() {
    UIButton::OnConstruct();
    m_iconSelect = ChildAt<UIObject>(*this, 0, "an image");
    m_loader = ChildAt<UIModelHolder>(*this, 1, "a model holder");
    m_txtName = ChildAt<UIText>(*this, 2, "a text");
}

// The index must be set before Show, which captures it to recognise late results. A missing width
// or height counts as one cell. Proportions up to 0.01 are passed as -1, because 0 would tell Show
// to ignore the model's own scale.
void UI_MapAddItem::Load(int i, const SceneObjCFG& c) {
    index = i;
    cfg1 = c;
    m_txtName->SetText(c.editorName);
    const std::string model = MapEditorCFGMgr::Instance()->GetThemeModel(c);
    const int w = c.size.size() > 0 ? c.size[0] : 1, h = c.size.size() > 1 ? c.size[1] : 1;
    Show(PathUtils::GetPrefabPath(model, MapEditorUtils::GetPathType(c.Type)), w, h,
         c.Proportion > 0.01f ? c.Proportion : -1.0f);
}

void UI_MapAddItem::Load2(int i, const SubFossilCFG& c) {
    index = i;
    cfg = c;
    m_txtName->SetText(c.ClientName);
    const int w = c.Size.size() > 0 ? c.Size[0] : 1, h = c.Size.size() > 1 ? c.Size[1] : 1;
    Show(PathUtils::GetPrefabPath(c.Model, PathType::Fossil), w, h, 0.0f);
}

// ownScale: < 0 the model's own x-scale, > 0 that times the proportion, 0 no own scale (fossils).
void UI_MapAddItem::Show(const std::string& path, int w, int h, float proportion) {
    // A cell can be loaded again for another entry, so the previous thumbnail goes at once and the
    // cell stays empty until the new model arrives.
    if (objInst && !objInst->destroyed()) platform::GameObject::DestroyImmediate(objInst);
    objInst.reset();
    // Each call takes a new ticket, so when two loads overlap, the earlier one no longer matches,
    // whichever finishes first.
    const uint64_t ticket = ++loading_;
    auto assets = AssetManager::Instance();
    if (!assets) return;
    // The callback holds the cell weakly, so a pending load does not keep it alive. This requires
    // the cell to be owned by a shared_ptr already.
    std::weak_ptr<UIObject> weak = shared_from_this();
    const int shownIndex = index;
    assets->LoadAssetGameObjectAsync(path, [weak, ticket, shownIndex, w, h, proportion](platform::GameObjectPtr model) {
        auto self = std::dynamic_pointer_cast<UI_MapAddItem>(weak.lock());
        // A result is dropped when the cell is gone or disposed, the load gave no model, or the
        // cell has since been asked to show something else.
        if (!self || self->disposed() || !model || ticket != self->loading_ || self->index != shownIndex) return;
        auto inst = Utils::CreateInstance(model);
        float s = proportion == 0.0f ? 1.0f : inst->transform().localScale.x;
        if (proportion > 0.0f) s *= proportion;
        // Fits the longer side into 80 units with integer division: a 2 by 3 item gives 80 / 3 =
        // 26. With an own scale of 0.5 and a proportion of 1.5, the final scale is 0.75 * 26 =
        // 19.5 on all axes.
        const int c = 80 / std::max(1, std::max(w, h));
        inst->transform().localScale = glm::vec3(s * static_cast<float>(c));
        inst->transform().localRotation = glm::quat(1, 0, 0, 0);
        inst->transform().localPosition = {0.0f, 0.0f, 100.0f};
        // On a layer of its own: the list cell shows it, the scene camera does not.
        SetLayer(*inst, kThumbnailLayer);
        // The thumbnail gets its own material, so nothing done to it reaches the placed items.
        for (auto& obj : std::vector<platform::GameObjectPtr>{inst})
            if (auto r = obj->GetComponent<platform::SpriteRenderer>(); r && r->sharedMaterial)
                r->sharedMaterial = std::make_shared<platform::Material>(*r->sharedMaterial);
        self->m_loader->SetModel(inst, 100, 100);
        // Kept so that the next Show or Dispose can destroy this instance.
        self->objInst = inst;
    });
}

void UI_MapAddItem::Dispose() {
    if (objInst && !objInst->destroyed()) platform::GameObject::DestroyImmediate(objInst);
    objInst.reset();
    UIButton::Dispose();
}

}  // namespace MapEditor
