// The package file readers: descriptor and component files, member by member, with messages that name
// the file and the member ("MapEditor/Main.json: children[3].size: expected [width, height]").
#include "platform/ui/PackageReader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>

#include "platform/json/Json.h"

namespace platform::ui {
namespace {

using J = OrderedJson;

// Where a value sits: the file and the member path inside it.
struct At {
    // A reference, so the file name must outlive this At and all those derived from it. The
    // readers pass their own `file` parameter, which lasts for the whole read.
    const std::string& file;
    std::string path;
    // Returns a deeper At and leaves this one unchanged, so one parent serves many members. An
    // empty path gets no leading dot: from the root, Member("items"), Index(2), Member("name")
    // gives "items[2].name".
    At Member(const std::string& m) const { return {file, path.empty() ? m : path + "." + m}; }
    At Index(size_t i) const { return {file, path + "[" + std::to_string(i) + "]"}; }
    // Throws in every case, so code after a failed check can rely on the value, and a function
    // such as Enum can end with this call instead of a return. At the root the path is left out
    // and the message is the file, a colon and the reason.
    [[noreturn]] void Fail(const std::string& why) const {
        throw UIPackageError(file + ": " + (path.empty() ? "" : path + ": ") + why);
    }
};

// Signed, unsigned and floating numbers share the default case. A fraction where a whole number is
// needed therefore reads "expected a whole number, found a number".
const char* TypeName(const J& j) {
    switch (j.type()) {
        case J::value_t::object: return "an object";
        case J::value_t::array: return "an array";
        case J::value_t::string: return "a text";
        case J::value_t::boolean: return "true or false";
        case J::value_t::null: return "null";
        default: return "a number";
    }
}

// Turns a misspelt member into an error; otherwise its default would apply and the mistake would
// go unnoticed. It also makes sure that j is an object before callers look members up. Missing
// members are not its concern, so an empty object passes and callers test for what they require.
void OnlyMembers(const J& j, const At& at, std::initializer_list<const char*> known) {
    if (!j.is_object()) at.Fail(std::string("expected an object, found ") + TypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known)
            if (it.key() == k) ok = true;
        if (!ok) at.Member(it.key()).Fail("unknown member");
    }
}

// Null means that the member is absent. A member written as JSON null is still found, so it fails
// its reader's type check instead of taking the default. The pointer leads into j and is valid
// only as long as that document is.
const J* Find(const J& j, const char* key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// The range is tested in double, before narrowing, so the float is finite and its size is at most
// 1e7. The limit itself passes and 10000001 does not. Sign and tighter ranges are left to the
// callers.
float Num(const J& v, const At& at) {
    if (!v.is_number()) at.Fail(std::string("expected a number, found ") + TypeName(v));
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > 1e7) at.Fail("number out of range");
    return static_cast<float>(d);
}

float Num(const J& j, const At& at, const char* key, float def) {
    const J* v = Find(j, key);
    return v ? Num(*v, at.Member(key)) : def;
}

// Both bounds are inclusive, and the default is returned without being tested against them. The
// value is compared as long long, so 3000000000 is refused before the cast to int could change it.
// A number written 3.0 is stored as floating and is refused too.
int Int(const J& j, const At& at, const char* key, int def, int lo = -1000000, int hi = 1000000) {
    const J* v = Find(j, key);
    if (!v) return def;
    if (!v->is_number_integer()) at.Member(key).Fail(std::string("expected a whole number, found ") + TypeName(*v));
    const long long n = v->get<long long>();
    if (n < lo || n > hi) at.Member(key).Fail("must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    return static_cast<int>(n);
}

bool Bool(const J& v, const At& at) {
    if (!v.is_boolean()) at.Fail(std::string("expected true or false, found ") + TypeName(v));
    return v.get<bool>();
}

bool Bool(const J& j, const At& at, const char* key, bool def) {
    const J* v = Find(j, key);
    return v ? Bool(*v, at.Member(key)) : def;
}

std::string Str(const J& v, const At& at) {
    if (!v.is_string()) at.Fail(std::string("expected a text, found ") + TypeName(v));
    return v.get<std::string>();
}

// With no default given, an absent member and an empty text look the same. Callers use that to
// require a text: they test the result for empty and fail with their own message.
std::string Str(const J& j, const At& at, const char* key, const std::string& def = {}) {
    const J* v = Find(j, key);
    return v ? Str(*v, at.Member(key)) : def;
}

// The length must be exactly n, so callers may index the result from 0 to n - 1 without a test. A
// wrong length is reported for the whole array with the expected shape, a wrong element under its
// own index.
std::vector<float> Nums(const J& v, const At& at, size_t n, const char* shape) {
    if (!v.is_array() || v.size() != n) at.Fail(std::string("expected ") + shape);
    std::vector<float> out;
    for (size_t i = 0; i < n; ++i) out.push_back(Num(v[i], at.Index(i)));
    return out;
}

glm::vec2 Vec2(const J& v, const At& at, const char* shape = "[x, y]") {
    auto n = Nums(v, at, 2, shape);
    return {n[0], n[1]};
}

std::optional<glm::vec2> OptVec2(const J& j, const At& at, const char* key, const char* shape = "[x, y]") {
    const J* v = Find(j, key);
    if (!v) return std::nullopt;
    return Vec2(*v, at.Member(key), shape);
}

// The type is checked first, so a number here gets the "expected a text" message, while a text
// that ParseColor does not accept is quoted back in the error.
Color ColorOf(const J& v, const At& at) {
    const std::string s = Str(v, at);
    auto c = ParseColor(s);
    if (!c) at.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + s + "\"");
    return *c;
}

// Absence is passed on as nullopt because callers treat it differently: a graph's fill becomes
// white through value_or, while an image or loader keeps the colour unset. A malformed colour
// throws and is not mistaken for an absent one.
std::optional<Color> ColorOf(const J& j, const At& at, const char* key) {
    const J* v = Find(j, key);
    if (!v) return std::nullopt;
    return ColorOf(*v, at.Member(key));
}

std::vector<std::string> Strs(const J& v, const At& at) {
    if (!v.is_array()) at.Fail(std::string("expected an array of texts, found ") + TypeName(v));
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size(); ++i) out.push_back(Str(v[i], at.Index(i)));
    return out;
}

