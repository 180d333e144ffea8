// What the level component needs from the editor's interface: the package and the main view at
// start, and the labels that float over grid rows and placed items. The editor's UI binding
// implements it on the UI toolkit; tests use a recording double.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/GameObject.h"

namespace MapEditor {

// The label over a placed item ("MapItemUI"): level, extra text and the level display.
class ItemLabel {
public:
    virtual ~ItemLabel() = default;
    virtual void SetDifText(const std::string& text) = 0;  // m_txtDif
    virtual void SetSpText(const std::string& text) = 0;   // m_txtSp
    virtual void SetLevelShown(bool shown) = 0;            // m_nLv
    virtual void Dispose() = 0;
};

// The row number over a grid cell ("MapTileUI").
class RowLabel {
public:
    virtual ~RowLabel() = default;
    virtual void Dispose() = 0;
};

class EditorUi {
public:
    virtual ~EditorUi() = default;
    // Adds the package "GUI_MapEd/MapEditor" and binds its component classes.
    virtual void AddPackageAndBind() = 0;
    // Creates the main view window over the whole interface root and shows it.
    virtual void ShowMainView() = 0;
    // A label made from its package component, moved into the scene's default layer and re-parented
    // under `node` at local (0, 0, -1), scale 0.008, no rotation.
    virtual std::shared_ptr<RowLabel> CreateRowLabel(platform::GameObject& node, const std::string& rowText) = 0;
    virtual std::shared_ptr<ItemLabel> CreateItemLabel(platform::GameObject& node) = 0;
};

}  // namespace MapEditor
