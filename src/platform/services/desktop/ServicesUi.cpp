// The stand-ins' built-in UI package and the helpers that put its screens on the stage.
#include "platform/services/desktop/ServicesUi.h"

#include <algorithm>
#include <map>

#include "platform/ui/HostTexts.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace platform::services {
namespace {
// Holds a small UI package as JSON text and puts its screens on the stage. ShowOnStage first has
// EnsureServicesUi register the texts under one package name, then creates the named component,
// fits it to the UIRoot and adds it; RemoveFromStage takes it off again. The stage size is divided
// by these two constants to get the scale, so they must match the size written in the full-stage
// screens. The overlay and picker classes find children by the names in the JSON and skip a child
// they can't find, so a renamed child loses its text or click without an error.
constexpr float kDesignWidth = 1080, kDesignHeight = 1920;

// Designed for a 1080x1920 stage; the full-stage parts follow the stage's size through their anchors
// and the panels stay centred. The texts in the files are placeholders for the tables' (kTexts).
const char* const kPackage = R"({"id": "lkservices", "name": "LarkmoorServices", "items": [
  {"name": "AdOverlay"}, {"name": "SavedGamePicker"}, {"name": "SavedGameRow"}, {"name": "Button"}]})";

// Shared by the overlay's "skip" and the picker's "cancel", which replace the title "OK" with
// their own. The color gear names just "down" and "over", so the other two pages fall back to its
// default, the same color as the fill.
const char* const kButton = R"({"size": [240, 88], "extension": "button",
 "controllers": [{"name": "button", "pages": ["up", "down", "over", "selectedOver"]}],
 "children": [
  {"type": "graph", "name": "bg", "size": [240, 88], "fill": "#e8e2d0", "lineSize": 2, "lineColor": "#ffffff",
   "anchor": ["width", "height"],
   "gears": [{"controller": "button", "property": "color", "pages": {"down": "#b8b09a", "over": "#fff8e6"},
              "default": "#e8e2d0"}]},
  {"type": "text", "name": "title", "size": [240, 88], "autoSize": "none", "align": "center", "valign": "middle",
   "fontSize": 36, "color": "#20242c", "anchor": ["width", "height"]}
 ],
 "button": {"mode": "common", "title": "OK"}})";

// The centred parts are placed symmetrically in the design: the frame has 140 + 800 + 140 = 1080
// across and 560 + 800 + 560 = 1920 down. The "5" is a placeholder that UiAdOverlay::Begin
// replaces with the real number of seconds.
const char* const kAdOverlay = R"({"size": [1080, 1920], "opaque": true,
 "children": [
  {"type": "graph", "name": "bg", "size": [1080, 1920], "fill": "#0d0f16f0", "anchor": ["width", "height"]},
  {"type": "graph", "name": "frame", "position": [140, 560], "size": [800, 800], "fill": "#1d2a44",
   "lineSize": 6, "lineColor": "#f2c14e", "anchor": ["centerX", "centerY"]},
  {"type": "text", "name": "title", "position": [140, 640], "size": [800, 120], "autoSize": "none",
   "align": "center", "valign": "middle", "fontSize": 52, "color": "#f2c14e", "text": "Rewarded ad",
   "anchor": ["centerX", "centerY"]},
  {"type": "text", "name": "countdown", "position": [140, 820], "size": [800, 280], "autoSize": "none",
   "align": "center", "valign": "middle", "fontSize": 200, "color": "#ffffff", "text": "5",
   "anchor": ["centerX", "centerY"]},
  {"type": "text", "name": "hint", "position": [140, 1120], "size": [800, 80], "autoSize": "none",
   "align": "center", "valign": "middle", "fontSize": 32, "color": "#a9b4c8",
   "text": "The reward comes when the time is up", "anchor": ["centerX", "centerY"]},
  {"type": "component", "name": "skip", "src": "Button", "position": [800, 60], "size": [240, 88],
   "title": "Skip", "anchor": ["right"]}
 ]})";

// "list" and "empty" start at the same position; "empty" is hidden here and
// UiSavedGamePicker::Show reveals it when there are no entries. The list is 820 wide to match
// SavedGameRow and ends at 510 + 880 = 1390, which leaves 40 above the Cancel button at 1430.
const char* const kPicker = R"({"size": [1080, 1920], "opaque": true,
 "children": [
  {"type": "graph", "name": "dim", "size": [1080, 1920], "fill": "#000000b0", "anchor": ["width", "height"]},
  {"type": "graph", "name": "panel", "position": [90, 360], "size": [900, 1200], "fill": "#263142",
   "lineSize": 4, "lineColor": "#8fa3bf", "anchor": ["centerX", "centerY"]},
  {"type": "text", "name": "title", "position": [90, 390], "size": [900, 100], "autoSize": "none",
   "align": "center", "valign": "middle", "fontSize": 48, "color": "#ffffff", "text": "Saved games",
   "anchor": ["centerX", "centerY"]},
  {"type": "list", "name": "list", "position": [130, 510], "size": [820, 880], "defaultItem": "SavedGameRow",
   "lineGap": 12, "scroll": {"direction": "vertical", "bounce": false}, "anchor": ["centerX", "centerY"]},
  {"type": "text", "name": "empty", "position": [130, 510], "size": [820, 200], "autoSize": "none",
   "align": "center", "valign": "middle", "fontSize": 36, "color": "#a9b4c8", "text": "No saved games",
   "visible": false, "anchor": ["centerX", "centerY"]},
  {"type": "component", "name": "cancel", "src": "Button", "position": [420, 1430], "size": [240, 88],
   "title": "Cancel", "anchor": ["centerX", "centerY"]}
 ]})";