// The default covers an absent member only; a text outside the table is an error. Comparison is
// exact, so "Left" does not match "left". While searching, the loop gathers the names it has
// passed, so once nothing has matched `names` holds the full list of choices for the message.
template <class E>
E Enum(const J& j, const At& at, const char* key, E def, std::initializer_list<std::pair<const char*, E>> table) {
    const J* v = Find(j, key);
    if (!v) return def;
    const std::string s = Str(*v, at.Member(key));
    std::string names;
    for (auto& [n, e] : table) {
        if (s == n) return e;
        names += names.empty() ? std::string("\"") + n + "\"" : std::string(", \"") + n + "\"";
    }
    at.Member(key).Fail("\"" + s + "\" is none of " + names);
}

Margin MarginOf(const J& v, const At& at) {
    auto n = Nums(v, at, 4, "[left, top, right, bottom]");
    for (size_t i = 0; i < 4; ++i)
        if (n[i] < 0) at.Index(i).Fail("must not be negative");
    // Margin is filled in the order left, right, top, bottom, unlike the file, so the two middle
    // numbers change places: [1, 2, 3, 4] is passed on as {1, 3, 2, 4}.
    return {n[0], n[2], n[1], n[3]};
}

// Zero is allowed for either side. The failure is reported for the pair as a whole, not for one
// index.
glm::vec2 SizeOf(const J& v, const At& at) {
    glm::vec2 s = Vec2(v, at, "[width, height]");
    if (s.x < 0 || s.y < 0) at.Fail("a size must not be negative");
    return s;
}

AlignType Align(const J& j, const At& at) {
    return Enum(j, at, "align", AlignType::Left,
                {{"left", AlignType::Left}, {"center", AlignType::Center}, {"right", AlignType::Right}});
}
VertAlignType VAlign(const J& j, const At& at) {
    return Enum(j, at, "valign", VertAlignType::Top,
                {{"top", VertAlignType::Top}, {"middle", VertAlignType::Middle}, {"bottom", VertAlignType::Bottom}});
}

// The three flags come back through the references, and are written only when "scroll" is present;
// otherwise they keep what the caller's description already held. An empty object is enough to
// turn scrolling on: it gives vertical scrolling with bounce, inertia and bars.
std::optional<ScrollType> Scroll(const J& j, const At& at, bool& bounce, bool& inertia, bool& bars) {
    const J* v = Find(j, "scroll");
    if (!v) return std::nullopt;
    const At a = at.Member("scroll");
    OnlyMembers(*v, a, {"direction", "bounce", "inertia", "bars"});
    bounce = Bool(*v, a, "bounce", true);
    inertia = Bool(*v, a, "inertia", true);
    bars = Bool(*v, a, "bars", true);
    return Enum(
        *v, a, "direction", ScrollType::Vertical,
        {{"vertical", ScrollType::Vertical}, {"horizontal", ScrollType::Horizontal}, {"both", ScrollType::Both}});
}

// Fills just the fields that belong to `property` and leaves the others as GearValue starts them,
// so a reader of the result must know the property as well. The name must have been checked
// before: anything not matched above ends up in the last branch, which GearOf's table reserves for
// "look".
GearValue GearValueOf(const std::string& property, const J& v, const At& at) {
    GearValue g;
    if (property == "visible")
        g.visible = Bool(v, at);
    else if (property == "position")
        g.vec = Vec2(v, at);
    else if (property == "size")
        g.vec = SizeOf(v, at);
    else if (property == "text" || property == "icon")
        g.text = Str(v, at);
    else if (property == "color")
        g.color = ColorOf(v, at);
    else {
        // A look is one value made of four members, and those left out get fixed defaults, not the
        // object's own state. A page with just alpha 0.5 also means rotation 0, not grayed and
        // touchable.
        OnlyMembers(v, at, {"alpha", "rotation", "grayed", "touchable"});
        g.alpha = Num(v, at, "alpha", 1);
        g.rotation = Num(v, at, "rotation", 0);
        g.grayed = Bool(v, at, "grayed", false);
        g.touchable = Bool(v, at, "touchable", true);
    }
    return g;
}

