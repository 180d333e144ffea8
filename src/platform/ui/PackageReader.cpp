// The package file formats as record tables (the descriptor, components, one table per kind of child)
// and their readers: every member checked, every fault one message naming the file and the member
// ("MapEditor/Main.json: children[3].size: expected [width, height]").
#include "platform/ui/PackageReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>

#include "platform/json/Json.h"
#include "platform/json/Record.h"

namespace platform::ui {
namespace {

namespace json = platform::json;
using J = OrderedJson;
using json::Cursor;

// The largest coordinate, size, scale or time a file may give: beyond it a value is a slip, and
// floats no longer hold whole pixels.
constexpr double kMaxNumber = 1e7;

// --- The value shapes of the package files.

float NumberAt(const J& v, const Cursor& at) {
    if (!v.is_number()) at.Expected("a number", v);
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > kMaxNumber) at.Fail("number out of range");
    return static_cast<float>(d);
}

// Whole numbers print without a fraction in the reference ("`1`", not "`1.0`").
J NumberJson(float f) {
    if (f == std::floor(f)) return static_cast<long long>(f);
    return static_cast<double>(f);
}

template <size_t N>
std::array<float, N> NumbersAt(const J& v, const Cursor& at, const char* shape) {
    if (!v.is_array() || v.size() != N) at.Fail(std::string("expected ") + shape);
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = NumberAt(v[i], Cursor(at, i));
    return out;
}

json::Shape<float> Number() {
    return {"a number", [](const J& v, float& out, const Cursor& at) { out = NumberAt(v, at); }, NumberJson};
}

J PairJson(glm::vec2 p) { return J::array({NumberJson(p.x), NumberJson(p.y)}); }

json::Shape<glm::vec2> Point() {
    return {"`[x, y]`",
            [](const J& v, glm::vec2& out, const Cursor& at) {
                auto n = NumbersAt<2>(v, at, "[x, y]");
                out = {n[0], n[1]};
            },
            PairJson};
}

json::Shape<glm::vec2> Size() {
    return {"`[width, height]`",
            [](const J& v, glm::vec2& out, const Cursor& at) {
                auto n = NumbersAt<2>(v, at, "[width, height]");
                if (n[0] < 0 || n[1] < 0) at.Fail("a size must not be negative");
                out = {n[0], n[1]};
            },
            PairJson};
}

// Insets, as the files write them: [left, top, right, bottom].
json::Shape<Margin> Insets() {
    return {"`[left, top, right, bottom]`", [](const J& v, Margin& out, const Cursor& at) {
                auto n = NumbersAt<4>(v, at, "[left, top, right, bottom]");
                for (size_t i = 0; i < 4; ++i)
                    if (n[i] < 0) Cursor(at, i).Fail("must not be negative");
                out = {n[0], n[2], n[1], n[3]};
            }};
}

json::Shape<Rect> Area() {
    return {"`[x, y, width, height]`", [](const J& v, Rect& out, const Cursor& at) {
                auto n = NumbersAt<4>(v, at, "[x, y, width, height]");
                if (n[0] < 0 || n[1] < 0 || n[2] <= 0 || n[3] <= 0) at.Fail("must lie inside its image");
                out = {n[0], n[1], n[2], n[3]};
            }};
}

json::Shape<std::vector<glm::vec2>> Corners() {
    return {"`[[x, y], …]`", [](const J& v, std::vector<glm::vec2>& out, const Cursor& at) {
                if (!v.is_array() || v.size() < 3) at.Fail("expected at least three [x, y] points");
                static const auto point = Point();
                out.assign(v.size(), glm::vec2(0.0f));
                for (size_t i = 0; i < v.size(); ++i) point.read(v[i], out[i], Cursor(at, i));
            }};
}

json::Shape<Color> Colour() {
    return {"a colour",
            [](const J& v, Color& out, const Cursor& at) {
                std::string s;
                json::Codec<std::string>::Read(v, s, at);
                auto c = ParseColor(s);
                if (!c) at.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
                out = *c;
            },
            [](const Color& c) -> J {
                std::string s = FormatColor(c);
                return c.a >= 1 ? s.substr(0, 7) : s;
            }};
}

json::Shape<tween::Ease> Easing() {
    return {"the name of an easing",
            [](const J& v, tween::Ease& out, const Cursor& at) {
                std::string s;
                json::Codec<std::string>::Read(v, s, at);
                auto ease = tween::EaseFromName(s);
                if (!ease) at.Fail("unknown easing \"" + s + "\"");
                out = *ease;
            },
            [](const tween::Ease& e) -> J { return tween::EaseName(e); }};
}

json::Shape<AlignType> Aligns() {
    return json::Names<AlignType>(
        {{"left", AlignType::Left}, {"center", AlignType::Center}, {"right", AlignType::Right}});
}
json::Shape<VertAlignType> VertAligns() {
    return json::Names<VertAlignType>(
        {{"top", VertAlignType::Top}, {"middle", VertAlignType::Middle}, {"bottom", VertAlignType::Bottom}});
}

std::string IdFault(const std::string& id) {
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return "letters, digits and _ only";
    return {};
}

std::string NegativeFault(const float& v) { return v < 0 ? "must not be negative" : ""; }

constexpr json::TableOptions kStrict{.unknown = json::Unknown::Refuse};

// --- package.json

const json::Table<DescriptorItem>& ItemTable() {
    using F = json::Fields<DescriptorItem>;
    static const json::Table<DescriptorItem> table =
        json::Table<DescriptorItem>{
            {
                F::Member("name", &DescriptorItem::name)
                    .Required("an item has a name")
                    .NotEmpty("an item has a name")
                    .Doc("the item's name, unique in the package"),
                F::Member("id", &DescriptorItem::id)
                    .DefaultFrom([](const DescriptorItem& i) { return i.name; }, "the name")
                    .Doc("the item id, unique in the package: letters, digits and `_`"),
                F::Member("type", &DescriptorItem::type)
                    .As(json::Names<PackageItemType>({{"component", PackageItemType::Component},
                                                      {"image", PackageItemType::Image},
                                                      {"sprite", PackageItemType::Sprite}}))
                    .Default(PackageItemType::Component)
                    .Doc("a component file, a picture (a PNG file) or a rectangle of an image item"),
                F::Member("file", &DescriptorItem::file)
                    .DefaultFrom(
                        [](const DescriptorItem& i) -> std::string {
                            if (i.type == PackageItemType::Component) return i.name + ".json";
                            return i.type == PackageItemType::Image ? i.name + ".png" : "";
                        },
                        "`<name>.json` for components, `<name>.png` for images")
                    .Doc("the path inside the package folder; it cannot leave the folder"),
                F::Member("scale9", &DescriptorItem::grid)
                    .As(Insets())
                    .Doc("pictures: nine-slice insets in pixels; the corners keep their size, the edges and the "
                         "centre stretch"),
                F::Member("atlas", &DescriptorItem::atlas).Doc("sprites: the id of the image item it is cut from"),
                F::Member("rect", &DescriptorItem::rect).As(Area()).Doc("sprites: its rectangle inside that image"),
            },
            kStrict}
            .Check([](const DescriptorItem& it, const Cursor& at) {
                // After the defaults: an id or a file taken from the name is checked like a written one.
                if (std::string why = IdFault(it.id); !why.empty()) Cursor(at, "id").Fail(why);
                if (it.file.find("..") != std::string::npos || (!it.file.empty() && it.file[0] == '/'))
                    Cursor(at, "file").Fail("must stay inside the package folder");
                if (it.grid && it.type == PackageItemType::Component)
                    Cursor(at, "scale9").Fail("only pictures have a nine-slice grid");
                if (it.type == PackageItemType::Sprite) {
                    if (it.atlas.empty()) Cursor(at, "atlas").Fail("a sprite names the image item it is cut from");
                    if (!it.rect) Cursor(at, "rect").Fail("a sprite has its [x, y, width, height]");
                } else if (!it.atlas.empty() || it.rect) {
                    at.Fail("only sprites have an atlas and a rect");
                }
            });
    return table;
}

const json::Table<Descriptor>& DescriptorTable() {
    using F = json::Fields<Descriptor>;
    static const json::Table<Descriptor> table =
        json::Table<Descriptor>{
            {
                F::Member("id", &Descriptor::id)
                    .Required("a package has an id")
                    .NotEmpty("a package has an id")
                    .Check(IdFault)
                    .Doc("the package id: letters, digits and `_`. Addresses start with it."),
                F::Member("name", &Descriptor::name)
                    .DefaultFrom([](const Descriptor& d) { return d.id; }, "the id")
                    .Doc("the package name scripts use (`UIPackage.CreateObject(\"MapEditor\", \"MapEdMainView\")`)"),
                F::Records("items", &Descriptor::items, ItemTable()).Doc("the package's components and pictures"),
            },
            kStrict}
            .Check([](const Descriptor& d, const Cursor& at) {
                const Cursor items(at, "items");
                std::set<std::string> ids, names;
                for (size_t i = 0; i < d.items.size(); ++i) {
                    const Cursor item(items, i);
                    const DescriptorItem& it = d.items[i];
                    if (!ids.insert(it.id).second) Cursor(item, "id").Fail("\"" + it.id + "\" is used by another item");
                    if (!names.insert(it.name).second)
                        Cursor(item, "name").Fail("\"" + it.name + "\" is used by another item");
                }
            });
    return table;
}

// --- Scrolling, shared by components and lists.

template <class D>
const json::Table<D>& ScrollTable() {
    using F = json::Fields<D>;
    static const json::Table<D> table{
        {
            F::Member("direction", &D::scroll)
                .As(json::Names<ScrollType>({{"vertical", ScrollType::Vertical},
                                             {"horizontal", ScrollType::Horizontal},
                                             {"both", ScrollType::Both}}))
                .Default(ScrollType::Vertical)
                .Doc("the directions it scrolls in"),
            F::Member("bounce", &D::bounce).Default(true).Doc("springs back when dragged past an end"),
            F::Member("inertia", &D::inertia).Default(true).Doc("keeps moving after a flick"),
            F::Member("bars", &D::scrollBars).Default(true).Doc("shows scroll bars"),
        },
        kStrict};
    return table;
}

// --- Per-page properties.

const json::Table<GearValue>& LookTable() {
    using F = json::Fields<GearValue>;
    static const json::Table<GearValue> table{
        {
            F::Member("alpha", &GearValue::alpha).As(Number()).Default(1.0f).Doc("opacity, 0 to 1"),
            F::Member("rotation", &GearValue::rotation).As(Number()).Default(0.0f).Doc("degrees, clockwise"),
            F::Member("grayed", &GearValue::grayed).Default(false).Doc("drawn in grey"),
            F::Member("touchable", &GearValue::touchable).Default(true).Doc("takes touches"),
        },
        kStrict};
    return table;
}

GearValue GearValueAt(const std::string& property, const J& v, const Cursor& at) {
    static const auto point = Point(), size = Size();
    static const auto colour = Colour();
    GearValue g;
    if (property == "visible")
        json::Codec<bool>::Read(v, g.visible, at);
    else if (property == "position")
        point.read(v, g.vec, at);
    else if (property == "size")
        size.read(v, g.vec, at);
    else if (property == "text" || property == "icon")
        json::Codec<std::string>::Read(v, g.text, at);
    else if (property == "color")
        colour.read(v, g.color, at);
    else
        LookTable().Read(v, g, at);
    return g;
}

const json::Table<GearDesc>& GearTable() {
    using F = json::Fields<GearDesc>;
    static const json::Table<GearDesc> table{
        {
            F::Member("controller", &GearDesc::controller)
                .Required("a per-page property names its controller")
                .NotEmpty("a per-page property names its controller")
                .Doc("the name of a controller of the same component"),
            F::Member("property", &GearDesc::property)
                .As(json::Names<std::string>({{"visible", "visible"},
                                              {"position", "position"},
                                              {"size", "size"},
                                              {"text", "text"},
                                              {"icon", "icon"},
                                              {"color", "color"},
                                              {"look", "look"}}))
                .Required()
                .Doc("what the pages change; its values are below"),
            F::Custom(
                "pages",
                [](const J& v, GearDesc& g, const Cursor& at) {
                    if (!v.is_object()) at.Expected("an object of page -> value", v);
                    g.pages.clear();
                    for (auto it = v.begin(); it != v.end(); ++it)
                        g.pages.emplace_back(it.key(), GearValueAt(g.property, it.value(), Cursor(at, it.key())));
                },
                {}, {}, true)
                .DocValue("an object of page (name or index): value")
                .Doc("the value the object takes on each page listed"),
            F::Custom("default", [](const J& v, GearDesc& g,
                                    const Cursor& at) { g.defaultValue = GearValueAt(g.property, v, at); })
                .DocValue("a value")
                .Doc("the value on pages not listed; without it the object keeps what it has"),
        },
        kStrict};
    return table;
}

// --- Children: the members of every kind, then each kind's own.

std::vector<json::Field<ObjectDesc>> CommonFields() {
    using F = json::Fields<ObjectDesc>;
    static const auto anchors = json::Names<unsigned>({{"left", 0},
                                                       {"top", 0},
                                                       {"right", kAnchorRight},
                                                       {"bottom", kAnchorBottom},
                                                       {"centerX", kAnchorCenterX},
                                                       {"centerY", kAnchorCenterY},
                                                       {"width", kAnchorWidth},
                                                       {"height", kAnchorHeight}});
    return {
        F::Member("type", &ObjectDesc::type)
            .As(json::Names<ObjectType>({{"graph", ObjectType::Graph},
                                         {"image", ObjectType::Image},
                                         {"text", ObjectType::Text},
                                         {"input", ObjectType::Input},
                                         {"component", ObjectType::Component},
                                         {"list", ObjectType::List},
                                         {"loader", ObjectType::Loader},
                                         {"model", ObjectType::ModelHolder},
                                         {"group", ObjectType::Group}}))
            .Required()
            .Doc("the kind of object (below)"),
        F::Member("name", &ObjectDesc::name).Doc("the name code finds it by (`GetChild(\"btnSave\")`)"),
        F::Member("id", &ObjectDesc::id).Doc("an id for code"),
        F::Member("position", &ObjectDesc::position)
            .As(Point())
            .Default(glm::vec2(0.0f))
            .Doc("its top-left corner in the parent"),
        F::Member("size", &ObjectDesc::size)
            .As(Size())
            .DocDefault("its kind's own (a picture's, a text's)")
            .Doc("its size"),
        F::Member("pivot", &ObjectDesc::pivot)
            .As(Point())
            .Default(glm::vec2(0.0f))
            .Doc("the point, as a fraction of the size, that `scale` and `rotation` turn around"),
        F::Member("scale", &ObjectDesc::scale).As(Point()).Default(glm::vec2(1.0f)).Doc("its scale"),
        F::Member("rotation", &ObjectDesc::rotation).As(Number()).Default(0.0f).Doc("degrees, clockwise"),
        F::Member("alpha", &ObjectDesc::alpha).As(Number()).Range(0, 1).Default(1.0f).Doc("opacity, 0 to 1"),
        F::Member("visible", &ObjectDesc::visible).Default(true).Doc("shown"),
        F::Member("touchable", &ObjectDesc::touchable)
            .Default(true)
            .Doc("takes touches; texts do not unless they have per-page properties or say so"),
        F::Member("grayed", &ObjectDesc::grayed).Default(false).Doc("drawn in grey"),
        F::Member("group", &ObjectDesc::group)
            .Doc("the name of a `group` child of the same component this object belongs to; hiding or moving "
                 "the group hides or moves it"),
        F::Custom("anchor",
                  [](const J& v, ObjectDesc& d, const Cursor& at) {
                      if (!v.is_array()) at.Expected(at.wording().list, v);
                      d.anchors = 0;
                      for (size_t i = 0; i < v.size(); ++i) {
                          unsigned bit = 0;
                          anchors.read(v[i], bit, Cursor(at, i));
                          d.anchors |= bit;
                      }
                  })
            .DocValue("a list of " + anchors.doc)
            .Doc("what the object keeps when its parent is resized: the distance to the right or bottom edge, "
                 "its place relative to the centre, or its share of the width or height (it grows with the "
                 "parent); `\"left\"` and `\"top\"` are the default"),
        F::Records("gears", &ObjectDesc::gears, GearTable()).Doc("per-page properties (below)"),
        F::Member("data", &ObjectDesc::data).Doc("free text for the game"),
        F::Member("tooltips", &ObjectDesc::tooltips).Doc("the text `ShowTooltips` shows"),
    };
}

std::vector<json::Field<ObjectDesc>> GraphFields() {
    using F = json::Fields<ObjectDesc>;
    return {
        F::Member("shape", &ObjectDesc::shape)
            .As(json::Names<std::string>(
                {{"rect", "rect"}, {"ellipse", "ellipse"}, {"polygon", "polygon"}, {"empty", "empty"}}))
            .Default("rect")
            .Doc("`\"empty\"` is an invisible touch area"),
        F::Member("fill", &ObjectDesc::fill).As(Colour()).Default(Color{1, 1, 1, 1}).Doc("the fill colour"),
        F::Member("lineSize", &ObjectDesc::lineSize).As(Number()).Default(0.0f).Doc("the outline's width"),
        F::Member("lineColor", &ObjectDesc::lineColor).As(Colour()).Default(Color{0, 0, 0, 1}).Doc("its colour"),
        F::Member("points", &ObjectDesc::points).As(Corners()).Doc("a polygon's corners, at least three"),
    };
}

std::vector<json::Field<ObjectDesc>> ImageFields() {
    using F = json::Fields<ObjectDesc>;
    return {
        F::Member("src", &ObjectDesc::src)
            .Required("an image names its picture")
            .NotEmpty("an image names its picture")
            .Doc("an image or sprite item"),
        F::Member("color", &ObjectDesc::color).As(Colour()).Doc("a tint"),
    };
}

std::vector<json::Field<TextFormat>> FormatFields() {
    using F = json::Fields<TextFormat>;
    return {
        F::Member("font", &TextFormat::font).DocDefault("the game's default font").Doc("a font registered by name"),
        F::Member("fontSize", &TextFormat::size).Range(1, 512).Default(24).Doc("in pixels"),
        F::Member("color", &TextFormat::color).As(Colour()).Default(Color{0, 0, 0, 1}).Doc("the text's colour"),
        F::Member("align", &TextFormat::align).As(Aligns()).Default(AlignType::Left).Doc("horizontal alignment"),
        F::Member("valign", &TextFormat::valign).As(VertAligns()).Default(VertAlignType::Top).Doc("vertical alignment"),
        F::Member("lineSpacing", &TextFormat::lineSpacing).Range(-100, 500).Default(3).Doc("pixels between lines"),
    };
}

// Texts and inputs differ in their defaults: an input is one line of a fixed size.
std::vector<json::Field<ObjectDesc>> TextFields(bool input) {
    using F = json::Fields<ObjectDesc>;
    return json::Join<ObjectDesc>({
        {F::Member("text", &ObjectDesc::text).Doc("UTF-8; `\\n` breaks lines")},
        F::Within(&ObjectDesc::format, FormatFields()),
        {
            F::Member("autoSize", &ObjectDesc::autoSize)
                .As(json::Names<AutoSizeType>({{"none", AutoSizeType::None},
                                               {"both", AutoSizeType::Both},
                                               {"height", AutoSizeType::Height},
                                               {"shrink", AutoSizeType::Shrink}}))
                .Default(input ? AutoSizeType::None : AutoSizeType::Both)
                .Doc("`\"both\"`: the object takes the text's size; `\"height\"`: fixed width, lines wrap, the "
                     "height follows; `\"none\"`: fixed size, lines wrap; `\"shrink\"`: the font gets smaller "
                     "until the text fits"),
            F::Member("singleLine", &ObjectDesc::singleLine).Default(input).Doc("no line breaks"),
            F::Member("ellipsis", &ObjectDesc::ellipsis).Default(false).Doc("a line that does not fit ends with \"…\""),
        },
    });
}

std::vector<json::Field<ObjectDesc>> InputFields() {
    using F = json::Fields<ObjectDesc>;
    return json::Join<ObjectDesc>({
        {
            F::Member("prompt", &ObjectDesc::prompt).Doc("shown while the input is empty"),
            F::Member("promptColor", &ObjectDesc::promptColor).As(Colour()).Doc("its colour"),
            F::Member("maxLength", &ObjectDesc::maxLength)
                .Range(0, 1000000)
                .Default(0)
                .Doc("the most characters it takes; 0: no limit"),
            F::Member("restrict", &ObjectDesc::restrict)
                .Doc("a regular expression each typed character must match, e.g. `\"[0-9|]\"`"),
            F::Member("password", &ObjectDesc::password).Default(false).Doc("shows dots for the characters"),
        },
        TextFields(true),
    });
}

std::vector<json::Field<ObjectDesc>> ComponentChildFields() {
    using F = json::Fields<ObjectDesc>;
    return {
        F::Member("src", &ObjectDesc::src)
            .Required("a component child names its component")
            .NotEmpty("a component child names its component")
            .Doc("the component"),
        F::Member("title", &ObjectDesc::title).Doc("buttons: the title it shows instead of its own"),
        F::Member("icon", &ObjectDesc::icon).Doc("buttons: the icon it shows instead of its own"),
        F::Member("selected", &ObjectDesc::selected).Doc("buttons: selected at the start"),
        F::Member("pages", &ObjectDesc::controllerPages)
            .DocValue("an object of controller: page")
            .Doc("the pages its controllers show at the start"),
        F::Member("items", &ObjectDesc::items).Doc("combo boxes: the texts to choose from"),
        F::Member("values", &ObjectDesc::values).Doc("combo boxes: the value of each item"),
        F::Member("selectedIndex", &ObjectDesc::selectedIndex)
            .Range(-1, 1000000)
            .Doc("combo boxes: the item chosen at the start; -1: none"),
        F::Member("relatedController", &ObjectDesc::relatedController)
            .Doc("a controller of the component this button is placed in; a click selects `relatedPage` of it"),
        F::Member("relatedPage", &ObjectDesc::relatedPage).Doc("that page"),
    };
}

const json::Table<ListItemDesc>& ListItemTable() {
    using F = json::Fields<ListItemDesc>;
    static const json::Table<ListItemDesc> table{
        {
            F::Member("src", &ListItemDesc::url).DocDefault("the list's `defaultItem`").Doc("the item's component"),
            F::Member("name", &ListItemDesc::name).Doc("the cell's name"),
            F::Member("title", &ListItemDesc::title).Doc("the title it shows"),
            F::Member("icon", &ListItemDesc::icon).Doc("the icon it shows"),
            F::Member("selected", &ListItemDesc::selected).Doc("selected at the start"),
        },
        kStrict};
    return table;
}

std::vector<json::Field<ObjectDesc>> ListFields() {
    using F = json::Fields<ObjectDesc>;
    return {
        F::Member("defaultItem", &ObjectDesc::defaultItem).Doc("the item component, usually a button"),
        F::Member("layout", &ObjectDesc::layout)
            .As(json::Names<ListLayoutType>({{"column", ListLayoutType::SingleColumn},
                                             {"row", ListLayoutType::SingleRow},
                                             {"flowHorizontal", ListLayoutType::FlowHorizontal},
                                             {"flowVertical", ListLayoutType::FlowVertical}}))
            .Default(ListLayoutType::SingleColumn)
            .Doc("how the cells are laid out"),
        F::Member("selectionMode", &ObjectDesc::selectionMode)
            .As(json::Names<ListSelectionMode>({{"single", ListSelectionMode::Single},
                                                {"multiple", ListSelectionMode::Multiple},
                                                {"multipleSingleClick", ListSelectionMode::MultipleSingleClick},
                                                {"none", ListSelectionMode::None}}))
            .Default(ListSelectionMode::Single)
            .Doc("how clicks select cells; with `\"multiple\"`, Ctrl and Shift add"),
        F::Member("lineGap", &ObjectDesc::lineGap).As(Number()).Default(0.0f).Doc("pixels between lines"),
        F::Member("columnGap", &ObjectDesc::columnGap).As(Number()).Default(0.0f).Doc("pixels between columns"),
        F::Member("lineCount", &ObjectDesc::lineCount)
            .Range(0, 10000)
            .Default(0)
            .Doc("lines of a flowing layout; 0: as many as fit"),
        F::Member("columnCount", &ObjectDesc::columnCount)
            .Range(0, 10000)
            .Default(0)
            .Doc("columns of a flowing layout; 0: as many as fit"),
        F::Member("virtual", &ObjectDesc::isVirtual)
            .Default(false)
            .Doc("a list the game fills: only the cells in view (plus one row) exist, and the game's item "
                 "renderer fills each cell when it comes into view"),
        F::Record("scroll", ScrollTable<ObjectDesc>()).Doc("scrolling, as for components"),
        F::Records("items", &ObjectDesc::listItems, ListItemTable()).Doc("fixed items (below)"),
        F::Member("margin", &ObjectDesc::listMargin).As(Insets()).Doc("insets inside the scrolling view"),
    };
}

std::vector<json::Field<ObjectDesc>> LoaderFields() {
    using F = json::Fields<ObjectDesc>;
    return {
        F::Member("src", &ObjectDesc::src).Doc("an address, or a PNG file path at run time"),
        F::Member("fill", &ObjectDesc::fillType)
            .As(json::Names<FillType>({{"none", FillType::None},
                                       {"scale", FillType::Scale},
                                       {"scaleMatchHeight", FillType::ScaleMatchHeight},
                                       {"scaleMatchWidth", FillType::ScaleMatchWidth},
                                       {"scaleFree", FillType::ScaleFree},
                                       {"scaleNoBorder", FillType::ScaleNoBorder}}))
            .Default(FillType::None)
            .Doc("how the content fits: `\"scale\"` keeps its proportions inside, `\"scaleFree\"` stretches, "
                 "`\"scaleNoBorder\"` keeps its proportions and covers"),
        F::Member("align", &ObjectDesc::align).As(Aligns()).Default(AlignType::Left).Doc("horizontal alignment"),
        F::Member("valign", &ObjectDesc::valign).As(VertAligns()).Default(VertAlignType::Top).Doc("vertical alignment"),
        F::Member("autoSize", &ObjectDesc::autoSizeLoader).Default(false).Doc("takes the content's size"),
        F::Member("color", &ObjectDesc::color).As(Colour()).Doc("a tint"),
    };
}

// One table per kind: the members every kind has, then its own; a member of another kind is a fault.
json::Table<ObjectDesc> KindTable(std::vector<json::Field<ObjectDesc>> own) {
    return json::Table<ObjectDesc>(
        json::Join<ObjectDesc>({CommonFields(), std::move(own)}),
        {.unknown = json::Unknown::Refuse, .unknownReason = "unknown member for this kind of object"});
}

const json::Kinds<ObjectDesc>& ChildKinds() {
    static const json::Table<ObjectDesc> graph =
        KindTable(GraphFields()).Check([](const ObjectDesc& d, const Cursor& at) {
            if (d.shape == "polygon" && d.points.empty()) Cursor(at, "points").Fail("a polygon needs its points");
        });
    static const json::Table<ObjectDesc> image = KindTable(ImageFields()), text = KindTable(TextFields(false)),
                                         input = KindTable(InputFields()),
                                         component = KindTable(ComponentChildFields()),
                                         loader = KindTable(LoaderFields()), model = KindTable({}),
                                         group = KindTable({});
    static const json::Table<ObjectDesc> list =
        KindTable(ListFields()).Check([](const ObjectDesc& d, const Cursor& at) {
            if (d.isVirtual && !d.listItems.empty())
                Cursor(at, "items").Fail("a virtual list gets its items from the game, not the file");
            if ((d.isVirtual || !d.listItems.empty()) && d.defaultItem.empty()) {
                bool all = !d.listItems.empty();
                for (auto& li : d.listItems) all = all && !li.url.empty();
                if (!all) Cursor(at, "defaultItem").Fail("the list's items need a default item component");
            }
        });
    static const json::Kinds<ObjectDesc> kinds("type", {{"graph", &graph},
                                                        {"image", &image},
                                                        {"text", &text},
                                                        {"input", &input},
                                                        {"component", &component},
                                                        {"list", &list},
                                                        {"loader", &loader},
                                                        {"model", &model},
                                                        {"group", &group}});
    return kinds;
}

// --- Component files.

const json::Table<ControllerDesc>& ControllerTable() {
    using F = json::Fields<ControllerDesc>;
    static const json::Table<ControllerDesc> table =
        json::Table<ControllerDesc>{
            {
                F::Member("name", &ControllerDesc::name)
                    .Required("a controller has a name")
                    .NotEmpty("a controller has a name")
                    .Doc("the name code and per-page properties use"),
                F::Member("pages", &ControllerDesc::pages)
                    .Required("a controller has pages")
                    .NotEmpty("a controller has at least one page")
                    .Doc("the page names, in order"),
                F::Member("selected", &ControllerDesc::selected).Default(0).Doc("the index of the page shown first"),
            },
            kStrict}
            .Check([](const ControllerDesc& c, const Cursor& at) {
                if (c.selected < 0 || c.selected >= static_cast<int>(c.pages.size()))
                    Cursor(at, "selected").Fail("out of range (0 to " + std::to_string(c.pages.size() - 1) + ")");
            });
    return table;
}

// A key's value has the shape of the property it animates.
glm::vec4 KeyValueAt(TransitionProperty p, const J& v, const Cursor& at) {
    static const auto point = Point();
    static const auto colour = Colour();
    static const auto number = Number();
    switch (p) {
        case TransitionProperty::Position:
        case TransitionProperty::Size:
        case TransitionProperty::Scale: {
            glm::vec2 xy(0.0f);
            point.read(v, xy, at);
            return {xy.x, xy.y, 0, 0};
        }
        case TransitionProperty::Color: {
            Color c;
            colour.read(v, c, at);
            return ToVec4(c);
        }
        case TransitionProperty::Visible: {
            bool b = false;
            json::Codec<bool>::Read(v, b, at);
            return {b ? 1.0f : 0.0f, 0, 0, 0};
        }
        default: {
            float f = 0;
            number.read(v, f, at);
            return {f, 0, 0, 0};
        }
    }
}

const json::Table<TransitionItem>& KeyTable() {
    using F = json::Fields<TransitionItem>;
    static const json::Table<TransitionItem> table{
        {
            F::Member("target", &TransitionItem::target).Doc("the child's name; empty: the component itself"),
            F::Member("property", &TransitionItem::property)
                .As(json::Names<TransitionProperty>({{"position", TransitionProperty::Position},
                                                     {"size", TransitionProperty::Size},
                                                     {"scale", TransitionProperty::Scale},
                                                     {"rotation", TransitionProperty::Rotation},
                                                     {"alpha", TransitionProperty::Alpha},
                                                     {"color", TransitionProperty::Color},
                                                     {"visible", TransitionProperty::Visible}}))
                .Default(TransitionProperty::Position)
                .Doc("what it animates"),
            F::Member("time", &TransitionItem::time)
                .As(Number())
                .Check(NegativeFault)
                .Default(0.0f)
                .Doc("its start, in seconds from the start of the transition"),
            F::Member("duration", &TransitionItem::duration)
                .As(Number())
                .Check(NegativeFault)
                .Default(0.0f)
                .Doc("in seconds; 0: a key that sets `to` at `time`"),
            F::Custom("from",
                      [](const J& v, TransitionItem& it, const Cursor& at) {
                          it.from = KeyValueAt(it.property, v, at);
                          it.hasFrom = true;
                      })
                .DocValue("as `to`")
                .Doc("the value it starts from; without it, the value the property has"),
            F::Custom(
                "to", [](const J& v, TransitionItem& it, const Cursor& at) { it.to = KeyValueAt(it.property, v, at); },
                {}, {}, true)
                .DocValue("`[x, y]` for position, size and scale; a number for rotation and alpha; a colour; `true` "
                          "or `false` for visible")
                .Doc("the value it ends at"),
            F::Member("ease", &TransitionItem::ease)
                .As(Easing())
                .Default(tween::Ease::OutQuad)
                .Doc("how the value moves over the duration"),
        },
        kStrict};
    return table;
}

using TransitionDesc = ComponentDesc::TransitionDesc;

const json::Table<TransitionDesc>& TransitionTable() {
    using F = json::Fields<TransitionDesc>;
    static const json::Table<TransitionDesc> table{
        {
            F::Member("name", &TransitionDesc::name)
                .Required("a transition has a name")
                .NotEmpty("a transition has a name")
                .Doc("the name it is played by"),
            F::Member("autoPlay", &TransitionDesc::autoPlay).Default(false).Doc("plays when the component is built"),
            F::Member("times", &TransitionDesc::autoPlayTimes)
                .Range(-1, 1000000)
                .Default(1)
                .Doc("how often it plays when it auto-plays; -1: for ever"),
            F::Records("items", &TransitionDesc::items, KeyTable(), true).Doc("its keys (below)"),
        },
        kStrict};
    return table;
}

const json::Table<ComponentDesc>& ButtonTable() {
    using F = json::Fields<ComponentDesc>;
    static const json::Table<ComponentDesc> table =
        json::Table<ComponentDesc>{
            {
                F::Member("mode", &ComponentDesc::mode)
                    .As(json::Names<ButtonMode>(
                        {{"common", ButtonMode::Common}, {"check", ButtonMode::Check}, {"radio", ButtonMode::Radio}}))
                    .Default(ButtonMode::Common)
                    .Doc("`\"check\"`: a click toggles `selected`; `\"radio\"`: a click selects"),
                F::Member("title", &ComponentDesc::title).Doc("the text the child named `title` shows"),
                F::Member("icon", &ComponentDesc::icon).Doc("the address the child named `icon` shows"),
                F::Member("selectedTitle", &ComponentDesc::selectedTitle).Doc("the title while selected"),
                F::Member("selectedIcon", &ComponentDesc::selectedIcon).Doc("the icon while selected"),
                F::Member("sound", &ComponentDesc::sound).Doc("the sound played on each click"),
                F::Member("volume", &ComponentDesc::soundVolume).As(Number()).Default(1.0f).Doc("its volume"),
                F::Member("selected", &ComponentDesc::selected).Default(false).Doc("selected at the start"),
            },
            kStrict}
            .Check([](const ComponentDesc& d, const Cursor& at) {
                if (d.extension != ObjectType::Button)
                    at.Fail("only a component with \"extension\": \"button\" has button settings");
            });
    return table;
}

const json::Table<ComponentDesc>& ComboBoxTable() {
    using F = json::Fields<ComponentDesc>;
    static const json::Table<ComponentDesc> table =
        json::Table<ComponentDesc>{
            {
                F::Member("items", &ComponentDesc::items).Doc("the texts to choose from"),
                F::Member("values", &ComponentDesc::values).Doc("the value of each item"),
                F::Member("visibleItemCount", &ComponentDesc::visibleItemCount)
                    .Range(1, 1000)
                    .Default(10)
                    .Doc("the cells the popup list grows to"),
                F::Member("popup", &ComponentDesc::popup)
                    .Doc("a component of the package with a list named `list` (or any list child)"),
                F::Member("title", &ComponentDesc::title).Doc("the text shown before a choice"),
            },
            kStrict}
            .Check([](const ComponentDesc& d, const Cursor& at) {
                if (d.extension != ObjectType::ComboBox)
                    at.Fail("only a component with \"extension\": \"comboBox\" has combo box settings");
            });
    return table;
}

// References inside a component file: controller names, groups, and the controllers and pages of
// per-page properties.
void CheckReferences(const ComponentDesc& d, const Cursor& at) {
    const Cursor controllers(at, "controllers");
    std::set<std::string> controllerNames;
    for (size_t i = 0; i < d.controllers.size(); ++i)
        if (!controllerNames.insert(d.controllers[i].name).second)
            Cursor(Cursor(controllers, i), "name")
                .Fail("\"" + d.controllers[i].name + "\" is used by another controller");
    std::set<std::string> groups;
    for (auto& c : d.children)
        if (c.type == ObjectType::Group && !c.name.empty()) groups.insert(c.name);
    const Cursor children(at, "children");
    for (size_t i = 0; i < d.children.size(); ++i) {
        const ObjectDesc& c = d.children[i];
        const Cursor child(children, i);
        if (!c.group.empty() && !groups.count(c.group))
            Cursor(child, "group").Fail("no group named \"" + c.group + "\" in this component");
        const Cursor gears(child, "gears");
        for (size_t g = 0; g < c.gears.size(); ++g) {
            const GearDesc& gd = c.gears[g];
            const Cursor gear(gears, g);
            const ControllerDesc* cd = nullptr;
            for (auto& k : d.controllers)
                if (k.name == gd.controller) cd = &k;
            if (!cd) Cursor(gear, "controller").Fail("no controller named \"" + gd.controller + "\" in this component");
            const Cursor pages(gear, "pages");
            for (auto& [page, value] : gd.pages) {
                bool found = std::find(cd->pages.begin(), cd->pages.end(), page) != cd->pages.end();
                if (!found && !page.empty() && page.size() < 6 &&
                    page.find_first_not_of("0123456789") == std::string::npos)
                    found = std::stoi(page) < static_cast<int>(cd->pages.size());
                if (!found)
                    Cursor(pages, page).Fail("controller \"" + gd.controller + "\" has no page \"" + page + "\"");
            }
        }
        if (!c.relatedController.empty() && !controllerNames.count(c.relatedController))
            Cursor(child, "relatedController")
                .Fail("no controller named \"" + c.relatedController + "\" in this component");
    }
}

const json::Table<ComponentDesc>& ComponentTable() {
    using F = json::Fields<ComponentDesc>;
    static const json::Table<ComponentDesc> table =
        json::Table<ComponentDesc>{
            {
                F::Member("size", &ComponentDesc::size).As(Size()).Default(glm::vec2(100.0f)).Doc("its size"),
                F::Member("pivot", &ComponentDesc::pivot)
                    .As(Point())
                    .Default(glm::vec2(0.0f))
                    .Doc("the point, as a fraction of the size, that `scale` and `rotation` turn around"),
                F::Member("extension", &ComponentDesc::extension)
                    .As(json::Names<ObjectType>({{"none", ObjectType::Component},
                                                 {"button", ObjectType::Button},
                                                 {"label", ObjectType::Label},
                                                 {"comboBox", ObjectType::ComboBox}}))
                    .Default(ObjectType::Component)
                    .Doc("what kind of component this is"),
                // Plain components let touches through where they have no children; buttons and the like take them.
                F::Member("opaque", &ComponentDesc::opaque)
                    .DefaultFrom([](const ComponentDesc& d) { return d.extension != ObjectType::Component; },
                                 "`false` for plain components, `true` for buttons, labels and combo boxes")
                    .Doc("whether its own rectangle takes touches where it has no child; a plain component lets "
                         "them through to what lies below"),
                F::Record("scroll", ScrollTable<ComponentDesc>()).Doc("makes the component scroll (below)"),
                F::Member("overflow", &ComponentDesc::overflow)
                    .As(json::Names<OverflowType>({{"visible", OverflowType::Visible},
                                                   {"hidden", OverflowType::Hidden},
                                                   {"scroll", OverflowType::Scroll}}))
                    .DefaultFrom(
                        [](const ComponentDesc& d) { return d.scroll ? OverflowType::Scroll : OverflowType::Visible; },
                        "`\"scroll\"` when it scrolls, else `\"visible\"`")
                    .Doc("`\"hidden\"`: the children are clipped to the size"),
                F::Member("margin", &ComponentDesc::margin).As(Insets()).Doc("insets inside the scrolling view"),
                F::Records("controllers", &ComponentDesc::controllers, ControllerTable()).Doc("controllers (below)"),
                F::Records("children", &ComponentDesc::children, ChildKinds())
                    .Doc("the objects, in drawing order (later ones on top)"),
                F::Records("transitions", &ComponentDesc::transitions, TransitionTable())
                    .Doc("named animations (below)"),
                F::Record("button", ButtonTable()).Doc("the settings of a button (below)"),
                F::Record("comboBox", ComboBoxTable()).Doc("the settings of a combo box (below)"),
            },
            kStrict}
            .Check(CheckReferences);
    return table;
}

// A file read through its table; every fault is one UIPackageError naming the file and the member.
template <class R>
void ReadPackageFile(const json::Table<R>& table, const std::string& text, const std::string& file, R& record) {
    try {
        json::ReadTree(table, ParseJson(text, file), file, record, json::kHandWritten);
    } catch (const JsonParseError& e) {
        throw UIPackageError(e.what());
    } catch (const json::RecordError& e) {
        // A fault of the whole document names the file alone.
        throw UIPackageError(e.path.empty() ? e.source + ": " + e.reason : std::string(e.what()));
    }
}

}  // namespace

