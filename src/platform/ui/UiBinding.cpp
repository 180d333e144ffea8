// Script binding of the UI toolkit: every object reaches scripts as its own kind, event listeners and
// list item renderers are script functions, all called on the main thread.
#include "platform/ui/UiBinding.h"

#include <algorithm>

#include "platform/bundle/AssetBundle.h"
#include "platform/lua/Binding.h"
#include "platform/lua/SceneTypes.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenBinding.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIList.h"
#include "platform/ui/UILoader.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UISceneDisplay.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWindow.h"

namespace platform::ui {

// What a listener sees of an event. The live event is only reachable during the call.
struct ScriptEvent {
    EventContext* live = nullptr;
    EventContext copy;
};

}  // namespace platform::ui

namespace platform::lua {

// UI objects travel as their own kind (a button as a button), held by the script.
template <>
struct Convert<std::shared_ptr<platform::ui::UIObject>> {
    using UIObject = platform::ui::UIObject;
    static const ClassInfo* Info() {
        const ClassInfo* info = Registry::Info<UIObject>();
        if (!info) throw BindingError("the UI types are not published to scripts");
        return info;
    }
    static bool Is(lua_State* L, int i) {
        if (lua_isnil(L, i)) return true;
        ObjectHandle* h = ToHandle(L, i);
        void* out = nullptr;
        return h && h->cls->Reaches(Registry::Info<UIObject>(), h->raw, &out);
    }
    static std::shared_ptr<UIObject> Get(lua_State* L, int i) {
        UIObject* o = Convert<UIObject*>::Get(L, i);
        return o ? o->shared_from_this() : nullptr;
    }
    template <class T>
    static bool TryPush(lua_State* L, UIObject* o, const std::shared_ptr<UIObject>& sp) {
        auto* d = dynamic_cast<T*>(o);
        if (!d) return false;
        ObjectHandle h;
        const ClassInfo* cls = Registry::Info<T>();
        h.cls = cls;
        h.raw = d;
        h.strong = sp;
        PushHandle(L, cls, std::move(h));  // not h.cls: the arguments may be formed in any order
        return true;
    }
    static void Push(lua_State* L, const std::shared_ptr<UIObject>& sp) {
        using namespace platform::ui;
        UIObject* o = sp.get();
        if (!o) {
            lua_pushnil(L);
            return;
        }
        TryPush<UIRoot>(L, o, sp) || TryPush<UIWindow>(L, o, sp) || TryPush<UIList>(L, o, sp) ||
            TryPush<UIComboBox>(L, o, sp) || TryPush<UIButton>(L, o, sp) || TryPush<UILabel>(L, o, sp) ||
            TryPush<UIComponent>(L, o, sp) || TryPush<UIInput>(L, o, sp) || TryPush<UIText>(L, o, sp) ||
            TryPush<UIImage>(L, o, sp) || TryPush<UIGraph>(L, o, sp) || TryPush<UILoader>(L, o, sp) ||
            TryPush<UIModelHolder>(L, o, sp) || TryPush<UIGroup>(L, o, sp) || TryPush<UIObject>(L, o, sp);
    }
};

}  // namespace platform::lua

