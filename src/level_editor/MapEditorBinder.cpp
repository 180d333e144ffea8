// The editor's package addresses and their classes.
#include "level_editor/MapEditorBinder.h"

#include "level_editor/UI_MapEdMainView.h"
#include "level_editor/UI_MapEditorLabels.h"
#include "level_editor/UI_MapEditorPanels.h"
#include "platform/ui/UIPackage.h"

namespace MapEditor {

namespace {
// Registers a factory that makes a new T for an address, so T needs a default constructor.
template <class T>
void Bind(const char* url) {
    platform::ui::UIObjectFactory::SetPackageItemExtension(url, [] { return std::make_shared<T>(); });
}
}  // namespace

// The addresses must match those in the package. EditorUiHost casts the objects it creates to
// these classes, so a wrong address makes its label creation throw.
void MapEditorBinder::BindAll() {
    Bind<UI_MapEdMainView>("ui://nsszwqf1ly131");
    Bind<UI_MapAddItem>("ui://nsszwqf1rojns");
    Bind<UI_MapItemModView>("ui://nsszwqf1rojnt");
    Bind<UI_ComboBox1_popup>("ui://nsszwqf1tg5311");
    Bind<UI_MapTileUI>("ui://nsszwqf1v049y");
    Bind<UI_MapFossilModView>("ui://nsszwqf1v049z");
    Bind<UI_MapItemUI>("ui://nsszwqf1ytpxv");
}

}  // namespace MapEditor
