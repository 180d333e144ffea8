// The error every bundle and manifest operation throws: a damaged or missing file, a bad manifest.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class BundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
