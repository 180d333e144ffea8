// Publishes the UI toolkit to scripts, each class from its own binding file, and how a UI object is
// pushed as its own kind.
#include "platform/ui/UiBinding.h"

#include <algorithm>

#include "platform/tween/Tween.h"
#include "platform/tween/TweenBinding.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIList.h"
#include "platform/ui/UILoader.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UiBindingParts.h"

namespace platform::lua {
namespace {

using platform::ui::UIObject;

template <class T>
bool TryPush(lua_State* L, UIObject* o, const std::shared_ptr<UIObject>& sp) {
    auto* d = dynamic_cast<T*>(o);
    if (!d) return false;
    ReferenceHandle h;
    const ClassInfo* cls = Registry::Info<T>();
    h.cls = cls;
    h.raw = d;
    h.strong = sp;
    PushHandle(L, cls, std::move(h));  // not h.cls: the arguments may be formed in any order
    return true;
}

}  // namespace

void Convert<std::shared_ptr<UIObject>>::Push(lua_State* L, const std::shared_ptr<UIObject>& sp) {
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

}  // namespace platform::lua

namespace platform::ui {

namespace {

void BindTimers(lua::State& state) {
    // Timers: a callback every `interval` seconds, `repeat` times (0: until removed).
    struct Timers {};
    lua::Bind<Timers>(state, "UI.Timers")
        .Static("Add",
                [](float interval, int repeat, std::function<void()> fn) {
                    static int next = 0;
                    std::string id = "timer:" + std::to_string(++next);
                    auto t = tween::Tweens::Value(0, 1, std::max(0.001f, interval), nullptr);
                    t->SetEase(tween::Ease::Linear)
                        ->SetLoops(repeat <= 0 ? -1 : repeat)
                        ->SetId(id)
                        ->OnStepComplete(std::move(fn));
                    return id;
                })
        .Static("Remove", [](std::string id) { tween::Tweens::KillById(id); });
}

}  // namespace

void BindUiTypes(lua::State& state) {
    tween::BindTweenTypes(state);
    // Bases ahead of the kinds that derive from them.
    BindEventContext(state);
    BindUIObject(state);
    BindUIGraph(state);
    BindUIImage(state);
    BindUIGroup(state);
    BindUIText(state);
    BindUIInput(state);
    BindUILoader(state);
    BindUIModelHolder(state);
    BindUISceneDisplay(state);
    BindController(state);
    BindTransition(state);
    BindScrollPane(state);
    BindUIComponent(state);
    BindUILabel(state);
    BindUIButton(state);
    BindUIComboBox(state);
    BindUIList(state);
    BindUIWindow(state);
    BindUIRoot(state);
    BindUIPackage(state);
    BindUIObjectFactory(state);
    BindTimers(state);
}

}  // namespace platform::ui
