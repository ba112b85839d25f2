#pragma once

#include <QString>
#include <cstdint>
#include <variant>

namespace settings {

// What a setting reads as: a stored text, a stored 32-bit number, or the reader's default
// exactly as it was passed.
using SettingValue = std::variant<QString, std::int32_t>;

// The readers' conversions. A text reads as a decimal number with an optional sign,
// fraction and exponent and blanks around it; a text that does not read as a number, or
// lies outside the target's range, stands for the default, converted the same way (0 when
// none is given or that fails too). The integer conversion rounds a half to the even
// neighbour.
float toSingle(const SettingValue& value, const SettingValue& defaultValue = std::int32_t{0});
std::int32_t toLong(const SettingValue& value, const SettingValue& defaultValue = std::int32_t{0});

}  // namespace settings
