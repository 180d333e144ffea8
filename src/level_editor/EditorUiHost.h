// The editor's interface on the UI toolkit: the package and its bindings, the main view in a window
// over the whole stage, and the labels shown in the scene over rows and items.
#pragma once

#include <memory>

#include "level_editor/EditorUi.h"
#include "platform/ui/UIWindow.h"

namespace MapEditor {

class UI_MapEdMainView;

class EditorUiHost : public EditorUi {
public:
    void AddPackageAndBind() override;
    void ShowMainView() override;
    std::shared_ptr<RowLabel> CreateRowLabel(platform::GameObject& node, const std::string& rowText) override;
    std::shared_ptr<ItemLabel> CreateItemLabel(platform::GameObject& node) override;

    UI_MapEdMainView* mainView() const;

private:
    std::shared_ptr<platform::ui::UIWindow> window_;
};

}  // namespace MapEditor
