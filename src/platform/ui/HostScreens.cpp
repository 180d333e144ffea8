// The host's built-in UI package and the helpers that put its screens on the stage.
#include "platform/ui/HostScreens.h"

#include <algorithm>
#include <map>

#include "platform/ui/HostTexts.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace platform::ui {
namespace {
constexpr float kDesignWidth = 1080, kDesignHeight = 1920;

// Designed for a 1080x1920 stage; the full-stage parts follow the stage's size through their anchors
// and the panels stay centred. The texts in the files are placeholders for the tables' (kTexts).
const char* const kPackage = R"({"id": "lkhost", "name": "LarkmoorHost", "items": [
  {"name": "AdOverlay"}, {"name": "SavedGamePicker"}, {"name": "SavedGameRow"}, {"name": "Button"},
  {"name": "ErrorScreen"}, {"name": "ErrorPanel"}, {"name": "ErrorBand"}]})";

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
// The error screens are laid out by their owner (ScreenFit::Legible): the positions here are those
// of a 720x1280 screen. Texts keep to the host's default font.
const char* const kErrorScreen = R"({"size": [720, 1280], "opaque": true,
 "children": [
  {"type": "graph", "name": "bg", "size": [720, 1280], "fill": "#15171d", "anchor": ["width", "height"]},
  {"type": "graph", "name": "bar", "size": [720, 8], "fill": "#e0564a", "anchor": ["width"]},
  {"type": "text", "name": "title", "position": [24, 32], "size": [672, 48], "autoSize": "none",
   "valign": "middle", "fontSize": 34, "color": "#ff8a80", "singleLine": true, "ellipsis": true},
  {"type": "text", "name": "message", "position": [24, 92], "size": [672, 32], "autoSize": "height",
   "fontSize": 24, "color": "#ffffff"},
  {"type": "text", "name": "traceback", "position": [24, 150], "size": [672, 1060], "autoSize": "none",
   "fontSize": 19, "color": "#b8c0cc", "lineSpacing": 4},
  {"type": "text", "name": "hint", "position": [24, 1228], "size": [672, 28], "autoSize": "none",
   "fontSize": 19, "color": "#8f9bb3", "singleLine": true, "ellipsis": true}
 ]})";

// A holder over the whole stage that lets touches through, with the band in it.
const char* const kErrorPanel = R"({"size": [720, 1280],
 "children": [
  {"type": "component", "name": "panel", "src": "ErrorBand", "position": [12, 12], "size": [696, 172]}
 ]})";

const char* const kErrorBand = R"({"size": [696, 172], "opaque": true,
 "children": [
  {"type": "graph", "name": "bg", "size": [696, 172], "fill": "#3b1518", "lineSize": 2, "lineColor": "#ff8a80",
   "anchor": ["width", "height"]},
  {"type": "text", "name": "title", "position": [16, 10], "size": [664, 34], "autoSize": "none", "valign": "middle",
   "fontSize": 24, "color": "#ff8a80", "singleLine": true, "ellipsis": true, "anchor": ["width"]},
  {"type": "text", "name": "message", "position": [16, 50], "size": [664, 84], "autoSize": "none",
   "fontSize": 20, "color": "#ffffff", "ellipsis": true, "anchor": ["width"]},
  {"type": "text", "name": "hint", "position": [16, 140], "size": [664, 24], "autoSize": "none",
   "fontSize": 16, "color": "#d9b8b8", "singleLine": true, "ellipsis": true, "anchor": ["width"]}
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
    {"ErrorScreen", "title", "error.title"},
    {"ErrorScreen", "hint", "error.copyHint"},
};

// The resize listener a shown screen has on the stage it was shown on.
struct StageListener {
    std::weak_ptr<UIObject> stage;
    int id;
};

struct Fitting {
    ScreenFit fit;
    std::function<void(UIComponent&)> layout;
};

// Scaled as `fit` says, and sized so that it still covers the whole stage.
void FitToStage(UIComponent& screen, const UIRoot& root, const Fitting& how) {
    const float w = std::max(root.width(), 1.0f), h = std::max(root.height(), 1.0f);
    float scale = std::min(w / kDesignWidth, h / kDesignHeight);
    if (how.fit == ScreenFit::Legible) {
        const glm::vec2 screenSize = root.screenSize();
        const float side = std::max(1.0f, std::min(screenSize.x, screenSize.y));
        const float pixelsPerUnit = std::clamp(side / 720.0f, 0.75f, 1.5f);
        scale = pixelsPerUnit / std::max(root.contentScaleFactor(), 1e-3f);
    }
    screen.SetScale(scale, scale);
    screen.SetSize(w / scale, h / scale);
    if (how.layout) how.layout(screen);
}

}  // namespace

void EnsureHostUi() {
    if (UIPackage::GetByName(kHostUiPackage)) return;
    UIPackage::AddPackageFromFiles({{"package.json", kPackage},
                                    {"Button.json", kButton},
                                    {"AdOverlay.json", kAdOverlay},
                                    {"SavedGamePicker.json", kPicker},
                                    {"SavedGameRow.json", kRow},
                                    {"ErrorScreen.json", kErrorScreen},
                                    {"ErrorPanel.json", kErrorPanel},
                                    {"ErrorBand.json", kErrorBand}},
                                   kHostUiPackage);
}

std::shared_ptr<UIComponent> ShowHostScreen(const std::string& component, ScreenFit fit,
                                            std::function<void(UIComponent&)> layout) {
    EnsureHostUi();
    auto screen = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject(kHostUiPackage, component));
    if (!screen) return nullptr;
    for (const ScreenText& t : kTexts)
        if (component == t.component)
            if (auto* child = screen->GetChild(t.child)) child->SetText(HostText(t.key));
    auto& root = UIRoot::Instance();
    auto how = std::make_shared<Fitting>(Fitting{fit, std::move(layout)});
    FitToStage(*screen, root, *how);
    // It covers the stage through every resize while it is shown.
    std::weak_ptr<UIComponent> alive = screen;
    const int id = root.AddEventListener(EventType::SizeChanged, [alive, how](EventContext& ctx) {
        if (auto s = alive.lock(); s && s->parent() == ctx.sender) FitToStage(*s, *UIRoot::Current(), *how);
    });
    screen->userData = StageListener{root.weak_from_this(), id};
    root.AddChild(screen);
    return screen;
}

void RemoveHostScreen(const std::shared_ptr<UIComponent>& screen) {
    if (!screen) return;
    auto* root = UIRoot::Current();
    if (!root) return;
    if (const auto* l = std::any_cast<StageListener>(&screen->userData))
        if (auto stage = l->stage.lock()) stage->RemoveEventListener(l->id);
    screen->userData.reset();
    if (screen->parent() == root) root->RemoveChild(screen.get());
}

}  // namespace platform::ui
