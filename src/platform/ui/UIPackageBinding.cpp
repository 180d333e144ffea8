// UI.UIPackage and UI.UIObjectFactory: packages, objects made from them, classes for their items.
#include "platform/ui/UiBindingParts.h"

#include "platform/bundle/AssetBundle.h"
#include "platform/ui/UIPackage.h"

namespace platform::ui {

void BindUIPackage(lua::State& state) {
    lua::Bind<UIPackage>(state, "UI.UIPackage")
        .Getter("id", [](UIPackage* p) { return p->id(); })
        .Getter("name", [](UIPackage* p) { return p->name(); })
        .Static("AddPackage", [](std::string folder) { return UIPackage::AddPackage(folder); })
        .Static("AddPackage",
                [](std::shared_ptr<AssetBundle> bundle) {
                    if (!bundle) throw lua::BindingError("UIPackage.AddPackage: no bundle");
                    return UIPackage::AddPackageFromAssetBundle(*bundle);
                })
        .Static("RemovePackage", [](std::string idOrName) { UIPackage::RemovePackage(idOrName); })
        .Static("GetById", [](std::string id) { return UIPackage::GetById(id); })
        .Static("GetByName", [](std::string n) { return UIPackage::GetByName(n); })
        .Static("GetItemURL", [](std::string p, std::string i) { return UIPackage::GetItemURL(p, i); })
        .Static("CreateObject", [](std::string p, std::string i) { return UIPackage::CreateObject(p, i); })
        .Static("CreateObjectFromURL", [](std::string url) { return UIPackage::CreateObjectFromURL(url); });
}

void BindUIObjectFactory(lua::State& state) {
    lua::Bind<UIObjectFactory>(state, "UI.UIObjectFactory")
        .Static("SetPackageItemExtension", [](std::string url, std::function<void(ObjPtr)> onBuilt) {
            if (!onBuilt) {
                UIObjectFactory::RemoveExtension(url);
                return;
            }
            UIObjectFactory::SetConstructHook(url, [onBuilt](UIComponent& c) { onBuilt(c.shared_from_this()); });
        });
}

}  // namespace platform::ui
