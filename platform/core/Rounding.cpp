/*
 * Turns doubles into 32- or 16-bit integers and divides integers, raising PlatformError where no
 * valid result exists. Both conversions round first and check the range afterwards, so the check
 * sees the very value that is cast.
 */
#include "platform/core/Rounding.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "platform/core/PlatformError.h"

namespace platform {

namespace {
double nearestTiesToEven(double value) {
    // NaN must stop here: it compares false with both limits, so the callers' range checks would
    // let it through.
    if (!std::isfinite(value)) throw PlatformError("Overflow");
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
    return std::nearbyint(value);
}
}  // namespace

std::int32_t toLong(double value) {
    const double rounded = nearestTiesToEven(value);
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        throw PlatformError("Overflow");
    return static_cast<std::int32_t>(rounded);
}

std::int16_t toInteger(double value) {
    const double rounded = nearestTiesToEven(value);
    // 32767.4 rounds to 32767 and passes; 32767.5 ties to the even 32768 and raises.
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max())
        throw PlatformError("Overflow");
    return static_cast<std::int16_t>(rounded);
}

std::int32_t integerDivide(std::int32_t dividend, std::int32_t divisor) {
    if (divisor == 0) throw PlatformError("Division by zero");
    // The quotient, 2147483648, is one more than 32 bits can hold.
    if (dividend == std::numeric_limits<std::int32_t>::min() && divisor == -1)
        throw PlatformError("Overflow");
    return dividend / divisor;
}

}  // namespace platform
