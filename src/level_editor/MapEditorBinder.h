// Ties the components of the editor's UI package to the editor's classes.
#pragma once

namespace MapEditor {

class MapEditorBinder {
public:
    // Registers the seven bindings with the UI toolkit; call once, after the package has been added
    // and before the main view is created.
    static void BindAll();
};

}  // namespace MapEditor