const char* const kRow = R"({"size": [820, 110], "extension": "button",
 "controllers": [{"name": "button", "pages": ["up", "down", "over", "selectedOver"]}],
 "children": [
  {"type": "graph", "name": "bg", "size": [820, 110], "fill": "#3a4a63",
   "gears": [{"controller": "button", "property": "color", "pages": {"down": "#5b7398", "over": "#46597a"},
              "default": "#3a4a63"}]},
  {"type": "text", "name": "title", "position": [30, 0], "size": [460, 110], "autoSize": "none", "valign": "middle",
   "fontSize": 40, "color": "#ffffff", "singleLine": true, "ellipsis": true},
  {"type": "text", "name": "time", "position": [490, 0], "size": [300, 110], "autoSize": "none", "align": "right",
   "valign": "middle", "fontSize": 30, "color": "#c7d2e2", "singleLine": true}
 ]})";
// What a player reads on the screens, from the host's tables in the application's language.
struct ScreenText {
    const char* component;
    const char* child;
    const char* key;
};
constexpr ScreenText kTexts[] = {
    {"AdOverlay", "title", "ad.title"},
    {"AdOverlay", "hint", "ad.hint"},
    {"AdOverlay", "skip", "ad.skip"},
    {"SavedGamePicker", "title", "picker.title"},
    {"SavedGamePicker", "empty", "picker.empty"},
    {"SavedGamePicker", "cancel", "picker.cancel"},
};

// The resize listener a shown screen has on the stage it was shown on.
struct StageListener {
    std::weak_ptr<ui::UIObject> stage;
    int id;
};

// Scaled so that the 1080x1920 design fits the stage, and sized so that it still covers it all.
void FitToStage(ui::UIComponent& screen, const ui::UIRoot& root) {
    const float w = std::max(root.width(), 1.0f), h = std::max(root.height(), 1.0f);
    const float scale = std::min(w / kDesignWidth, h / kDesignHeight);
    screen.SetScale(scale, scale);
    screen.SetSize(w / scale, h / scale);
}

}  // namespace

// Asks the toolkit by name instead of keeping a flag here, because a flag would still be set after
// the packages were removed.
void EnsureServicesUi() {
    if (ui::UIPackage::GetByName(kServicesUiPackage)) return;
    // The keys are the item names from kPackage plus ".json"; a new item needs an entry in both
    // places.
    ui::UIPackage::AddPackageFromFiles({{"package.json", kPackage},
                                        {"Button.json", kButton},
                                        {"AdOverlay.json", kAdOverlay},
                                        {"SavedGamePicker.json", kPicker},
                                        {"SavedGameRow.json", kRow}},
                                       kServicesUiPackage);
}

std::shared_ptr<ui::UIComponent> ShowOnStage(const std::string& component) {
    EnsureServicesUi();
    auto screen =
        std::dynamic_pointer_cast<ui::UIComponent>(ui::UIPackage::CreateObject(kServicesUiPackage, component));
    if (!screen) return nullptr;
    for (const ScreenText& t : kTexts)
        if (component == t.component)
            if (auto* child = screen->GetChild(t.child)) child->SetText(ui::HostText(t.key));
    auto& root = ui::UIRoot::Instance();
    FitToStage(*screen, root);
    // It covers the stage through every resize while it is shown.
    std::weak_ptr<ui::UIComponent> alive = screen;
    const int id = root.AddEventListener(ui::EventType::SizeChanged, [alive](ui::EventContext& ctx) {
        if (auto s = alive.lock(); s && s->parent() == ctx.sender) FitToStage(*s, *ui::UIRoot::Current());
    });
    screen->userData = StageListener{root.weak_from_this(), id};
    root.AddChild(screen);
    return screen;
}

void RemoveFromStage(const std::shared_ptr<ui::UIComponent>& screen) {
    if (!screen) return;
    auto* root = ui::UIRoot::Current();
    if (!root) return;
    if (const auto* l = std::any_cast<StageListener>(&screen->userData))
        if (auto stage = l->stage.lock()) stage->RemoveEventListener(l->id);
    screen->userData.reset();
    if (screen->parent() == root) root->RemoveChild(screen.get());
}

}  // namespace platform::services
