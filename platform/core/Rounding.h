#pragma once

#include <cstdint>

// Every single-precision quantity that becomes an integer (stored positions, scroll
// ranges, mouse anchors, operands of integer divisions) takes the nearest integer with
// a half going to the even neighbour, and overflows a 32- or 16-bit target as a failure.
namespace platform {

// Nearest 32-bit integer, ties to even. Raises PlatformError outside the int32 range.
std::int32_t toLong(double value);

// Nearest 16-bit integer, ties to even. Raises PlatformError outside the int16 range.
std::int16_t toInteger(double value);

// Integer division truncating toward zero; raises PlatformError on division by zero.
std::int32_t integerDivide(std::int32_t dividend, std::int32_t divisor);

}  // namespace platform
