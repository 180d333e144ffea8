// Deferred completions on the engine's task scheduler.
#include "platform/services/desktop/Deferred.h"

#include <stdexcept>

#include "platform/engine/Engine.h"

namespace platform::services {
namespace {
Task After(double seconds, std::function<void()> fn) {
    if (seconds > 0)
        co_await Seconds{seconds};
    else
        co_await NextFrame{};
    fn();
}

void Start(double seconds, std::function<void()> fn, std::weak_ptr<const void> owner) {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("the desktop services need a running engine");
    bool hasOwner = !owner.expired();
    engine->StartTask(After(seconds, std::move(fn)), std::move(owner), hasOwner);
}
}  // namespace

void RunNextFrame(std::function<void()> fn, std::weak_ptr<const void> owner) { Start(0, std::move(fn), std::move(owner)); }

void RunAfterSeconds(double seconds, std::function<void()> fn, std::weak_ptr<const void> owner) {
    Start(seconds, std::move(fn), std::move(owner));
}

}  // namespace platform::services
