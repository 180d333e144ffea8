// UI.UIObject, the members every UI object has (tweens of its properties included), and UI.UIGroup.
#include "platform/ui/UiBindingParts.h"

#include "platform/tween/Tween.h"
#include "platform/tween/TweenBinding.h"

namespace platform::ui {

namespace {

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
        .Method("MakeFullScreen", [](UIObject* o) { o->MakeFullScreen(); })
        .Accessor(
            "anchors", [](UIObject* o) { return AnchorNames(o->anchors); },
            [](UIObject* o, std::vector<std::string> names) {
                unsigned bits = 0;
                for (auto& n : names) {
                    auto bit = AnchorByName(n);
                    if (!bit)
                        throw lua::BindingError(
                            "\"" + n + "\" is none of left, top, right, bottom, centerX, centerY, width, height");
                    bits |= *bit;
                }
                o->anchors = bits;
            })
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

}  // namespace

void BindUIObject(lua::State& state) {
    auto obj = lua::Bind<UIObject>(state, "UI.UIObject");
    BindObjectMembers(obj);
}

void BindUIGroup(lua::State& state) { lua::Bind<UIGroup>(state, "UI.UIGroup").Base<UIObject>(); }

}  // namespace platform::ui
