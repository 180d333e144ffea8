// The loaded packages, addresses, the classes bound to them, and building objects from descriptions.
#include "platform/ui/UIPackage.h"

#include <algorithm>
#include <filesystem>

#include "platform/bundle/AssetBundle.h"
#include "platform/engine/EngineLog.h"
#include "platform/fs/Files.h"
#include "platform/render/ImageFile.h"
#include "platform/ui/PackageReader.h"
#include "platform/ui/ScrollPane.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIList.h"
#include "platform/ui/UILoader.h"
#include "platform/ui/UIText.h"

namespace platform::ui {
namespace {

// Folders, bundles and file maps all end in AddPackageFromFiles, which parses and checks
// everything before the package enters one process-wide list. Addresses are resolved by searching
// that list, and NewObject turns the item found into an object. For a component it runs Construct,
// whose BuildChild calls come back to NewObject for nested components. Items belong to their
// package, so pointers to them last only while it stays loaded. Bound classes and hooks are looked
// up at creation, so they must be registered before the objects are made.
std::vector<std::unique_ptr<UIPackage>>& Loaded() {
    static std::vector<std::unique_ptr<UIPackage>> packages;
    return packages;
}

// Creators choose the class that is built, while hooks run on the built component. Both are keyed
// by the address string exactly as registered.
struct Extensions {
    std::map<std::string, UIObjectFactory::Creator> creators;
    std::map<std::string, std::function<void(UIComponent&)>> hooks;
};
Extensions& TheExtensions() {
    static Extensions e;
    return e;
}

// How many component builds are under way inside one another; NewObject raises and lowers it.
int& BuildDepth() {
    static int depth = 0;
    return depth;
}

// Objects made since the outermost build began.
size_t& BuildObjects() {
    static size_t made = 0;
    return made;
}

// Counts one object of the build in progress (`file` is the component file that asks for it).
void CountBuildObject(const std::string& file) {
    if (BuildDepth() == 0) return;
    if (++BuildObjects() > kMaxBuildObjects)
        throw UIPackageError(file + ": the build makes more than " + std::to_string(kMaxBuildObjects) +
                             " objects, the limit of one build (components that hold many of each other?)");
}

// Nine-slice insets must fit in the picture they cut: wider ones made every draw of it fail.
void CheckInsets(const ImageSource& image, const std::string& where, const std::string& picture) {
    if (!image.grid) return;
    const Margin& g = *image.grid;
    if (g.left + g.right <= image.region.width && g.top + g.bottom <= image.region.height) return;
    auto num = [](float v) { return std::to_string(static_cast<int>(v)); };
    throw UIPackageError(where + ".scale9: the insets [" + num(g.left) + ", " + num(g.top) + ", " + num(g.right) +
                         ", " + num(g.bottom) + "] do not fit in " + picture + " (" + num(image.region.width) + " x " +
                         num(image.region.height) + ")");
}

}  // namespace

std::string PackageItem::url() const { return "ui://" + (owner ? owner->id() : std::string()) + id; }

// --- loading

UIPackage* UIPackage::AddPackage(const std::string& folder) {
    namespace fsys = std::filesystem;
    std::error_code ec;
    if (!fsys::is_directory(folder, ec)) throw UIPackageError(folder + ": not a package folder");
    std::map<std::string, std::string> files;
    for (auto it = fsys::recursive_directory_iterator(folder, ec); !ec && it != fsys::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Paths are made relative with forward slashes on every platform, because the descriptor's
        // file names are matched against these keys as plain strings.
        const std::string rel = fsys::relative(it->path(), folder, ec).generic_string();
        try {
            files[rel] = fs::ReadAll(it->path().string());
        } catch (const std::exception& e) {
            throw UIPackageError(e.what());
        }
    }
    std::string source = fsys::path(folder).lexically_normal().filename().string();
    // A trailing slash leaves the last path part empty, so "ui/Main/" takes its name from the
    // parent path and still gives "Main".
    if (source.empty()) source = fsys::path(folder).lexically_normal().parent_path().filename().string();
    return AddPackageFromFiles(files, source);
}

UIPackage* UIPackage::AddPackageFromBundle(const std::string& bundlePath, uint64_t offset) {
    std::string error;
    auto bundle = AssetBundle::LoadFromFile(bundlePath, offset, &error);
    if (!bundle) throw UIPackageError(bundlePath + ": " + error);
    return AddPackageFromAssetBundle(*bundle);
}

UIPackage* UIPackage::AddPackageFromAssetBundle(const AssetBundle& bundle) {
    std::string error;
    std::map<std::string, std::string> files;
    // Every entry is read, including ones the descriptor does not mention, and a single failed
    // read abandons the whole package.
    for (const auto& entry : bundle.GetAllAssetNames()) {
        auto bytes = bundle.ReadEntry(entry, &error);
        if (!bytes) throw UIPackageError(bundle.name() + ": " + entry + ": " + error);
        files[entry] = std::move(*bytes);
    }
    return AddPackageFromFiles(files, bundle.name());
}

UIPackage* UIPackage::AddPackageFromFiles(const std::map<std::string, std::string>& files, const std::string& source) {
    auto fileName = [&](const std::string& f) { return source + "/" + f; };
    auto desc = files.find("package.json");
    if (desc == files.end())
        throw UIPackageError(fileName("package.json") + ": missing (every package has a descriptor)");
    Descriptor d = ReadDescriptor(desc->second, fileName("package.json"));
    if (UIPackage* existing = GetById(d.id)) return existing;  // added already

    auto pkg = std::make_unique<UIPackage>();
    pkg->id_ = d.id;
    pkg->name_ = d.name;
    pkg->source_ = source;
    std::map<std::string, PackageItem*> images;
    for (size_t i = 0; i < d.items.size(); ++i) {
        const DescriptorItem& di = d.items[i];
        const std::string where = fileName("package.json") + ": items[" + std::to_string(i) + "]";
        auto item = std::make_unique<PackageItem>();
        item->owner = pkg.get();
        item->type = di.type;
        item->id = di.id;
        item->name = di.name;
        item->file = di.file;
        if (di.type != PackageItemType::Sprite) {
            auto f = files.find(di.file);
            if (f == files.end()) throw UIPackageError(where + ".file: \"" + di.file + "\" is not in the package");
            if (di.type == PackageItemType::Component) {
                item->component = std::make_shared<ComponentDesc>(ReadComponent(f->second, fileName(di.file)));
            } else {
                auto img = std::make_shared<UiImage>();
                try {
                    img->pixels = std::make_shared<render::Image>(render::DecodePng(f->second, fileName(di.file)));
                } catch (const std::exception& e) {
                    throw UIPackageError(std::string(e.what()));
                }
                item->image = {img,
                               {0, 0, static_cast<float>(img->pixels->width), static_cast<float>(img->pixels->height)},
                               di.grid};
                CheckInsets(item->image, where, fileName(di.file));
                images[di.id] = item.get();
            }
        }
        pkg->items_.push_back(std::move(item));
    }
    // Sprites are cut from the images, wherever they stand in the list.
    for (size_t i = 0; i < d.items.size(); ++i) {
        const DescriptorItem& di = d.items[i];
        if (di.type != PackageItemType::Sprite) continue;
        const std::string where = fileName("package.json") + ": items[" + std::to_string(i) + "]";
        auto at = images.find(di.atlas);
        if (at == images.end()) throw UIPackageError(where + ".atlas: no image item \"" + di.atlas + "\"");
        const ImageSource& src = at->second->image;
        const Rect r = *di.rect;
        if (r.xMax() > src.region.width || r.yMax() > src.region.height)
            throw UIPackageError(where + ".rect: lies outside its image (" +
                                 std::to_string(static_cast<int>(src.region.width)) + " x " +
                                 std::to_string(static_cast<int>(src.region.height)) + ")");
        pkg->items_[i]->image = {src.image, r, di.grid};
        CheckInsets(pkg->items_[i]->image, where, "its rectangle");
    }
    // Sources inside the package must exist.
    for (auto& item : pkg->items_) {
        if (!item->component) continue;
        auto check = [&](const std::string& ref, const std::string& member) {
            if (ref.empty() || ref.rfind("ui://", 0) == 0 || ref.find('/') != std::string::npos) return;
            if (!pkg->GetItemByName(ref) && !pkg->GetItem(ref))
                throw UIPackageError(item->component->file + ": " + member + ": no item \"" + ref +
                                     "\" in the package");
        };
        const auto& cd = *item->component;
        for (size_t c = 0; c < cd.children.size(); ++c) {
            const ObjectDesc& o = cd.children[c];
            const std::string m = "children[" + std::to_string(c) + "]";
            if (o.type == ObjectType::Image || o.type == ObjectType::Component) check(o.src, m + ".src");
            if (o.type == ObjectType::List) check(o.defaultItem, m + ".defaultItem");
        }
        check(cd.popup, "comboBox.popup");
    }
    Loaded().push_back(std::move(pkg));
    return Loaded().back().get();
}

void UIPackage::RemovePackage(const std::string& idOrName) {
    // Removes every package whose id or name matches. Its items go with it, so package and item
    // pointers taken earlier, including `packageItem` in living components, must not be used
    // afterwards.
    std::erase_if(Loaded(),
                  [&](const std::unique_ptr<UIPackage>& p) { return p->id_ == idOrName || p->name_ == idOrName; });
}

void UIPackage::RemoveAllPackages() { Loaded().clear(); }

UIPackage* UIPackage::GetById(const std::string& id) {
    for (auto& p : Loaded())
        if (p->id_ == id) return p.get();
    return nullptr;
}

// Names need not be unique, unlike ids; with two packages of one name, the one loaded first is
// found.
UIPackage* UIPackage::GetByName(const std::string& name) {
    for (auto& p : Loaded())
        if (p->name_ == name) return p.get();
    return nullptr;
}

std::vector<UIPackage*> UIPackage::Packages() {
    std::vector<UIPackage*> out;
    for (auto& p : Loaded()) out.push_back(p.get());
    return out;
}

PackageItem* UIPackage::GetItem(const std::string& itemId) {
    for (auto& i : items_)
        if (i->id == itemId) return i.get();
    return nullptr;
}

PackageItem* UIPackage::GetItemByName(const std::string& itemName) {
    for (auto& i : items_)
        if (i->name == itemName) return i.get();
    return nullptr;
}

PackageItem* UIPackage::GetItemByURL(const std::string& url) {
    if (url.rfind("ui://", 0) != 0) return nullptr;
    const std::string rest = url.substr(5);
    // The first slash splits the names: "Main/Hero" looks for "Hero" in package "Main". Further
    // slashes stay in the item name.
    if (auto slash = rest.find('/'); slash != std::string::npos) {
        UIPackage* p = GetByName(rest.substr(0, slash));
        return p ? p->GetItemByName(rest.substr(slash + 1)) : nullptr;
    }
    // Package ids are not of one length: the package whose id starts the address and has the rest.
    for (auto& p : Loaded())
        if (rest.size() > p->id_.size() && rest.compare(0, p->id_.size(), p->id_) == 0)
            if (PackageItem* i = p->GetItem(rest.substr(p->id_.size()))) return i;
    return nullptr;
}

std::string UIPackage::GetItemURL(const std::string& packageName, const std::string& itemName) {
    UIPackage* p = GetByName(packageName);
    if (!p) return {};
    PackageItem* i = p->GetItemByName(itemName);
    return i ? i->url() : std::string();
}

std::shared_ptr<UIObject> UIPackage::CreateObject(const std::string& packageName, const std::string& itemName) {
    UIPackage* p = GetByName(packageName);
    // The package may be given by name or id, with the name tried first; the item is looked up by
    // name only.
    if (!p) p = GetById(packageName);
    if (!p) return nullptr;
    PackageItem* i = p->GetItemByName(itemName);
    return i ? UIObjectFactory::NewObject(*i) : nullptr;
}

std::shared_ptr<UIObject> UIPackage::CreateObjectFromURL(const std::string& url) {
    PackageItem* i = GetItemByURL(url);
    return i ? UIObjectFactory::NewObject(*i) : nullptr;
}

// Runs the same reader as loading and drops the result, so no package is added and the files it
// lists are not opened.
void UIPackage::CheckDescriptor(const std::string& text, const std::string& source) { ReadDescriptor(text, source); }

ComponentDesc UIPackage::ParseComponent(const std::string& text, const std::string& source) {
    return ReadComponent(text, source);
}

// --- building

namespace {

// An item named inside a package file: an address, "Package/Item", or an item of the same package.
std::string Resolve(const std::string& ref, const UIPackage& pkg) {
    if (ref.empty() || ref.rfind("ui://", 0) == 0) return ref;
    if (ref.find('/') != std::string::npos) return "ui://" + ref;
    auto& p = const_cast<UIPackage&>(pkg);
    // Names are tried before ids, so an item named like another item's id hides it.
    if (PackageItem* i = p.GetItemByName(ref)) return i->url();
    if (PackageItem* i = p.GetItem(ref)) return i->url();
    return ref;
}

GearProperty GearPropertyOf(const std::string& p) {
    if (p == "position") return GearProperty::Position;
    if (p == "size") return GearProperty::Size;
    if (p == "text") return GearProperty::Text;
    if (p == "icon") return GearProperty::Icon;
    if (p == "color") return GearProperty::Color;
    if (p == "look") return GearProperty::Look;
    return GearProperty::Visible;
}

UIObjectPtr BuildChild(const ObjectDesc& d, const UIPackage& pkg, const ComponentDesc& owner) {
    if (d.type != ObjectType::Component) CountBuildObject(owner.file);  // a component counts itself
    UIObjectPtr obj;
    switch (d.type) {
        case ObjectType::Graph: {
            auto g = std::make_shared<UIGraph>();
            g->shape = d.shape == "ellipse"   ? ShapeType::Ellipse
                       : d.shape == "polygon" ? ShapeType::Polygon
                       : d.shape == "empty"   ? ShapeType::Empty
                                              : ShapeType::Rect;
            g->fillColor = d.fill;
            g->lineSize = d.lineSize;
            g->lineColor = d.lineColor;
            g->points = d.points;
            obj = g;
            break;
        }
        case ObjectType::Image: {
            auto img = std::make_shared<UIImage>();
            img->SetIcon(Resolve(d.src, pkg));
            if (!img->source.image) EngineLog::Warning(owner.file + ": image " + d.name + ": no picture " + d.src);
            img->SetSize(img->source.region.width, img->source.region.height);
            if (d.color) img->tint = *d.color;
            obj = img;
            break;
        }
        case ObjectType::Text:
        case ObjectType::Input: {
            std::shared_ptr<UIText> t;
            if (d.type == ObjectType::Input) {
                auto in = std::make_shared<UIInput>();
                in->promptText = d.prompt;
                in->maxLength = d.maxLength;
                in->restrict = d.restrict;
                in->password = d.password;
                if (d.promptColor) in->promptColor = *d.promptColor;
                t = in;
            } else {
                t = std::make_shared<UIText>();
            }
            t->BeginUpdate();
            t->SetTextFormat(d.format);
            t->SetAutoSize(d.autoSize);
            t->SetSingleLine(d.singleLine);
            t->SetEllipsis(d.ellipsis);
            if (d.size) t->SetSize(d.size->x, d.size->y);
            t->SetText(d.text);
            t->EndUpdate();
            obj = t;
            break;
        }
        case ObjectType::Component: {
            obj = UIPackage::CreateObjectFromURL(Resolve(d.src, pkg));
            if (!obj) throw UIPackageError(owner.file + ": child \"" + d.name + "\": no component " + d.src);
            auto* c = dynamic_cast<UIComponent*>(obj.get());
            if (c) {
                for (auto& [ctrl, page] : d.controllerPages) {
                    Controller* k = c->GetController(ctrl);
                    if (!k)
                        throw UIPackageError(owner.file + ": child \"" + d.name + "\".pages: no controller \"" + ctrl +
                                             "\" in " + d.src);
                    const int pi = k->PageIndex(page);
                    if (pi < 0)
                        throw UIPackageError(owner.file + ": child \"" + d.name + "\".pages." + ctrl + ": no page \"" +
                                             page + "\"");
                    k->SetSelectedIndex(pi);
                }
            }
            if (d.title) obj->SetText(*d.title);
            if (d.icon) obj->SetIcon(Resolve(*d.icon, pkg));
            if (auto* b = dynamic_cast<UIButton*>(obj.get()); b && d.selected) b->SetSelected(*d.selected);
            if (auto* cb = dynamic_cast<UIComboBox*>(obj.get())) {
                if (d.items) cb->items = *d.items;
                if (d.values) cb->values = *d.values;
                cb->Refresh();
                if (d.selectedIndex) cb->SetSelectedIndex(*d.selectedIndex);
            }
            break;
        }
        case ObjectType::List: {
            auto l = std::make_shared<UIList>();
            l->defaultItem = Resolve(d.defaultItem, pkg);
            l->layout = d.layout;
            l->selectionMode = d.selectionMode;
            l->lineGap = d.lineGap;
            l->columnGap = d.columnGap;
            l->lineCount = d.lineCount;
            l->columnCount = d.columnCount;
            l->margin = d.listMargin;
            if (d.size) l->SetSize(d.size->x, d.size->y);
            l->overflow = OverflowType::Hidden;
            if (d.scroll) l->SetupScroll(*d.scroll, d.bounce, d.inertia, d.scrollBars);
            if (d.isVirtual) l->SetVirtual();
            for (auto& li : d.listItems) {
                UIObject* cell = l->AddItemFromPool(Resolve(li.url, pkg));
                if (!cell)
                    throw UIPackageError(owner.file + ": list \"" + d.name + "\": no item component " +
                                         (li.url.empty() ? d.defaultItem : li.url));
                if (!li.name.empty()) cell->name = li.name;
                if (!li.title.empty()) cell->SetText(li.title);
                if (!li.icon.empty()) cell->SetIcon(Resolve(li.icon, pkg));
                if (li.selected && *li.selected) l->AddSelection(l->numChildren() - 1);
            }
            obj = l;
            break;
        }
        case ObjectType::Loader: {
            auto ld = std::make_shared<UILoader>();
            ld->fill = d.fillType;
            ld->align = d.align;
            ld->valign = d.valign;
            ld->autoSize = d.autoSizeLoader;
            if (d.color) ld->tint = *d.color;
            if (d.size) ld->SetSize(d.size->x, d.size->y);
            ld->SetURL(Resolve(d.src, pkg));
            obj = ld;
            break;
        }
        case ObjectType::ModelHolder: obj = std::make_shared<UIModelHolder>(); break;
        case ObjectType::Group: obj = std::make_shared<UIGroup>(); break;
        default: obj = std::make_shared<UIGraph>(); break;
    }
    obj->name = d.name;
    obj->id = d.id;
    if (!d.data.empty()) obj->data = d.data;
    obj->tooltips = d.tooltips;
    if (d.size) obj->SetSize(d.size->x, d.size->y);
    obj->SetPosition(d.position.x, d.position.y);
    obj->SetPivot(d.pivot.x, d.pivot.y);
    obj->SetScale(d.scale.x, d.scale.y);
    obj->SetRotation(d.rotation);
    obj->SetAlpha(d.alpha);
    obj->SetVisible(d.visible);
    obj->SetTouchable(d.touchable && obj->touchable());
    if (d.type != ObjectType::Text || d.touchable) obj->SetTouchable(d.touchable);
    if (d.type == ObjectType::Text && d.gears.empty() && d.touchable)
        obj->SetTouchable(false);  // texts let touches through
    obj->SetGrayed(d.grayed);
    obj->anchors = d.anchors;
    return obj;
}

// The order matters: size and controllers first, then children, then the links between them, then
// pages, scrolling and transitions, and last the set-up of buttons, combo boxes and labels, which
// may look for finished children.
void Construct(UIComponent& c, const PackageItem& item) {
    const ComponentDesc& d = *item.component;
    const UIPackage& pkg = *item.owner;
    c.packageItem = &item;
    // Set while there are no children, so no anchors react; the children's described positions
    // already fit this size.
    c.SetSize(d.size.x, d.size.y);
    c.SetPivot(d.pivot.x, d.pivot.y);
    c.opaque = d.opaque;
    c.margin = d.margin;
    c.overflow = d.overflow;
    for (auto& cd : d.controllers) {
        Controller* k = c.AddController(cd.name);
        for (auto& p : cd.pages) k->AddPage(p);
        // Nothing exists yet that could respond to a page, so the selection is stored silently and
        // applied once below.
        k->SetSelectedIndexSilently(cd.selected);
    }
    // Runs parallel to `d.children`, so `built[i]` belongs to `d.children[i]` in the loops that
    // follow.
    std::vector<UIObjectPtr> built;
    for (auto& od : d.children) {
        UIObjectPtr o = BuildChild(od, pkg, d);
        built.push_back(o);
        c.AddChild(o);
    }
    // Groups and per-page properties name objects and controllers of this component.
    for (size_t i = 0; i < d.children.size(); ++i) {
        const ObjectDesc& od = d.children[i];
        // This needs all children built, because a group may stand after its members in the list.
        // If several groups share the name, the last one wins.
        if (!od.group.empty())
            for (auto& g : built)
                if (g->objectType() == ObjectType::Group && g->name == od.group)
                    built[i]->SetGroup(static_cast<UIGroup*>(g.get()));
        if (!od.relatedController.empty())
            if (auto* b = dynamic_cast<UIButton*>(built[i].get())) {
                b->relatedController = c.GetController(od.relatedController);
                b->relatedPageId = od.relatedPage;
            }
        for (auto& gd : od.gears) {
            Gear g;
            g.controller = c.GetController(gd.controller);
            g.property = GearPropertyOf(gd.property);
            for (auto& [page, value] : gd.pages) {
                const int pi = g.controller->PageIndex(page);
                if (pi < 0)
                    throw UIPackageError(d.file + ": children[" + std::to_string(i) + "].gears: controller \"" +
                                         gd.controller + "\" has no page \"" + page + "\"");
                // Page names become indexes here, since ApplyGears compares numbers. A value for
                // page "down", second in its controller, is stored under 1.
                g.pages.emplace_back(pi, value);
            }
            if (gd.defaultValue) {
                g.hasDefault = true;
                g.defaultValue = *gd.defaultValue;
            }
            built[i]->gears.push_back(std::move(g));
        }
    }
    for (auto& g : built)
        if (auto* grp = dynamic_cast<UIGroup*>(g.get())) grp->UpdateBounds();
    // Every controller is applied, even on its first page, because its selection was set silently.
    for (int k = 0; k < c.numControllers(); ++k) c.ApplyController(c.GetControllerAt(k));
    if (d.scroll) c.SetupScroll(*d.scroll, d.bounce, d.inertia, d.scrollBars);
    for (auto& td : d.transitions) {
        auto t = std::make_unique<Transition>(c, td.name);
        t->items = td.items;
        t->autoPlay = td.autoPlay;
        t->autoPlayTimes = td.autoPlayTimes;
        // Ownership moves to the component and `t` is empty afterwards, so the returned pointer is
        // used from here on.
        Transition* added = c.AddTransition(std::move(t));
        // Playback starts during construction, before any construct hook has run.
        if (added->autoPlay) added->Play({}, added->autoPlayTimes);
    }
    if (auto* b = dynamic_cast<UIButton*>(&c)) {
        b->mode = d.mode;
        b->sound = d.sound;
        b->soundVolumeScale = d.soundVolume;
        b->selectedTitle = d.selectedTitle;
        b->selectedIcon = Resolve(d.selectedIcon, pkg);
        // A described title wins. Otherwise the text already in the title object is handed to
        // SetTitle, so the button's title agrees with what its text child shows.
        if (!d.title.empty())
            b->SetTitle(d.title);
        else if (UIObject* t = b->titleObject())
            b->SetTitle(t->text());
        if (!d.icon.empty()) b->SetIcon(Resolve(d.icon, pkg));
        b->OnConstruct();
        // Selection comes after OnConstruct, once modes, titles and icons are all in place.
        b->SetSelected(d.selected);
    } else if (auto* cb = dynamic_cast<UIComboBox*>(&c)) {
        cb->items = d.items;
        cb->values = d.values;
        cb->visibleItemCount = d.visibleItemCount;
        cb->popupURL = Resolve(d.popup, pkg);
        // Called here for combo boxes, as for buttons above, so NewObject leaves both kinds out
        // when it calls OnConstruct. Labels get that call from NewObject.
        cb->OnConstruct();
    } else if (auto* l = dynamic_cast<UILabel*>(&c)) {
        if (!d.title.empty())
            l->SetTitle(d.title);
        else if (UIObject* t = l->titleObject())
            l->SetTitle(t->text());
        if (!d.icon.empty()) l->SetIcon(Resolve(d.icon, pkg));
    }
}

}  // namespace

void UIObjectFactory::SetPackageItemExtension(const std::string& url, Creator creator) {
    TheExtensions().creators[url] = std::move(creator);
}

// Hooks are looked up only under the item's own address, the form that PackageItem::url returns.
void UIObjectFactory::SetConstructHook(const std::string& url, std::function<void(UIComponent&)> hook) {
    TheExtensions().hooks[url] = std::move(hook);
}

// Affects objects made from now on; those already built keep their class.
void UIObjectFactory::RemoveExtension(const std::string& url) {
    TheExtensions().creators.erase(url);
    TheExtensions().hooks.erase(url);
}

void UIObjectFactory::Clear() {
    TheExtensions().creators.clear();
    TheExtensions().hooks.clear();
}

std::shared_ptr<UIObject> UIObjectFactory::NewObject(const PackageItem& item) {
    if (item.type != PackageItemType::Component) {
        auto img = std::make_shared<UIImage>();
        img->source = item.image;
        img->url = item.url();
        img->name = item.name;
        img->SetSize(item.image.region.width, item.image.region.height);
        return img;
    }
    struct Depth {
        Depth() {
            if (++BuildDepth() > 32) {
                --BuildDepth();
                throw UIPackageError("components nest more than 32 deep (a component that contains itself?)");
            }
            if (BuildDepth() == 1) BuildObjects() = 0;
        }
        ~Depth() { --BuildDepth(); }
    } depth;
    CountBuildObject(item.component->file);
    const std::string url = item.url();
    auto& ext = TheExtensions();
    std::shared_ptr<UIComponent> c;
    // A class bound to the address, or to "Package/Item".
    auto creator = ext.creators.find(url);
    if (creator == ext.creators.end()) creator = ext.creators.find("ui://" + item.owner->name() + "/" + item.name);
    if (creator != ext.creators.end()) c = creator->second();
    if (!c) {
        switch (item.component->extension) {
            case ObjectType::Button: c = std::make_shared<UIButton>(); break;
            case ObjectType::Label: c = std::make_shared<UILabel>(); break;
            case ObjectType::ComboBox: c = std::make_shared<UIComboBox>(); break;
            default: c = std::make_shared<UIComponent>(); break;
        }
    }
    c->name = item.name;
    Construct(*c, item);
    // Bound classes look up their children now (buttons and combo boxes already did their own set-up).
    if (!dynamic_cast<UIButton*>(c.get()) && !dynamic_cast<UIComboBox*>(c.get())) c->OnConstruct();
    auto hook = ext.hooks.find(url);
    if (hook != ext.hooks.end()) hook->second(*c);
    return c;
}

}  // namespace platform::ui
