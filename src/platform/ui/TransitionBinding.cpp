// UI.Transition: a component's timed animations.
#include "platform/ui/UiBindingParts.h"

#include "platform/ui/Transition.h"

namespace platform::ui {

void BindTransition(lua::State& state) {
    lua::Bind<Transition>(state, "UI.Transition")
        .Getter("name", [](Transition* t) { return t->name(); })
        .Getter("playing", [](Transition* t) { return t->playing(); })
        .Method("Play", [](Transition* t) { t->Play(); })
        .Method("Play", [](Transition* t, std::function<void()> done) { t->Play(std::move(done)); })
        .Method("Play", [](Transition* t, int times, float delay,
                           std::function<void()> done) { t->Play(std::move(done), times, delay); })
        .Method("PlayReverse", [](Transition* t) { t->PlayReverse(); })
        .Method("Stop", [](Transition* t) { t->Stop(); });
}

}  // namespace platform::ui
