// Deferred completions on the engine's task scheduler.
#include "platform/services/desktop/Deferred.h"

#include <stdexcept>

#include "platform/engine/Engine.h"

namespace platform::services {
namespace {
// Member coroutines: clang 14 with the fuzzing instrumentation cannot emit free or static coroutines
// here ("cannot represent a difference across sections"), while member ones build everywhere.
struct Waits {
    Task AfterSeconds(double seconds, std::function<void()> fn) {
        co_await Seconds{seconds};
        fn();
    }
    Task AfterNextFrame(std::function<void()> fn) {
        co_await NextFrame{};
        fn();
    }
};
Waits waits;  // stateless: the coroutines never touch it

void Start(double seconds, std::function<void()> fn, std::weak_ptr<const void> owner) {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("the desktop services need a running engine");
    bool hasOwner = !owner.expired();
    engine->StartTask(seconds > 0 ? waits.AfterSeconds(seconds, std::move(fn)) : waits.AfterNextFrame(std::move(fn)),
                      std::move(owner), hasOwner);
}
}  // namespace

void RunNextFrame(std::function<void()> fn, std::weak_ptr<const void> owner) {
    Start(0, std::move(fn), std::move(owner));
}

void RunAfterSeconds(double seconds, std::function<void()> fn, std::weak_ptr<const void> owner) {
    Start(seconds, std::move(fn), std::move(owner));
}

}  // namespace platform::services
