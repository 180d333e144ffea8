// UI packages: a folder of hand-editable JSON files (the descriptor "package.json" and one file per
// component) and its PNG images, loaded from a loose folder or from the entries of a UI bundle.
// Components are addressed by "ui://<package id><item id>" and by package and component name; a class
// can be bound to an address so that every build of that component makes an instance of the class.
// The file format is described in docs/ui-packages.md.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/tween/Ease.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiTypes.h"

namespace platform {
class AssetBundle;
}

namespace platform::ui {

class UIObject;
class UIComponent;
class UIPackage;

// Objects one build of a component may make, its nested components and list items included: a few
// kilobytes of components that each hold several of the next would otherwise make millions.
inline constexpr size_t kMaxBuildObjects = 100000;

// A package or component file that cannot be used: names the file and the member.
class UIPackageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- What the files describe (read once when the package is added).

struct GearDesc {
    std::string controller;
    std::string property;                                  // visible, position, size, text, color, look, icon
    std::vector<std::pair<std::string, GearValue>> pages;  // page name or index -> value
    std::optional<GearValue> defaultValue;
};

struct ListItemDesc {
    std::string url, name, title, icon;
    std::optional<bool> selected;
};

struct ObjectDesc {
    ObjectType type = ObjectType::Graph;
    std::string name, id, group, data, tooltips;
    glm::vec2 position{0.0f};
    std::optional<glm::vec2> size;
    glm::vec2 pivot{0.0f}, scale{1.0f};
    float rotation = 0, alpha = 1;
    bool visible = true, touchable = true, grayed = false;
    unsigned anchors = 0;
    std::vector<GearDesc> gears;
    // graph
    std::string shape = "rect";
    Color fill{1, 1, 1, 1}, lineColor{0, 0, 0, 1};
    float lineSize = 0;
    std::vector<glm::vec2> points;
    // image, loader, component
    std::string src;  // address or item name
    std::optional<Color> color;
    // text, input
    std::string text;
    TextFormat format;
    AutoSizeType autoSize = AutoSizeType::Both;
    bool singleLine = false, ellipsis = false;
    std::string prompt, restrict;
    std::optional<Color> promptColor;
    int maxLength = 0;
    bool password = false;
    // component overrides
    std::optional<std::string> title, icon;
    std::optional<bool> selected;
    std::map<std::string, std::string> controllerPages;  // controller -> page
    std::optional<std::vector<std::string>> items, values;
    std::optional<int> selectedIndex;
    std::string relatedController, relatedPage;  // a controller of the parent a button click selects a page of
    // list
    std::string defaultItem;
    ListLayoutType layout = ListLayoutType::SingleColumn;
    ListSelectionMode selectionMode = ListSelectionMode::Single;
    float lineGap = 0, columnGap = 0;
    int lineCount = 0, columnCount = 0;
    bool isVirtual = false;
    std::vector<ListItemDesc> listItems;
    Margin listMargin;
    std::optional<ScrollType> scroll;
    bool bounce = true, inertia = true, scrollBars = true;
    // loader
    FillType fillType = FillType::None;
    AlignType align = AlignType::Left;
    VertAlignType valign = VertAlignType::Top;
    bool autoSizeLoader = false;
};

struct ControllerDesc {
    std::string name;
    std::vector<std::string> pages;
    int selected = 0;
};

struct ComponentDesc {
    std::string file;  // for messages
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 pivot{0.0f};
    ObjectType extension = ObjectType::Component;  // Component, Button, Label, ComboBox
    bool opaque = true;
    std::optional<ScrollType> scroll;
    bool bounce = true, inertia = true, scrollBars = true;
    OverflowType overflow = OverflowType::Visible;
    Margin margin;
    std::vector<ControllerDesc> controllers;
    std::vector<ObjectDesc> children;
    struct TransitionDesc {
        std::string name;
        bool autoPlay = false;
        int autoPlayTimes = 1;
        std::vector<TransitionItem> items;
    };
    std::vector<TransitionDesc> transitions;
    // button
    ButtonMode mode = ButtonMode::Common;
    std::string title, icon, sound, selectedTitle, selectedIcon;
    float soundVolume = 1;
    bool selected = false;
    std::string relatedController, relatedPage;
    // combo box
    std::vector<std::string> items, values;
    int visibleItemCount = 10;
    std::string popup;
};

enum class PackageItemType { Component, Image, Sprite };

struct PackageItem {
    UIPackage* owner = nullptr;
    PackageItemType type = PackageItemType::Component;
    std::string id, name, file;
    // images and sprites
    ImageSource image;
    // components
    std::shared_ptr<ComponentDesc> component;
    std::string url() const;
};

class UIPackage {
public:
    // Adds the package of a loose folder (editor mode). Throws UIPackageError.
    static UIPackage* AddPackage(const std::string& folder);
    // Adds a package from its files (name inside the package -> bytes), e.g. the entries of a UI bundle.
    // `source` names it in messages.
    static UIPackage* AddPackageFromFiles(const std::map<std::string, std::string>& files, const std::string& source);
    // Adds the package inside a UI bundle file (a bundle of `larkmoor pack --res`), read from `offset`.
    static UIPackage* AddPackageFromBundle(const std::string& bundlePath, uint64_t offset = 0);
    static UIPackage* AddPackageFromAssetBundle(const AssetBundle& bundle);
    static void RemovePackage(const std::string& idOrName);
    static void RemoveAllPackages();
    static UIPackage* GetById(const std::string& id);
    static UIPackage* GetByName(const std::string& name);
    static std::vector<UIPackage*> Packages();

    // "ui://<package id><item id>" or "ui://<package name>/<item name>"; null when unknown.
    static PackageItem* GetItemByURL(const std::string& url);
    static std::string GetItemURL(const std::string& packageName, const std::string& itemName);
    // Builds a component (or picture) by package and item name, or by address. Unknown names give null;
    // a bound class is used when one is registered for the item's address.
    static std::shared_ptr<UIObject> CreateObject(const std::string& packageName, const std::string& itemName);
    static std::shared_ptr<UIObject> CreateObjectFromURL(const std::string& url);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    PackageItem* GetItem(const std::string& itemId);
    PackageItem* GetItemByName(const std::string& itemName);
    const std::vector<std::unique_ptr<PackageItem>>& items() const { return items_; }

    // Parses a package descriptor / a component file (fuzz targets and the reader's tests).
    static void CheckDescriptor(const std::string& text, const std::string& source);
    static ComponentDesc ParseComponent(const std::string& text, const std::string& source);

private:
    std::string id_, name_, source_;
    std::vector<std::unique_ptr<PackageItem>> items_;
};

// Classes bound to package addresses.
class UIObjectFactory {
public:
    using Creator = std::function<std::shared_ptr<UIComponent>()>;
    // Every build of the component at `url` makes its object with `creator`.
    static void SetPackageItemExtension(const std::string& url, Creator creator);
    // Runs after every build of the component at `url` (script-side bindings).
    static void SetConstructHook(const std::string& url, std::function<void(UIComponent&)> hook);
    static void RemoveExtension(const std::string& url);
    static void Clear();
    // Builds the object a package item describes.
    static std::shared_ptr<UIObject> NewObject(const PackageItem& item);
};

}  // namespace platform::ui
