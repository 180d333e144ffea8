// The null build's display: the counting one, headless whatever was asked.
#include <stdexcept>

#include "platform/render/Display.h"
#include "platform/render/null/NullDisplay.h"

namespace platform::render {

std::unique_ptr<Display> OpenDisplay(const DisplayOptions& options) {
    if (options.width <= 0 || options.height <= 0) throw std::invalid_argument("display size must be positive");
    if (!options.headless && options.warn)
        options.warn("this build has no window (LARKMOOR_BACKENDS=null); running headless");
    return std::make_unique<NullDisplay>(options.width, options.height);
}

std::string PixelsUnavailable() { return "this build draws no pixels (LARKMOOR_BACKENDS=null)"; }

}  // namespace platform::render
