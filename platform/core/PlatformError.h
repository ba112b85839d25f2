#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The one exception type every failing platform operation raises. The handler that
// called the operation decides what a failure means (see FailureKinds.h).
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace platform