namespace platform::ui {
namespace {

namespace lua = platform::lua;
using ObjPtr = std::shared_ptr<UIObject>;
using Listener = std::function<void(std::shared_ptr<ScriptEvent>)>;

ObjPtr Shared(UIObject* o) { return o ? o->shared_from_this() : nullptr; }

EventType EventByName(const std::string& name) {
    for (int t = 0; t <= static_cast<int>(EventType::DropDown); ++t)
        if (name == EventName(static_cast<EventType>(t))) return static_cast<EventType>(t);
    throw lua::BindingError("unknown UI event \"" + name + "\"");
}

EventCallback Adapt(Listener fn) {
    if (!fn) throw lua::BindingError("a listener must be a function");
    return [fn = std::move(fn)](EventContext& ctx) {
        auto ev = std::make_shared<ScriptEvent>();
        ev->live = &ctx;
        ev->copy = ctx;
        struct Unlink {
            std::shared_ptr<ScriptEvent> e;
            ~Unlink() { e->live = nullptr; }
        } unlink{ev};
        fn(ev);
    };
}

// Object properties scripts can tween by name.
std::function<float()> PropertyGetter(const ObjPtr& o, const std::string& p) {
    std::weak_ptr<UIObject> w = o;
    auto get = [w](auto f) {
        return [w, f] {
            auto s = w.lock();
            return s ? f(*s) : 0.0f;
        };
    };
    if (p == "x") return get([](UIObject& s) { return s.x(); });
    if (p == "y") return get([](UIObject& s) { return s.y(); });
    if (p == "width") return get([](UIObject& s) { return s.width(); });
    if (p == "height") return get([](UIObject& s) { return s.height(); });
    if (p == "alpha") return get([](UIObject& s) { return s.alpha(); });
    if (p == "rotation") return get([](UIObject& s) { return s.rotation(); });
    if (p == "scaleX") return get([](UIObject& s) { return s.scale().x; });
    if (p == "scaleY") return get([](UIObject& s) { return s.scale().y; });
    throw lua::BindingError("no tweenable property \"" + p +
                            "\" (x, y, width, height, alpha, rotation, scaleX, scaleY)");
}

std::function<void(float)> PropertySetter(const ObjPtr& o, const std::string& p) {
    std::weak_ptr<UIObject> w = o;
    auto set = [w](auto f) {
        return [w, f](float v) {
            if (auto s = w.lock(); s && !s->disposed()) f(*s, v);
        };
    };
    if (p == "x") return set([](UIObject& s, float v) { s.SetX(v); });
    if (p == "y") return set([](UIObject& s, float v) { s.SetY(v); });
    if (p == "width") return set([](UIObject& s, float v) { s.SetWidth(v); });
    if (p == "height") return set([](UIObject& s, float v) { s.SetHeight(v); });
    if (p == "alpha") return set([](UIObject& s, float v) { s.SetAlpha(v); });
    if (p == "rotation") return set([](UIObject& s, float v) { s.SetRotation(v); });
    if (p == "scaleX") return set([](UIObject& s, float v) { s.SetScale(v, s.scale().y); });
    return set([](UIObject& s, float v) { s.SetScale(s.scale().x, v); });
}

template <class B>
void BindObjectMembers(B& b) {
    b.Accessor(
         "name", [](UIObject* o) { return o->name; }, [](UIObject* o, std::string v) { o->name = std::move(v); })
        .Accessor(
            "data", [](UIObject* o) { return o->data; }, [](UIObject* o, std::string v) { o->data = std::move(v); })
        .Accessor(
            "x", [](UIObject* o) { return o->x(); }, [](UIObject* o, float v) { o->SetX(v); })
        .Accessor(
            "y", [](UIObject* o) { return o->y(); }, [](UIObject* o, float v) { o->SetY(v); })
        .Accessor(
            "width", [](UIObject* o) { return o->width(); }, [](UIObject* o, float v) { o->SetWidth(v); })
        .Accessor(
            "height", [](UIObject* o) { return o->height(); }, [](UIObject* o, float v) { o->SetHeight(v); })
        .Accessor(
            "alpha", [](UIObject* o) { return o->alpha(); }, [](UIObject* o, float v) { o->SetAlpha(v); })
        .Accessor(
            "rotation", [](UIObject* o) { return o->rotation(); }, [](UIObject* o, float v) { o->SetRotation(v); })
        .Accessor(
            "visible", [](UIObject* o) { return o->visible(); }, [](UIObject* o, bool v) { o->SetVisible(v); })
        .Accessor(
            "touchable", [](UIObject* o) { return o->touchable(); }, [](UIObject* o, bool v) { o->SetTouchable(v); })
        .Accessor(
            "grayed", [](UIObject* o) { return o->grayed(); }, [](UIObject* o, bool v) { o->SetGrayed(v); })
        .Accessor(
            "text", [](UIObject* o) { return o->text(); }, [](UIObject* o, std::string v) { o->SetText(v); })
        .Accessor(
            "icon", [](UIObject* o) { return o->icon(); }, [](UIObject* o, std::string v) { o->SetIcon(v); })
        .Accessor(
            "color", [](UIObject* o) { return FormatColor(o->color()); },
            [](UIObject* o, std::string v) {
                auto c = ParseColor(v);
                if (!c) throw lua::BindingError("colour expected as \"#RRGGBB\" or \"#RRGGBBAA\"");
                o->SetColor(*c);
            })
        .Accessor(
            "tooltips", [](UIObject* o) { return o->tooltips; },
            [](UIObject* o, std::string v) { o->tooltips = std::move(v); })
        .Getter("parent", [](UIObject* o) { return Shared(o->parent()); })
        .Getter("onStage", [](UIObject* o) { return o->onStage(); })
        .Getter("disposed", [](UIObject* o) { return o->disposed(); })
        .Method("SetPosition", [](UIObject* o, float x, float y) { o->SetPosition(x, y); })
        .Method("SetSize", [](UIObject* o, float w, float h) { o->SetSize(w, h); })
        .Method("SetScale", [](UIObject* o, float x, float y) { o->SetScale(x, y); })
        .Method("SetPivot", [](UIObject* o, float x, float y) { o->SetPivot(x, y); })
        .Method("Center", [](UIObject* o) { o->Center(); })
        .Method("RemoveFromParent", [](UIObject* o) { o->RemoveFromParent(); })
        .Method("Dispose", [](UIObject* o) { o->Dispose(); })
        .Method("LocalToGlobal",
                [](UIObject* o, float x, float y) {
                    const glm::vec2 p = o->LocalToGlobal({x, y});
                    return std::vector<float>{p.x, p.y};
                })
        .Method("GlobalToLocal",
                [](UIObject* o, float x, float y) {
                    const glm::vec2 p = o->GlobalToLocal({x, y});
                    return std::vector<float>{p.x, p.y};
                })
        .Method("AddEventListener",
                [](UIObject* o, std::string type, Listener fn) {
                    return o->AddEventListener(EventByName(type), Adapt(std::move(fn)));
                })
        .Method("RemoveEventListener", [](UIObject* o, int id) { o->RemoveEventListener(id); })
        .Method("OnClick",
                [](UIObject* o, Listener fn) { return o->AddEventListener(EventType::Click, Adapt(std::move(fn))); })
        .Method("OnChanged",
                [](UIObject* o, Listener fn) { return o->AddEventListener(EventType::Changed, Adapt(std::move(fn))); })
        .Method("DispatchEvent", [](UIObject* o, std::string type) { o->DispatchEvent(EventByName(type)); })
        .Method("TweenMove",
                [](UIObject* o, float x, float y, float duration) {
                    auto s = o->shared_from_this();
                    std::weak_ptr<UIObject> w = s;
                    auto t = tween::Tweens::To(
                        [w] {
                            auto p = w.lock();
                            return p ? p->position() : glm::vec2(0.0f);
                        },
                        [w](glm::vec2 v) {
                            if (auto p = w.lock(); p && !p->disposed()) p->SetPosition(v.x, v.y);
                        },
                        glm::vec2(x, y), duration);
                    t->SetTarget(o);
                    return std::static_pointer_cast<tween::Tween>(t);
                })
        .Method("TweenProperty",
                [](UIObject* o, std::string property, float end, float duration) {
                    auto s = o->shared_from_this();
                    auto t = tween::Tweens::To(PropertyGetter(s, property), PropertySetter(s, property), end, duration);
                    t->SetTarget(o);
                    return std::static_pointer_cast<tween::Tween>(t);
                })
        .Method("TweenFade", [](UIObject* o, float end, float duration) {
            auto s = o->shared_from_this();
            auto t = tween::Tweens::To(PropertyGetter(s, "alpha"), PropertySetter(s, "alpha"), end, duration);
            t->SetTarget(o);
            return std::static_pointer_cast<tween::Tween>(t);
        });
}

template <class B>
void BindComponentMembers(B& b) {
    b.Getter("numChildren", [](UIComponent* c) { return c->numChildren(); })
        .Getter("numControllers", [](UIComponent* c) { return c->numControllers(); })
        .Getter("scrollPane", [](UIComponent* c) { return c->scrollPane(); })
        .Getter("resourceURL", [](UIComponent* c) { return c->resourceURL(); })
        .Accessor(
            "opaque", [](UIComponent* c) { return c->opaque; }, [](UIComponent* c, bool v) { c->opaque = v; })
        .Method("AddChild", [](UIComponent* c, ObjPtr child) { return Shared(c->AddChild(child)); })
        .Method("AddChildAt", [](UIComponent* c, ObjPtr child, int i) { return Shared(c->AddChildAt(child, i)); })
        .Method("RemoveChild", [](UIComponent* c, ObjPtr child) { c->RemoveChild(child.get()); })
        .Method("RemoveChild", [](UIComponent* c, ObjPtr child, bool dispose) { c->RemoveChild(child.get(), dispose); })
        .Method("RemoveChildren", [](UIComponent* c) { c->RemoveChildren(); })
        .Method("GetChildAt", [](UIComponent* c, int i) { return Shared(c->GetChildAt(i)); })
        .Method("GetChild", [](UIComponent* c, std::string n) { return Shared(c->GetChild(n)); })
        .Method("GetChildByPath", [](UIComponent* c, std::string p) { return Shared(c->GetChildByPath(p)); })
        .Method("GetChildIndex", [](UIComponent* c, ObjPtr child) { return c->GetChildIndex(child.get()); })
        .Method("SetChildIndex", [](UIComponent* c, ObjPtr child, int i) { c->SetChildIndex(child.get(), i); })
        .Method("GetController", [](UIComponent* c, std::string n) { return c->GetController(n); })
        .Method("GetControllerAt", [](UIComponent* c, int i) { return c->GetControllerAt(i); })
        .Method("GetTransition", [](UIComponent* c, std::string n) { return c->GetTransition(n); })
        .Method("GetTransitionAt", [](UIComponent* c, int i) { return c->GetTransitionAt(i); });
}

}  // namespace

void BindUiTypes(lua::State& state) {
    tween::BindTweenTypes(state);

    lua::Bind<ScriptEvent>(state, "UI.EventContext")
        .Getter("type", [](ScriptEvent* e) { return std::string(EventName(e->copy.type)); })
        .Getter("sender", [](ScriptEvent* e) { return Shared(e->copy.sender); })
        .Getter("initiator", [](ScriptEvent* e) { return Shared(e->copy.initiator); })
        .Getter("data", [](ScriptEvent* e) { return Shared(e->copy.data); })
        .Getter("x", [](ScriptEvent* e) { return e->copy.input.position.x; })
        .Getter("y", [](ScriptEvent* e) { return e->copy.input.position.y; })
        .Getter("keyCode", [](ScriptEvent* e) { return e->copy.input.keyCode; })
        .Getter("ctrl", [](ScriptEvent* e) { return e->copy.input.ctrl; })
        .Getter("shift", [](ScriptEvent* e) { return e->copy.input.shift; })
        .Getter("mouseWheelDelta", [](ScriptEvent* e) { return e->copy.input.wheelDelta; })
        .Getter("touchId", [](ScriptEvent* e) { return e->copy.input.touchId; })
        .Method("StopPropagation",
                [](ScriptEvent* e) {
                    if (e->live) e->live->StopPropagation();
                })
        .Method("CaptureTouch",
                [](ScriptEvent* e) {
                    if (e->live) e->live->CaptureTouch();
                })
        .Method("PreventDefault", [](ScriptEvent* e) {
            if (e->live) e->live->PreventDefault();
        });

    {
        // Published at the end of the block, before the kinds that derive from it.
        auto obj = lua::Bind<UIObject>(state, "UI.UIObject");
        BindObjectMembers(obj);
    }

    lua::Bind<UIGraph>(state, "UI.UIGraph")
        .Base<UIObject>()
        .Factory([] { return std::make_shared<UIGraph>(); })
        .Method("DrawRect",
                [](UIGraph* g, float w, float h, float line, std::string lineColor, std::string fill) {
                    g->DrawRect(w, h, line, ParseColor(lineColor).value_or(Color{}),
                                ParseColor(fill).value_or(Color{1, 1, 1, 1}));
                })
        .Method("DrawEllipse", [](UIGraph* g, float w, float h, std::string fill) {
            g->DrawEllipse(w, h, ParseColor(fill).value_or(Color{1, 1, 1, 1}));
        });
    lua::Bind<UIImage>(state, "UI.UIImage").Base<UIObject>();
    lua::Bind<UIGroup>(state, "UI.UIGroup").Base<UIObject>();
    lua::Bind<UIText>(state, "UI.UIText")
        .Base<UIObject>()
        .Factory([] { return std::make_shared<UIText>(); })
        .Accessor(
            "fontSize", [](UIText* t) { return t->textFormat().size; }, [](UIText* t, int s) { t->SetFontSize(s); })
        .Accessor(
            "font", [](UIText* t) { return t->textFormat().font; }, [](UIText* t, std::string f) { t->SetFont(f); })
        .Getter("textWidth", [](UIText* t) { return t->textSize().x; })
        .Getter("textHeight", [](UIText* t) { return t->textSize().y; });
    lua::Bind<UIInput>(state, "UI.UIInput")
        .Base<UIText>()
        .Base<UIObject>()
        .Accessor(
            "promptText", [](UIInput* t) { return t->promptText; },
            [](UIInput* t, std::string v) { t->SetPromptText(std::move(v)); })
        .Accessor(
            "maxLength", [](UIInput* t) { return t->maxLength; }, [](UIInput* t, int v) { t->maxLength = v; })
        .Accessor(
            "restrict", [](UIInput* t) { return t->restrict; },
            [](UIInput* t, std::string v) { t->restrict = std::move(v); })
        .Accessor(
            "password", [](UIInput* t) { return t->password; }, [](UIInput* t, bool v) { t->password = v; })
        .Accessor(
            "editable", [](UIInput* t) { return t->editable; }, [](UIInput* t, bool v) { t->editable = v; })
        .Getter("caretPosition", [](UIInput* t) { return t->caretPosition(); })
        .Method("SetSelection", [](UIInput* t, int s, int n) { t->SetSelection(s, n); })
        .Method("ReplaceSelection", [](UIInput* t, std::string v) { t->ReplaceSelection(v); });
    lua::Bind<UILoader>(state, "UI.UILoader")
        .Base<UIObject>()
        .Accessor(
            "url", [](UILoader* l) { return l->url(); }, [](UILoader* l, std::string u) { l->SetURL(u); })
        .Getter("component", [](UILoader* l) { return Shared(l->component()); });
    lua::Bind<UIModelHolder>(state, "UI.UIModelHolder")
        .Base<UIObject>()
        .Method("SetModel", [](UIModelHolder* m, GameObjectPtr g, float w, float h) { m->SetModel(g, w, h); })
        .Getter("model", [](UIModelHolder* m) { return m->model(); })
        .Getter("camera",
                [](UIModelHolder* m) {
                    return m->camera() ? std::static_pointer_cast<Camera>(m->camera()->shared_from_this()) : nullptr;
                })
        .Accessor(
            "distance", [](UIModelHolder* m) { return m->distance; },
            [](UIModelHolder* m, float d) { m->distance = d; });
    // A UI object shown in the scene at a scene object's place (GameObject:AddComponent("UI.UISceneDisplay")
    // or UISceneDisplay.AddTo(gameObject, ui)).
    lua::Bind<UISceneDisplay>(state, "UI.UISceneDisplay")
        .Static("AddTo",
                [](GameObjectPtr g, ObjPtr ui) {
                    if (!g) throw lua::BindingError("UISceneDisplay.AddTo: GameObject expected");
                    auto d = g->AddComponent<UISceneDisplay>();
                    d->SetComponent(ui);
                    return d;
                })
        .Accessor(
            "component", [](UISceneDisplay* d) { return d->shared(); },
            [](UISceneDisplay* d, ObjPtr ui) { d->SetComponent(ui); })
        .Accessor(
            "sortingOrder", [](UISceneDisplay* d) { return d->sortingOrder; },
            [](UISceneDisplay* d, int o) { d->sortingOrder = o; })
        .Accessor(
            "sortingLayerName", [](UISceneDisplay* d) { return d->sortingLayerName(); },
            [](UISceneDisplay* d, std::string n) { d->set_sortingLayerName(n); })
        .Accessor(
            "enabled", [](UISceneDisplay* d) { return d->enabled; }, [](UISceneDisplay* d, bool e) { d->enabled = e; })
        .Getter("gameObject", [](UISceneDisplay* d) {
            return d->gameObject() ? d->gameObject()->shared_from_this() : GameObjectPtr();
        });
    lua::RegisterComponentKind<UISceneDisplay>("UI.UISceneDisplay");

    lua::Bind<Controller>(state, "UI.Controller")
        .Getter("name", [](Controller* c) { return c->name; })
        .Accessor(
            "selectedIndex", [](Controller* c) { return c->selectedIndex(); },
            [](Controller* c, int i) { c->SetSelectedIndex(i); })
        .Accessor(
            "selectedPage", [](Controller* c) { return c->selectedPage(); },
            [](Controller* c, std::string p) { c->SetSelectedPage(p); })
        .Getter("previousIndex", [](Controller* c) { return c->previousIndex(); })
        .Getter("pageCount", [](Controller* c) { return c->pageCount(); })
        .Method("GetPageName", [](Controller* c, int i) { return c->PageName(i); })
        .Method("OnChanged", [](Controller* c,
                                Listener fn) { return c->AddEventListener(EventType::Changed, Adapt(std::move(fn))); })
        .Method("RemoveEventListener", [](Controller* c, int id) { c->RemoveEventListener(id); });
    lua::Bind<Transition>(state, "UI.Transition")
        .Getter("name", [](Transition* t) { return t->name(); })
        .Getter("playing", [](Transition* t) { return t->playing(); })
        .Method("Play", [](Transition* t) { t->Play(); })
        .Method("Play", [](Transition* t, std::function<void()> done) { t->Play(std::move(done)); })
        .Method("Play", [](Transition* t, int times, float delay,
                           std::function<void()> done) { t->Play(std::move(done), times, delay); })
        .Method("PlayReverse", [](Transition* t) { t->PlayReverse(); })
        .Method("Stop", [](Transition* t) { t->Stop(); });
    lua::Bind<ScrollPane>(state, "UI.ScrollPane")
        .Accessor(
            "posX", [](ScrollPane* s) { return s->posX(); }, [](ScrollPane* s, float v) { s->SetPosX(v); })
        .Accessor(
            "posY", [](ScrollPane* s) { return s->posY(); }, [](ScrollPane* s, float v) { s->SetPosY(v); })
        .Accessor(
            "percY", [](ScrollPane* s) { return s->percY(); }, [](ScrollPane* s, float v) { s->SetPercY(v); })
        .Accessor(
            "percX", [](ScrollPane* s) { return s->percX(); }, [](ScrollPane* s, float v) { s->SetPercX(v); })
        .Getter("contentHeight", [](ScrollPane* s) { return s->contentSize().y; })
        .Getter("contentWidth", [](ScrollPane* s) { return s->contentSize().x; })
        .Getter("viewHeight", [](ScrollPane* s) { return s->viewSize().y; })
        .Getter("isDragged", [](ScrollPane* s) { return s->isDragged(); })
        .Method("SetPosY", [](ScrollPane* s, float y, bool animated) { s->SetPosY(y, animated); })
        .Method("ScrollTop", [](ScrollPane* s) { s->ScrollTop(); })
        .Method("ScrollBottom", [](ScrollPane* s) { s->ScrollBottom(); })
        .Method("ScrollDown", [](ScrollPane* s) { s->ScrollDown(); })
        .Method("ScrollUp", [](ScrollPane* s) { s->ScrollUp(); });

    {
        auto c = lua::Bind<UIComponent>(state, "UI.UIComponent").Base<UIObject>().Factory([] {
            return std::make_shared<UIComponent>();
        });
        BindComponentMembers(c);
    }
    lua::Bind<UILabel>(state, "UI.UILabel")
        .Base<UIComponent>()
        .Base<UIObject>()
        .Accessor(
            "title", [](UILabel* l) { return l->title(); }, [](UILabel* l, std::string t) { l->SetTitle(t); });
    lua::Bind<UIButton>(state, "UI.UIButton")
        .Base<UILabel>()
        .Base<UIComponent>()
        .Base<UIObject>()
        .Accessor(
            "selected", [](UIButton* b) { return b->selected(); }, [](UIButton* b, bool s) { b->SetSelected(s); })
        .Accessor(
            "sound", [](UIButton* b) { return b->sound; }, [](UIButton* b, std::string s) { b->sound = std::move(s); })
        .Accessor(
            "changeStateOnClick", [](UIButton* b) { return b->changeStateOnClick; },
            [](UIButton* b, bool v) { b->changeStateOnClick = v; })
        .Getter("mode",
                [](UIButton* b) {
                    return b->mode == ButtonMode::Check   ? std::string("check")
                           : b->mode == ButtonMode::Radio ? std::string("radio")
                                                          : std::string("common");
                })
        .Method("FireClick", [](UIButton* b) { b->FireClick(); });
    lua::Bind<UIComboBox>(state, "UI.UIComboBox")
        .Base<UILabel>()
        .Base<UIComponent>()
        .Base<UIObject>()
        .Accessor(
            "items", [](UIComboBox* c) { return c->items; },
            [](UIComboBox* c, std::vector<std::string> v) { c->SetItems(std::move(v)); })
        .Accessor(
            "values", [](UIComboBox* c) { return c->values; },
            [](UIComboBox* c, std::vector<std::string> v) { c->values = std::move(v); })
        .Accessor(
            "selectedIndex", [](UIComboBox* c) { return c->selectedIndex(); },
            [](UIComboBox* c, int i) { c->SetSelectedIndex(i); })
        .Accessor(
            "value", [](UIComboBox* c) { return c->value(); }, [](UIComboBox* c, std::string v) { c->SetValue(v); })
        .Accessor(
            "visibleItemCount", [](UIComboBox* c) { return c->visibleItemCount; },
            [](UIComboBox* c, int v) { c->visibleItemCount = v; })
        .Method("ShowDropdown", [](UIComboBox* c) { c->ShowDropdown(); })
        .Method("HideDropdown", [](UIComboBox* c) { c->HideDropdown(); });
    lua::Bind<UIList>(state, "UI.UIList")
        .Base<UIComponent>()
        .Base<UIObject>()
        .Accessor(
            "numItems", [](UIList* l) { return l->numItems(); }, [](UIList* l, int n) { l->SetNumItems(n); })
        .Accessor(
            "selectedIndex", [](UIList* l) { return l->selectedIndex(); },
            [](UIList* l, int i) { l->SetSelectedIndex(i); })
        .Accessor(
            "defaultItem", [](UIList* l) { return l->defaultItem; },
            [](UIList* l, std::string u) { l->defaultItem = std::move(u); })
        .Accessor(
            "itemRenderer", [](UIList*) { return std::function<void(int, ObjPtr)>(); },
            [](UIList* l, std::function<void(int, ObjPtr)> fn) {
                if (!fn) {
                    l->itemRenderer = nullptr;
                    return;
                }
                l->itemRenderer = [fn = std::move(fn)](int index, UIObject* cell) { fn(index, Shared(cell)); };
            })
        .Getter("isVirtual", [](UIList* l) { return l->isVirtual(); })
        .Method("SetVirtual", [](UIList* l) { l->SetVirtual(); })
        .Method("RefreshVirtualList", [](UIList* l) { l->RefreshVirtualList(); })
        .Method("AddItemFromPool", [](UIList* l) { return Shared(l->AddItemFromPool()); })
        .Method("AddItemFromPool", [](UIList* l, std::string url) { return Shared(l->AddItemFromPool(url)); })
        .Method("RemoveChildrenToPool", [](UIList* l) { l->RemoveChildrenToPool(); })
        .Method("GetSelection", [](UIList* l) { return l->GetSelection(); })
        .Method("AddSelection", [](UIList* l, int i, bool scroll) { l->AddSelection(i, scroll); })
        .Method("RemoveSelection", [](UIList* l, int i) { l->RemoveSelection(i); })
        .Method("ClearSelection", [](UIList* l) { l->ClearSelection(); })
        .Method("ScrollToView", [](UIList* l, int i) { l->ScrollToView(i); })
        .Method("ChildIndexToItemIndex", [](UIList* l, int i) { return l->ChildIndexToItemIndex(i); })
        .Method("ItemIndexToChildIndex", [](UIList* l, int i) { return l->ItemIndexToChildIndex(i); })
        .Method("OnClickItem",
                [](UIList* l, Listener fn) { return l->AddEventListener(EventType::ClickItem, Adapt(std::move(fn))); });
    lua::Bind<UIWindow>(state, "UI.UIWindow")
        .Base<UIComponent>()
        .Base<UIObject>()
        .Factory([] { return std::make_shared<UIWindow>(); })
        .Accessor(
            "contentPane", [](UIWindow* w) { return Shared(w->contentPane()); },
            [](UIWindow* w, ObjPtr pane) {
                auto c = std::dynamic_pointer_cast<UIComponent>(pane);
                if (pane && !c) throw lua::BindingError("a window's content pane is a component");
                w->SetContentPane(c);
            })
        .Accessor(
            "modal", [](UIWindow* w) { return w->modal; }, [](UIWindow* w, bool m) { w->modal = m; })
        .Getter("isShowing", [](UIWindow* w) { return w->isShowing(); })
        .Method("Show", [](UIWindow* w) { w->Show(); })
        .Method("Hide", [](UIWindow* w) { w->Hide(); })
        .Method("BringToFront", [](UIWindow* w) { w->BringToFront(); });
    lua::Bind<UIRoot>(state, "UI.UIRoot")
        .Base<UIComponent>()
        .Base<UIObject>()
        .StaticGetter("inst", [] { return Shared(&UIRoot::Instance()); })
        .StaticGetter("touchOnUI", [] { return UIRoot::Instance().touchOnUI(); })
        .Getter("focus", [](UIRoot* r) { return Shared(r->focus()); })
        .Method("SetFocus", [](UIRoot* r, ObjPtr o) { r->SetFocus(o.get()); })
        .Method("ShowPopup", [](UIRoot* r, ObjPtr p) { r->ShowPopup(p); })
        .Method("ShowPopup", [](UIRoot* r, ObjPtr p, ObjPtr target) { r->ShowPopup(p, target.get()); })
        .Method("HidePopup", [](UIRoot* r) { r->HidePopup(); })
        .Method("ShowTooltips", [](UIRoot* r, std::string t) { r->ShowTooltips(t); })
        .Method("HideTooltips", [](UIRoot* r) { r->HideTooltips(); })
        .Getter("hasModalWindow", [](UIRoot* r) { return r->hasModalWindow(); });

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
    lua::Bind<UIObjectFactory>(state, "UI.UIObjectFactory")
        .Static("SetPackageItemExtension", [](std::string url, std::function<void(ObjPtr)> onBuilt) {
            if (!onBuilt) {
                UIObjectFactory::RemoveExtension(url);
                return;
            }
            UIObjectFactory::SetConstructHook(url, [onBuilt](UIComponent& c) { onBuilt(c.shared_from_this()); });
        });

    // Timers: a callback every `interval` seconds, `repeat` times (0: until removed).
    struct Timers {};
    lua::Bind<Timers>(state, "UI.Timers")
        .Static("Add",
                [](float interval, int repeat, std::function<void()> fn) {
                    static int next = 0;
                    const std::string id = "timer:" + std::to_string(++next);
                    auto t = tween::Tweens::Value(0, 1, std::max(0.001f, interval), nullptr);
                    t->SetEase(tween::Ease::Linear)
                        ->SetLoops(repeat <= 0 ? -1 : repeat)
                        ->SetId(id)
                        ->OnStepComplete(std::move(fn));
                    return id;
                })
        .Static("Remove", [](std::string id) { tween::Tweens::KillById(id); });
}

}  // namespace platform::ui