GearDesc GearOf(const J& v, const At& at) {
    OnlyMembers(v, at, {"controller", "property", "pages", "default"});
    GearDesc g;
    g.controller = Str(v, at, "controller");
    if (g.controller.empty()) at.Member("controller").Fail("a per-page property names its controller");
    // Each name maps to itself, so Enum serves here as a check against a list of permitted texts.
    // The empty default is not in the table, so an empty result can only mean that the member was
    // absent.
    g.property = Enum<std::string>(v, at, "property", "",
                                   {{"visible", "visible"},
                                    {"position", "position"},
                                    {"size", "size"},
                                    {"text", "text"},
                                    {"icon", "icon"},
                                    {"color", "color"},
                                    {"look", "look"}});
    if (g.property.empty()) at.Member("property").Fail("missing");
    // Comes after the property, which decides how each page's value is read. The object must be
    // there but may be empty. Whether the pages exist is checked later by ReadComponent, which
    // knows the controllers.
    const J* pages = Find(v, "pages");
    if (!pages || !pages->is_object()) at.Member("pages").Fail("expected an object of page -> value");
    for (auto it = pages->begin(); it != pages->end(); ++it)
        g.pages.emplace_back(it.key(), GearValueOf(g.property, it.value(), at.Member("pages").Member(it.key())));
    if (const J* d = Find(v, "default")) g.defaultValue = GearValueOf(g.property, *d, at.Member("default"));
    return g;
}

// Left and top are accepted but add no bit, since they are what zero stands for. ["left", "right"]
// therefore gives kAnchorRight alone, and ["left", "top"] equals no anchor at all. Repeating a
// name changes nothing, as bits are combined with or.
unsigned AnchorsOf(const J& j, const At& at) {
    const J* v = Find(j, "anchor");
    if (!v) return 0;
    const At a = at.Member("anchor");
    unsigned bits = 0;
    auto names = Strs(*v, a);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& n = names[i];
        if (n == "left" || n == "top")
            continue;
        else if (n == "right")
            bits |= kAnchorRight;
        else if (n == "bottom")
            bits |= kAnchorBottom;
        else if (n == "centerX")
            bits |= kAnchorCenterX;
        else if (n == "centerY")
            bits |= kAnchorCenterY;
        else if (n == "width")
            bits |= kAnchorWidth;
        else if (n == "height")
            bits |= kAnchorHeight;
        else
            a.Index(i).Fail("\"" + n + "\" is none of left, top, right, bottom, centerX, centerY, width, height");
    }
    return bits;
}

// Reads the text members straight from the child object, not from a nested one, so their names
// must be in ChildOf's list for text and input. Text is black at size 24, left and top aligned,
// unless the file says otherwise.
TextFormat FormatOf(const J& j, const At& at) {
    TextFormat f;
    f.font = Str(j, at, "font");
    f.size = Int(j, at, "fontSize", 24, 1, 512);
    f.color = ColorOf(j, at, "color").value_or(Color{0, 0, 0, 1});
    f.align = Align(j, at);
    f.valign = VAlign(j, at);
    f.lineSpacing = Int(j, at, "lineSpacing", 3, -100, 500);
    return f;
}

