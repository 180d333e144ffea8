// Completions that the desktop stand-ins deliver later on the main thread, as the phone's services
// do: in the next frame, or after some seconds of game time. Dropped when `owner` is gone.
#pragma once

#include <functional>
#include <memory>

namespace platform::services {

void RunNextFrame(std::function<void()> fn, std::weak_ptr<const void> owner = {});
void RunAfterSeconds(double seconds, std::function<void()> fn, std::weak_ptr<const void> owner = {});

}  // namespace platform::services
