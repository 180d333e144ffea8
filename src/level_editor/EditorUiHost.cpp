// The editor's package, main view window and scene labels.
#include "level_editor/EditorUiHost.h"

#include "assets/PathUtils.h"
#include "level_editor/MapEditorBinder.h"
#include "level_editor/UI_MapEdMainView.h"
#include "level_editor/UI_MapEditorLabels.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISceneDisplay.h"

namespace MapEditor {

using namespace platform::ui;

namespace {

// Labels float just in front of what they label and above it in drawing order.
constexpr int kLabelOrder = 100;

// Hangs the component on a new scene object under `node`. The local values are set after SetParent
// because they are meant relative to the node; at scale 0.008, 125 units of the holder span one
// unit of the node. The holder is handed back through holderRef, so the label can reach it later.
void ShowInScene(const UIComponentPtr& component, platform::GameObject& node, platform::GameObjectRef& holderRef) {
    auto holder = platform::GameObject::Create(component->name.empty() ? "label" : component->name);
    holder->layer = 0;  // the scene's default layer
    holder->transform().SetParent(&node.transform(), false);
    holder->transform().localPosition = {0.0f, 0.0f, -1.0f};
    holder->transform().localScale = glm::vec3(0.008f);
    holder->transform().localRotation = glm::quat(1, 0, 0, 0);
    auto display = holder->AddComponent<UISceneDisplay>();
    display->sortingOrder = kLabelOrder;
    display->SetComponent(component);
    holderRef = holder;
}

}  // namespace

void EditorUiHost::AddPackageAndBind() {
    UIPackage::AddPackage(PathUtils::assetRoot() + "/GUI_MapEd/MapEditor");
    MapEditorBinder::BindAll();
}

void EditorUiHost::ShowMainView() {
    auto content = std::dynamic_pointer_cast<UIComponent>(UIPackage::CreateObject("MapEditor", "MapEdMainView"));
    if (!content) throw std::runtime_error("the MapEditor package has no component MapEdMainView");
    auto& root = UIRoot::Instance();
    window_ = std::make_shared<UIWindow>();
    window_->SetContentPane(content);
    window_->SetSize(root.width(), root.height());
    content->SetSize(root.width(), root.height());
    std::weak_ptr<UIWindow> weak = window_;
    root.AddEventListener(EventType::SizeChanged, [weak](EventContext&) {
        if (auto w = weak.lock()) {
            auto& r = UIRoot::Instance();
            w->SetSize(r.width(), r.height());
            if (w->contentPane()) w->contentPane()->SetSize(r.width(), r.height());
        }
    });
    window_->Show();
    if (auto* view = mainView()) view->FocusScene();
    // Offered over the main view, so it is the top-most window and takes the clicks.
    if (auto* view = mainView(); view && view->mapEdLoad) view->OfferRecovery(view->mapEdLoad->mapId);
}

// Null before ShowMainView has run, and also when the content pane is not a UI_MapEdMainView,
// which happens if the package was not bound to its classes before the view was created.
UI_MapEdMainView* EditorUiHost::mainView() const {
    return window_ ? dynamic_cast<UI_MapEdMainView*>(window_->contentPane()) : nullptr;
}

// The cast succeeds only if the package object was created as a UI_MapTileUI, so AddPackageAndBind
// has to come first. The row text is set before the label is placed in the scene.
std::shared_ptr<RowLabel> EditorUiHost::CreateRowLabel(platform::GameObject& node, const std::string& rowText) {
    auto label = std::dynamic_pointer_cast<UI_MapTileUI>(UIPackage::CreateObject("MapEditor", "MapTileUI"));
    if (!label) throw std::runtime_error("the MapEditor package has no component MapTileUI bound to its class");
    label->m_txtNum->SetText(rowText);
    ShowInScene(label, node, label->sceneHolder);
    return label;
}

// Follows the same path as CreateRowLabel but sets no text; the caller fills the label in through
// the ItemLabel methods.
std::shared_ptr<ItemLabel> EditorUiHost::CreateItemLabel(platform::GameObject& node) {
    auto label = std::dynamic_pointer_cast<UI_MapItemUI>(UIPackage::CreateObject("MapEditor", "MapItemUI"));
    if (!label) throw std::runtime_error("the MapEditor package has no component MapItemUI bound to its class");
    ShowInScene(label, node, label->sceneHolder);
    return label;
}

}  // namespace MapEditor