// Works in three stages: the type, a check of the member names against what that type permits,
// then the values. Checking names first means that a member of another kind is reported as such,
// even if its value is malformed too. References to groups and controllers are just stored;
// ReadComponent resolves them once it has read all children.
ObjectDesc ChildOf(const J& v, const At& at) {
    if (!v.is_object()) at.Fail(std::string("expected an object, found ") + TypeName(v));
    ObjectDesc d;
    d.type = Enum(v, at, "type", ObjectType::Graph,
                  {{"graph", ObjectType::Graph},
                   {"image", ObjectType::Image},
                   {"text", ObjectType::Text},
                   {"input", ObjectType::Input},
                   {"component", ObjectType::Component},
                   {"list", ObjectType::List},
                   {"loader", ObjectType::Loader},
                   {"model", ObjectType::ModelHolder},
                   {"group", ObjectType::Group}});
    // Enum returns Graph for an absent type, which looks the same as a written "graph", so
    // presence has to be tested separately.
    if (!Find(v, "type"))
        at.Member("type").Fail("missing (graph, image, text, input, component, list, loader, model or group)");
    // Members every kind has, then the kind's own.
    std::vector<const char*> known = {"type",  "name",     "id",    "position", "size",      "pivot",
                                      "scale", "rotation", "alpha", "visible",  "touchable", "grayed",
                                      "group", "anchor",   "gears", "data",     "tooltips"};
    // Input adds its own members and falls through to Text, so it takes both sets. Group and
    // ModelHolder reach the default and have the common members alone.
    switch (d.type) {
        case ObjectType::Graph: known.insert(known.end(), {"shape", "fill", "lineSize", "lineColor", "points"}); break;
        case ObjectType::Image: known.insert(known.end(), {"src", "color"}); break;
        case ObjectType::Input:
            known.insert(known.end(), {"prompt", "promptColor", "maxLength", "restrict", "password"});
            [[fallthrough]];
        case ObjectType::Text:
            known.insert(known.end(), {"text", "font", "fontSize", "color", "align", "valign", "lineSpacing",
                                       "autoSize", "singleLine", "ellipsis"});
            break;
        case ObjectType::Component:
            known.insert(known.end(), {"src", "title", "icon", "selected", "pages", "items", "values", "selectedIndex",
                                       "relatedController", "relatedPage"});
            break;
        case ObjectType::List:
            known.insert(known.end(), {"defaultItem", "layout", "selectionMode", "lineGap", "columnGap", "lineCount",
                                       "columnCount", "virtual", "items", "scroll", "margin"});
            break;
        case ObjectType::Loader:
            known.insert(known.end(), {"src", "fill", "align", "valign", "autoSize", "color"});
            break;
        default: break;
    }
    // The same test as OnlyMembers, repeated because the list is a vector put together at run time
    // and the message speaks of the kind of object.
    for (auto it = v.begin(); it != v.end(); ++it) {
        bool ok = false;
        for (const char* k : known)
            if (it.key() == k) ok = true;
        if (!ok) at.Member(it.key()).Fail("unknown member for this kind of object");
    }
    d.name = Str(v, at, "name");
    d.id = Str(v, at, "id");
    d.group = Str(v, at, "group");
    d.data = Str(v, at, "data");
    d.tooltips = Str(v, at, "tooltips");
    d.position = OptVec2(v, at, "position").value_or(glm::vec2(0.0f));
    // Position, pivot and scale get fixed values when absent, but the size is assigned only when
    // written. Otherwise it keeps ObjectDesc's initial value.
    if (const J* s = Find(v, "size")) d.size = SizeOf(*s, at.Member("size"));
    d.pivot = OptVec2(v, at, "pivot").value_or(glm::vec2(0.0f));
    d.scale = OptVec2(v, at, "scale").value_or(glm::vec2(1.0f));
    d.rotation = Num(v, at, "rotation", 0);
    d.alpha = Num(v, at, "alpha", 1);
    if (d.alpha < 0 || d.alpha > 1) at.Member("alpha").Fail("must be between 0 and 1");
    d.visible = Bool(v, at, "visible", true);
    d.touchable = Bool(v, at, "touchable", true);
    d.grayed = Bool(v, at, "grayed", false);
    d.anchors = AnchorsOf(v, at);
    if (const J* g = Find(v, "gears")) {
        if (!g->is_array()) at.Member("gears").Fail("expected an array");
        for (size_t i = 0; i < g->size(); ++i) d.gears.push_back(GearOf((*g)[i], at.Member("gears").Index(i)));
    }
    // Goes with the switch on the type above. A new member needs an entry in both: missing above,
    // it is refused as unknown; missing here, it is accepted and has no effect.
    switch (d.type) {
        case ObjectType::Graph:
            d.shape = Enum<std::string>(
                v, at, "shape", "rect",
                {{"rect", "rect"}, {"ellipse", "ellipse"}, {"polygon", "polygon"}, {"empty", "empty"}});
            d.fill = ColorOf(v, at, "fill").value_or(Color{1, 1, 1, 1});
            d.lineSize = Num(v, at, "lineSize", 0);
            d.lineColor = ColorOf(v, at, "lineColor").value_or(Color{0, 0, 0, 1});
            // Points are read and checked for whatever shape is given, but only a polygon must
            // have them. Fewer than three are refused in either case.
            if (const J* p = Find(v, "points")) {
                const At a = at.Member("points");
                if (!p->is_array() || p->size() < 3) a.Fail("expected at least three [x, y] points");
                for (size_t i = 0; i < p->size(); ++i) d.points.push_back(Vec2((*p)[i], a.Index(i)));
            } else if (d.shape == "polygon") {
                at.Member("points").Fail("a polygon needs its points");
            }
            break;
        case ObjectType::Image:
            d.src = Str(v, at, "src");
            if (d.src.empty()) at.Member("src").Fail("an image names its picture");
            d.color = ColorOf(v, at, "color");
            break;
        case ObjectType::Input:
            d.prompt = Str(v, at, "prompt");
            d.promptColor = ColorOf(v, at, "promptColor");
            d.maxLength = Int(v, at, "maxLength", 0, 0, 1000000);
            d.restrict = Str(v, at, "restrict");
            d.password = Bool(v, at, "password", false);
            // An input is a text with extra members, so it goes on to read the text part. The type
            // is still Input there, and the defaults below depend on it.
            [[fallthrough]];
        case ObjectType::Text:
            d.text = Str(v, at, "text");
            d.format = FormatOf(v, at);
            // The defaults differ by kind: a text sizes itself to its content both ways, while an
            // input keeps its given size. In the same way the next member makes an input
            // single-line unless told otherwise.
            d.autoSize = Enum(v, at, "autoSize", d.type == ObjectType::Input ? AutoSizeType::None : AutoSizeType::Both,
                              {{"none", AutoSizeType::None},
                               {"both", AutoSizeType::Both},
                               {"height", AutoSizeType::Height},
                               {"shrink", AutoSizeType::Shrink}});
            d.singleLine = Bool(v, at, "singleLine", d.type == ObjectType::Input);
            d.ellipsis = Bool(v, at, "ellipsis", false);
            break;
        case ObjectType::Component: {
            d.src = Str(v, at, "src");
            if (d.src.empty()) at.Member("src").Fail("a component child names its component");
            // These overrides are assigned only when written, so an absent member leaves
            // ObjectDesc's initial value, while an explicit empty title is still assigned.
            if (const J* t = Find(v, "title")) d.title = Str(*t, at.Member("title"));
            if (const J* t = Find(v, "icon")) d.icon = Str(*t, at.Member("icon"));
            if (const J* t = Find(v, "selected")) d.selected = Bool(*t, at.Member("selected"));
            // The controllers meant here are kept by name and are not compared with those of this
            // file, unlike the controllers of gears and relatedController. Each value must be a
            // text, so a page number has to be written in quotes.
            if (const J* p = Find(v, "pages")) {
                if (!p->is_object()) at.Member("pages").Fail("expected an object of controller -> page");
                for (auto it = p->begin(); it != p->end(); ++it)
                    d.controllerPages[it.key()] = Str(it.value(), at.Member("pages").Member(it.key()));
            }
            if (const J* t = Find(v, "items")) d.items = Strs(*t, at.Member("items"));
            if (const J* t = Find(v, "values")) d.values = Strs(*t, at.Member("values"));
            // The lower bound -1 is permitted here; the upper bound is Int's general one, as the
            // index is not compared with the number of items.
            if (Find(v, "selectedIndex")) d.selectedIndex = Int(v, at, "selectedIndex", 0, -1);
            d.relatedController = Str(v, at, "relatedController");
            d.relatedPage = Str(v, at, "relatedPage");
            break;
        }
        case ObjectType::List: {
            d.defaultItem = Str(v, at, "defaultItem");
            d.layout = Enum(v, at, "layout", ListLayoutType::SingleColumn,
                            {{"column", ListLayoutType::SingleColumn},
                             {"row", ListLayoutType::SingleRow},
                             {"flowHorizontal", ListLayoutType::FlowHorizontal},
                             {"flowVertical", ListLayoutType::FlowVertical}});
            d.selectionMode = Enum(v, at, "selectionMode", ListSelectionMode::Single,
                                   {{"single", ListSelectionMode::Single},
                                    {"multiple", ListSelectionMode::Multiple},
                                    {"multipleSingleClick", ListSelectionMode::MultipleSingleClick},
                                    {"none", ListSelectionMode::None}});
            d.lineGap = Num(v, at, "lineGap", 0);
            d.columnGap = Num(v, at, "columnGap", 0);
            d.lineCount = Int(v, at, "lineCount", 0, 0, 10000);
            d.columnCount = Int(v, at, "columnCount", 0, 0, 10000);
            d.isVirtual = Bool(v, at, "virtual", false);
            // The flags go directly into the description. With no "scroll" member, d.scroll is
            // empty and the three flags stay as they were.
            d.scroll = Scroll(v, at, d.bounce, d.inertia, d.scrollBars);
            if (const J* t = Find(v, "items")) {
                const At a = at.Member("items");
                if (!t->is_array()) a.Fail("expected an array of items");
                for (size_t i = 0; i < t->size(); ++i) {
                    const J& it = (*t)[i];
                    const At ai = a.Index(i);
                    OnlyMembers(it, ai, {"src", "name", "title", "icon", "selected"});
                    ListItemDesc li;
                    li.url = Str(it, ai, "src");
                    li.name = Str(it, ai, "name");
                    li.title = Str(it, ai, "title");
                    li.icon = Str(it, ai, "icon");
                    // Unlike the texts above, which become empty when absent, this is assigned
                    // only when the item states it.
                    if (const J* s = Find(it, "selected")) li.selected = Bool(*s, ai.Member("selected"));
                    d.listItems.push_back(li);
                }
            }
            if (d.isVirtual && !d.listItems.empty())
                at.Member("items").Fail("a virtual list gets its items from the game, not the file");
            // A default item may be left out only when every listed item names its own component.
            // Two items with "src" pass; if one of them lacks it, the default is required. A
            // virtual list has no listed items at this point, so `all` starts false and the
            // default is required there too.
            if ((d.isVirtual || !d.listItems.empty()) && d.defaultItem.empty()) {
                bool all = !d.listItems.empty();
                for (auto& li : d.listItems) all = all && !li.url.empty();
                if (!all) at.Member("defaultItem").Fail("the list's items need a default item component");
            }
            if (const J* m = Find(v, "margin")) {
                d.listMargin = MarginOf(*m, at.Member("margin"));
            }
            break;
        }
        case ObjectType::Loader:
            d.src = Str(v, at, "src");
            d.fillType = Enum(v, at, "fill", FillType::None,
                              {{"none", FillType::None},
                               {"scale", FillType::Scale},
                               {"scaleMatchHeight", FillType::ScaleMatchHeight},
                               {"scaleMatchWidth", FillType::ScaleMatchWidth},
                               {"scaleFree", FillType::ScaleFree},
                               {"scaleNoBorder", FillType::ScaleNoBorder}});
            d.align = Align(v, at);
            d.valign = VAlign(v, at);
            d.autoSizeLoader = Bool(v, at, "autoSize", false);
            d.color = ColorOf(v, at, "color");
            break;
        default: break;
    }
    return d;
}