Descriptor ReadDescriptor(const std::string& text, const std::string& file) {
    Descriptor d;
    ReadPackageFile(DescriptorTable(), text, file, d);
    return d;
}

ComponentDesc ReadComponent(const std::string& text, const std::string& file) {
    ComponentDesc d;
    d.file = file;
    ReadPackageFile(ComponentTable(), text, file, d);
    return d;
}

std::vector<PackageFormatTable> PackageFormatTables() {
    auto docs = [](const auto& fields) { return json::DocsOf(fields); };
    return {
        {"package", DescriptorTable().Docs()},
        {"package-item", ItemTable().Docs()},
        {"component", ComponentTable().Docs()},
        {"controller", ControllerTable().Docs()},
        {"scroll", ScrollTable<ComponentDesc>().Docs()},
        {"child", docs(CommonFields())},
        {"graph", docs(GraphFields())},
        {"image", docs(ImageFields())},
        {"text", docs(TextFields(false))},
        {"input", docs(InputFields())},
        {"component-child", docs(ComponentChildFields())},
        {"list", docs(ListFields())},
        {"list-item", ListItemTable().Docs()},
        {"loader", docs(LoaderFields())},
        {"gear", GearTable().Docs()},
        {"look", LookTable().Docs()},
        {"transition", TransitionTable().Docs()},
        {"transition-key", KeyTable().Docs()},
        {"button", ButtonTable().Docs()},
        {"comboBox", ComboBoxTable().Docs()},
    };
}

}  // namespace platform::ui
