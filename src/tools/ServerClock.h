// The clock the development servers' time rules (idle limits, failure delays) run on.
#pragma once

#include <chrono>
#include <functional>

namespace Net {

// A time on the steady clock's scale; empty means the steady clock itself. A test gives one it
// moves by hand, so a rule about time is checked without depending on the machine's speed.
using ServerClock = std::function<std::chrono::steady_clock::time_point()>;

}  // namespace Net