// Reads one named transition with its keys. The items array must be present, though it may be
// empty, and the keys stay in file order without sorting by time. Targets are stored as written,
// with no look-up among the children.
ComponentDesc::TransitionDesc TransitionOf(const J& v, const At& at) {
    OnlyMembers(v, at, {"name", "autoPlay", "times", "items"});
    ComponentDesc::TransitionDesc t;
    t.name = Str(v, at, "name");
    if (t.name.empty()) at.Member("name").Fail("a transition has a name");
    t.autoPlay = Bool(v, at, "autoPlay", false);
    // Plays once unless stated; -1 is the lowest count accepted.
    t.autoPlayTimes = Int(v, at, "times", 1, -1, 1000000);
    const J* items = Find(v, "items");
    if (!items || !items->is_array()) at.Member("items").Fail("expected an array of keys");
    for (size_t i = 0; i < items->size(); ++i) {
        const J& k = (*items)[i];
        const At a = at.Member("items").Index(i);
        OnlyMembers(k, a, {"target", "property", "time", "duration", "from", "to", "ease"});
        TransitionItem it;
        it.target = Str(k, a, "target");
        // Must be read before "from" and "to", whose form depends on it.
        it.property = Enum(k, a, "property", TransitionProperty::Position,
                           {{"position", TransitionProperty::Position},
                            {"size", TransitionProperty::Size},
                            {"scale", TransitionProperty::Scale},
                            {"rotation", TransitionProperty::Rotation},
                            {"alpha", TransitionProperty::Alpha},
                            {"color", TransitionProperty::Color},
                            {"visible", TransitionProperty::Visible}});
        it.time = Num(k, a, "time", 0);
        it.duration = Num(k, a, "duration", 0);
        if (it.time < 0 || it.duration < 0) a.Fail("time and duration must not be negative");
        // Packs a value of any property into one vec4, with unused parts zero: position [10, 20]
        // becomes (10, 20, 0, 0), rotation 90 becomes (90, 0, 0, 0) and visible true becomes (1,
        // 0, 0, 0). It captures `it` by reference and so sees the property just read.
        auto value = [&](const J& x, const At& xa) -> glm::vec4 {
            switch (it.property) {
                case TransitionProperty::Position:
                case TransitionProperty::Size:
                case TransitionProperty::Scale: {
                    glm::vec2 p = Vec2(x, xa);
                    return {p.x, p.y, 0, 0};
                }
                case TransitionProperty::Color: return ToVec4(ColorOf(x, xa));
                case TransitionProperty::Visible: return {Bool(x, xa) ? 1.0f : 0.0f, 0, 0, 0};
                default: return {Num(x, xa), 0, 0, 0};
            }
        };
        // The flag is needed because zero is a valid start: without it, "from": [0, 0] could not
        // be told from no start at all. The end value has no such flag, since it is required.
        if (const J* f = Find(k, "from")) {
            it.from = value(*f, a.Member("from"));
            it.hasFrom = true;
        }
        const J* to = Find(k, "to");
        if (!to) a.Member("to").Fail("missing");
        it.to = value(*to, a.Member("to"));
        if (const J* e = Find(k, "ease")) {
            auto ease = tween::EaseFromName(Str(*e, a.Member("ease")));
            // Str has already established that the member is a text, so reading it again for the
            // message cannot fail on its type.
            if (!ease) a.Member("ease").Fail("unknown easing \"" + e->get<std::string>() + "\"");
            it.ease = *ease;
        }
        t.items.push_back(it);
    }
    return t;
}

