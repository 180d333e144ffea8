// Script binding of tweens and sequences: getters, setters and callbacks are script functions, run on
// the main thread by the tween runner.
#include "platform/tween/TweenBinding.h"

#include "platform/lua/Binding.h"
#include "platform/tween/Tween.h"

namespace platform::tween {
namespace {

namespace lua = platform::lua;
using TweenPtr = std::shared_ptr<Tween>;

// Exposes tweens, sequences and the Tweens factories to scripts by registering small lambdas with
// the Lua binding layer. A script obtains a tween or sequence from a static of Tween.Tweens, then
// chains settings on it. Each setting forwards to the C++ object and hands back a shared pointer
// to that same object, so one call can follow another. Easings can be given as enum values or as
// text, and text that names no easing raises a binding error.
Ease EaseArg(const std::string& name) {
    auto e = EaseFromName(name);
    if (!e) throw lua::BindingError("unknown easing \"" + name + "\"");
    return *e;
}

}  // namespace

// Registers the two enums first, then Tween, Sequence and the static functions whose signatures
// use them. Sequence names Tween as its base, which is how the shared settings and controls reach
// it without being listed again.
void BindTweenTypes(lua::State& state) {
    std::vector<std::pair<std::string, Ease>> eases;
    // Walks the enum by number, so it relies on the easings being numbered without gaps from 0 and
    // on InOutBounce being the last. An easing added after InOutBounce would not reach scripts
    // until this bound is moved.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        std::string n = EaseName(static_cast<Ease>(e));
        // Scripts see the name with a capital first letter, so outQuad would become OutQuad. The
        // cast to unsigned char is needed because toupper is undefined for negative char values.
        n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
        eases.emplace_back(n, static_cast<Ease>(e));
    }
    lua::BindEnum<Ease>(state, "Tween.Ease", eases);
    lua::BindEnum<LoopType>(state, "Tween.LoopType", {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}});

    // The C++ setters return a raw Tween*, which carries no ownership. This turns the object back
    // into a shared pointer that shares the existing owner count, so a chained result keeps the
    // tween alive. It requires that a shared_ptr already owns the tween; otherwise
    // shared_from_this throws std::bad_weak_ptr.
    auto self = [](Tween* t) { return t->shared_from_this(); };
    lua::Bind<Tween>(state, "Tween.Tween")
        .Method("SetEase",
                [self](Tween* t, Ease e) {
                    t->SetEase(e);
                    return self(t);
                })
        .Method("SetEase",
                [self](Tween* t, std::string e) {
                    // EaseArg throws before SetEase is reached, so an unknown name leaves the
                    // tween's easing as it was.
                    t->SetEase(EaseArg(e));
                    return self(t);
                })
        .Method("SetDelay",
                [self](Tween* t, float d) {
                    t->SetDelay(d);
                    return self(t);
                })
        .Method("SetLoops",
                [self](Tween* t, int n) {
                    // The C++ default argument applies here, so this form passes
                    // LoopType::Restart; a script that wants yo-yo has to use the form with a
                    // type.
                    t->SetLoops(n);
                    return self(t);
                })
        .Method("SetLoops",
                [self](Tween* t, int n, LoopType type) {
                    t->SetLoops(n, type);
                    return self(t);
                })
        .Method("SetUpdate",
                [self](Tween* t, bool realTime) {
                    t->SetUpdate(realTime);
                    return self(t);
                })
        .Method("SetId",
                [self](Tween* t, std::string id) {
                    // The same id is what the static KillById takes to find tweens again.
                    t->SetId(id);
                    return self(t);
                })
        .Method("OnStart",
                [self](Tween* t, std::function<void()> f) {
                    t->OnStart(std::move(f));
                    return self(t);
                })
        .Method("OnUpdate",
                [self](Tween* t, std::function<void()> f) {
                    t->OnUpdate(std::move(f));
                    return self(t);
                })
        .Method("OnStepComplete",
                [self](Tween* t, std::function<void()> f) {
                    t->OnStepComplete(std::move(f));
                    return self(t);
                })
        .Method("OnComplete",
                [self](Tween* t, std::function<void()> f) {
                    t->OnComplete(std::move(f));
                    return self(t);
                })
        .Method("OnKill",
                [self](Tween* t, std::function<void()> f) {
                    t->OnKill(std::move(f));
                    return self(t);
                })
        .Method("Pause", [](Tween* t) { t->Pause(); })
        .Method("Play", [](Tween* t) { t->Play(); })
        .Method("Restart", [](Tween* t) { t->Restart(); })
        .Method("Complete", [](Tween* t) { t->Complete(); })
        .Method("Kill", [](Tween* t) { t->Kill(); })
        .Method("Kill", [](Tween* t, bool complete) { t->Kill(complete); })
        .Method("Goto", [](Tween* t, float time) { t->Goto(time); })
        .Method("IsPlaying", [](Tween* t) { return t->IsPlaying(); })
        .Method("IsActive", [](Tween* t) { return t->IsActive(); })
        .Method("IsComplete", [](Tween* t) { return t->IsComplete(); })
        .Method("Duration", [](Tween* t) { return t->Duration(); })
        .Method("Elapsed", [](Tween* t) { return t->Elapsed(); });
    // shared_from_this comes from the Tween base and so yields shared_ptr<Tween>. The static cast
    // back to Sequence is valid because the object was reached through a Sequence*, and it keeps
    // the result typed as a sequence, so further Append or Join calls can be chained.
    lua::Bind<Sequence>(state, "Tween.Sequence")
        .Base<Tween>()
        .Method("Append",
                [](Sequence* s, TweenPtr t) {
                    // The child is passed as a shared pointer because the sequence's items hold
                    // shared ownership of their tweens.
                    return std::static_pointer_cast<Sequence>(s->Append(t)->shared_from_this());
                })
        .Method("Join", [](Sequence* s,
                           TweenPtr t) { return std::static_pointer_cast<Sequence>(s->Join(t)->shared_from_this()); })
        .Method("Insert",
                [](Sequence* s, float at, TweenPtr t) {
                    return std::static_pointer_cast<Sequence>(s->Insert(at, t)->shared_from_this());
                })
        .Method("Prepend",
                [](Sequence* s, TweenPtr t) {
                    return std::static_pointer_cast<Sequence>(s->Prepend(t)->shared_from_this());
                })
        .Method("AppendInterval",
                [](Sequence* s, float d) {
                    return std::static_pointer_cast<Sequence>(s->AppendInterval(d)->shared_from_this());
                })
        .Method("AppendCallback",
                [](Sequence* s, std::function<void()> f) {
                    return std::static_pointer_cast<Sequence>(s->AppendCallback(std::move(f))->shared_from_this());
                })
        .Method("InsertCallback", [](Sequence* s, float at, std::function<void()> f) {
            return std::static_pointer_cast<Sequence>(s->InsertCallback(at, std::move(f))->shared_from_this());
        });

    // Tweens.To(getter, setter, end, duration): a number the script reads and writes itself.
    lua::Bind<Tweens>(state, "Tween.Tweens")
        .Static("To",
                [](std::function<float()> get, std::function<void(float)> set, float end, float duration) {
                    // Without this check a missing function would go unnoticed: Tweener starts
                    // from zero when it has no getter and skips the call when it has no setter.
                    if (!get || !set) throw lua::BindingError("Tweens.To takes a getter and a setter function");
                    // The function types select the float overload of To. The result is upcast to
                    // Tween, the type registered above, so Tweener's own From and SetRelative are
                    // not offered to scripts.
                    return std::static_pointer_cast<Tween>(Tweens::To(std::move(get), std::move(set), end, duration));
                })
        .Static("Value",
                [](float from, float to, float duration, std::function<void(float)> onValue) {
                    return std::static_pointer_cast<Tween>(Tweens::Value(from, to, duration, std::move(onValue)));
                })
        .Static("Delay",
                [](float seconds, std::function<void()> fn) {
                    return std::static_pointer_cast<Tween>(Tweens::Delay(seconds, std::move(fn)));
                })
        .Static("Sequence", [] { return Tweens::NewSequence(); })
        .Static("KillById", [](std::string id) { return Tweens::KillById(id); })
        .Static("KillAll", [] { return Tweens::KillAll(); })
        .Static("PauseAll", [] { return Tweens::PauseAll(); })
        .Static("PlayAll", [] { return Tweens::PlayAll(); })
        .StaticGetter("activeCount", [] { return static_cast<int>(Tweens::ActiveCount()); });
}

}  // namespace platform::tween