// Rethrows a syntax error as UIPackageError with the same message, so malformed JSON and wrong
// content reach callers as one exception type.
J Parse(const std::string& text, const std::string& file) {
    try {
        return ParseJson(text, file);
    } catch (const JsonParseError& e) {
        throw UIPackageError(e.what());
    }
}

}  // namespace

// Reads the list of a package's items and fills in what the file may leave out: names, ids and
// file names. It works on the text alone and opens none of the listed files. The first problem
// throws, so no partly read descriptor is returned.
Descriptor ReadDescriptor(const std::string& text, const std::string& file) {
    const J j = Parse(text, file);
    const At at{file, ""};
    OnlyMembers(j, at, {"id", "name", "items"});
    Descriptor d;
    d.id = Str(j, at, "id");
    if (d.id.empty()) at.Member("id").Fail("a package has an id");
    // The cast to unsigned char is required: isalnum is undefined for negative values, which the
    // bytes of non-ASCII text have where char is signed.
    for (char c : d.id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            at.Member("id").Fail("letters, digits and _ only");
    d.name = Str(j, at, "name", d.id);
    const J* items = Find(j, "items");
    // A package without items is valid and ends here, already having its id and name.
    if (!items) return d;
    if (!items->is_array()) at.Member("items").Fail("expected an array");
    // Two sets, because ids and names must each be unique among themselves; one item's id may
    // equal another item's name.
    std::set<std::string> ids, names;
    for (size_t i = 0; i < items->size(); ++i) {
        const J& v = (*items)[i];
        const At a = at.Member("items").Index(i);
        OnlyMembers(v, a, {"id", "type", "name", "file", "scale9", "atlas", "rect"});
        DescriptorItem it;
        it.type = Enum(v, a, "type", PackageItemType::Component,
                       {{"component", PackageItemType::Component},
                        {"image", PackageItemType::Image},
                        {"sprite", PackageItemType::Sprite}});
        it.name = Str(v, a, "name");
        if (it.name.empty()) a.Member("name").Fail("an item has a name");
        // The name stands in for an absent id and then has to meet the id's rule. An item named
        // "big button" therefore fails on its id, because of the space, unless it is given one
        // such as "big_button".
        it.id = Str(v, a, "id", it.name);
        for (char c : it.id)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                a.Member("id").Fail("letters, digits and _ only");
        if (!ids.insert(it.id).second) a.Member("id").Fail("\"" + it.id + "\" is used by another item");
        if (!names.insert(it.name).second) a.Member("name").Fail("\"" + it.name + "\" is used by another item");
        // The default follows the type: "Main" becomes "Main.json" for a component and "Main.png"
        // for an image. A sprite gets an empty name, since its pixels come from its atlas.
        it.file = Str(v, a, "file",
                      it.type == PackageItemType::Component ? it.name + ".json"
                      : it.type == PackageItemType::Image   ? it.name + ".png"
                                                            : "");
        // A test of the text, not of the file system: two dots in a row are refused even in
        // "a..b.png", as is a leading slash, while "icons/a.png" passes. The empty check keeps a
        // sprite's missing name from being indexed.
        if (it.file.find("..") != std::string::npos || (!it.file.empty() && it.file[0] == '/'))
            a.Member("file").Fail("must stay inside the package folder");
        if (const J* g = Find(v, "scale9")) {
            if (it.type == PackageItemType::Component) a.Member("scale9").Fail("only pictures have a nine-slice grid");
            it.grid = MarginOf(*g, a.Member("scale9"));
        }
        if (it.type == PackageItemType::Sprite) {
            it.atlas = Str(v, a, "atlas");
            // The atlas is kept by name; this loop does not look it up, so it may also be listed
            // after the sprite.
            if (it.atlas.empty()) a.Member("atlas").Fail("a sprite names the image item it is cut from");
            const J* r = Find(v, "rect");
            if (!r) a.Member("rect").Fail("a sprite has its [x, y, width, height]");
            auto n = Nums(*r, a.Member("rect"), 4, "[x, y, width, height]");
            // Checks that the corner is not negative and that both sides are above zero: [0, 0,
            // 32, 32] passes and [0, 0, 0, 32] does not. The image's own size is not known here,
            // so the far edges are not compared with it.
            if (n[0] < 0 || n[1] < 0 || n[2] <= 0 || n[3] <= 0) a.Member("rect").Fail("must lie inside its image");
            it.rect = Rect{n[0], n[1], n[2], n[3]};
        } else if (Find(v, "atlas") || Find(v, "rect")) {
            a.Fail("only sprites have an atlas and a rect");
        }
        d.items.push_back(it);
    }
    return d;
}

// Reads a whole component file in an order that matters: the extension before the settings that
// depend on it, and controllers and children before the references between them are checked. Other
// components are named by text and are not opened.
ComponentDesc ReadComponent(const std::string& text, const std::string& file) {
    const J j = Parse(text, file);
    const At at{file, ""};
    OnlyMembers(j, at,
                {"size", "pivot", "extension", "opaque", "scroll", "overflow", "margin", "controllers", "children",
                 "transitions", "button", "comboBox"});
    ComponentDesc d;
    d.file = file;
    if (const J* s = Find(j, "size")) d.size = SizeOf(*s, at.Member("size"));
    d.pivot = OptVec2(j, at, "pivot").value_or(glm::vec2(0.0f));
    // Read early because the default of "opaque" and the permission for the "button" and
    // "comboBox" members depend on it.
    d.extension = Enum(j, at, "extension", ObjectType::Component,
                       {{"none", ObjectType::Component},
                        {"button", ObjectType::Button},
                        {"label", ObjectType::Label},
                        {"comboBox", ObjectType::ComboBox}});
    // Plain components let touches through where they have no children; buttons and the like take them.
    d.opaque = Bool(j, at, "opaque", d.extension != ObjectType::Component);
    d.scroll = Scroll(j, at, d.bounce, d.inertia, d.scrollBars);
    // Follows the scroll settings, whose presence changes the default from visible to scroll. A
    // written overflow still wins, so a component can have scroll settings together with "hidden".
    d.overflow =
        Enum(j, at, "overflow", d.scroll ? OverflowType::Scroll : OverflowType::Visible,
             {{"visible", OverflowType::Visible}, {"hidden", OverflowType::Hidden}, {"scroll", OverflowType::Scroll}});
    if (const J* m = Find(j, "margin")) d.margin = MarginOf(*m, at.Member("margin"));
    // Kept beyond the loop: it first catches duplicate names, then answers whether a child's
    // relatedController exists.
    std::set<std::string> controllerNames;
    if (const J* cs = Find(j, "controllers")) {
        if (!cs->is_array()) at.Member("controllers").Fail("expected an array");
        for (size_t i = 0; i < cs->size(); ++i) {
            const J& c = (*cs)[i];
            const At a = at.Member("controllers").Index(i);
            OnlyMembers(c, a, {"name", "pages", "selected"});
            ControllerDesc cd;
            cd.name = Str(c, a, "name");
            if (cd.name.empty()) a.Member("name").Fail("a controller has a name");
            if (!controllerNames.insert(cd.name).second)
                a.Member("name").Fail("\"" + cd.name + "\" is used by another controller");
            const J* pages = Find(c, "pages");
            if (!pages) a.Member("pages").Fail("a controller has pages");
            cd.pages = Strs(*pages, a.Member("pages"));
            if (cd.pages.empty()) a.Member("pages").Fail("a controller has at least one page");
            // The upper bound is the last page's index, so three pages permit 0 to 2. The empty
            // check just above matters here: with no pages the range would be 0 to -1, and the
            // default 0 would still get through, as defaults are not range-checked.
            cd.selected = Int(c, a, "selected", 0, 0, static_cast<int>(cd.pages.size()) - 1);
            d.controllers.push_back(cd);
        }
    }
    if (const J* ch = Find(j, "children")) {
        if (!ch->is_array()) at.Member("children").Fail("expected an array");
        for (size_t i = 0; i < ch->size(); ++i) d.children.push_back(ChildOf((*ch)[i], at.Member("children").Index(i)));
    }
    // References inside the file: groups and controllers of per-page properties.
    std::set<std::string> groups;
    // All groups are collected before any reference is checked, so a child may belong to a group
    // that comes later in the list. Groups without a name are skipped, as nothing could refer to
    // them.
    for (auto& c : d.children)
        if (c.type == ObjectType::Group && !c.name.empty()) groups.insert(c.name);
    for (size_t i = 0; i < d.children.size(); ++i) {
        const ObjectDesc& c = d.children[i];
        const At a = at.Member("children").Index(i);
        if (!c.group.empty() && !groups.count(c.group))
            a.Member("group").Fail("no group named \"" + c.group + "\" in this component");
        for (size_t g = 0; g < c.gears.size(); ++g) {
            const GearDesc& gd = c.gears[g];
            // Points into d.controllers, which is complete by now and does not grow during these
            // loops, so the pointer stays valid. Names are unique, so at most one controller
            // matches.
            const ControllerDesc* cd = nullptr;
            for (auto& k : d.controllers)
                if (k.name == gd.controller) cd = &k;
            if (!cd)
                a.Member("gears")
                    .Index(g)
                    .Member("controller")
                    .Fail("no controller named \"" + gd.controller + "\" in this component");
            for (auto& [page, value] : gd.pages) {
                bool found = std::find(cd->pages.begin(), cd->pages.end(), page) != cd->pages.end();
                // A page may also be given by its index when no page has that name: with pages
                // "up" and "down", "1" is found and "2" is not. The digit test keeps stoi from
                // throwing on other text, and the length limit caps the number at 99999, so it
                // cannot overflow an int.
                if (!found && !page.empty() && page.size() < 6 &&
                    page.find_first_not_of("0123456789") == std::string::npos)
                    found = std::stoi(page) < static_cast<int>(cd->pages.size());
                if (!found)
                    a.Member("gears").Index(g).Member("pages").Member(page).Fail("controller \"" + gd.controller +
                                                                                 "\" has no page \"" + page + "\"");
            }
        }
        if (!c.relatedController.empty() && !controllerNames.count(c.relatedController))
            a.Member("relatedController").Fail("no controller named \"" + c.relatedController + "\" in this component");
    }
    if (const J* ts = Find(j, "transitions")) {
        if (!ts->is_array()) at.Member("transitions").Fail("expected an array");
        for (size_t i = 0; i < ts->size(); ++i)
            d.transitions.push_back(TransitionOf((*ts)[i], at.Member("transitions").Index(i)));
    }
    // The extension is checked before the member names, so settings on the wrong kind of component
    // give that reason rather than a complaint about a member. A button without this object keeps
    // ComponentDesc's initial settings.
    if (const J* b = Find(j, "button")) {
        const At a = at.Member("button");
        if (d.extension != ObjectType::Button)
            a.Fail("only a component with \"extension\": \"button\" has button settings");
        OnlyMembers(*b, a, {"mode", "title", "icon", "selectedTitle", "selectedIcon", "sound", "volume", "selected"});
        d.mode = Enum(*b, a, "mode", ButtonMode::Common,
                      {{"common", ButtonMode::Common}, {"check", ButtonMode::Check}, {"radio", ButtonMode::Radio}});
        d.title = Str(*b, a, "title");
        d.icon = Str(*b, a, "icon");
        d.selectedTitle = Str(*b, a, "selectedTitle");
        d.selectedIcon = Str(*b, a, "selectedIcon");
        d.sound = Str(*b, a, "sound");
        d.soundVolume = Num(*b, a, "volume", 1);
        d.selected = Bool(*b, a, "selected", false);
    }
    // Title is written to the same field that the button settings use. The two cannot collide,
    // because each block demands a different extension.
    if (const J* c = Find(j, "comboBox")) {
        const At a = at.Member("comboBox");
        if (d.extension != ObjectType::ComboBox)
            a.Fail("only a component with \"extension\": \"comboBox\" has combo box settings");
        OnlyMembers(*c, a, {"items", "values", "visibleItemCount", "popup", "title"});
        if (const J* t = Find(*c, "items")) d.items = Strs(*t, a.Member("items"));
        if (const J* t = Find(*c, "values")) d.values = Strs(*t, a.Member("values"));
        // The default of 10 applies when the "comboBox" object exists but omits this member;
        // without the object, ComponentDesc's own initial value stays.
        d.visibleItemCount = Int(*c, a, "visibleItemCount", 10, 1, 1000);
        d.popup = Str(*c, a, "popup");
        d.title = Str(*c, a, "title");
    }
    return d;
}

}  // namespace platform::ui
