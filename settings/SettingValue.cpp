/*
 * Converts a setting to a float or an integer by way of a double, with an empty optional for a
 * failure at any stage, so that the default and then zero can take its place.
 */
#include "SettingValue.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/core/PlatformError.h"
#include "platform/core/Rounding.h"

namespace settings {

namespace {

std::optional<double> numberOf(const SettingValue& value) {
    if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
    // The pattern, compiled once, decides what counts as a number: "1." and ".5" pass, "." and
    // "0x10" do not.
    static const QRegularExpression decimal(
        QStringLiteral(R"(^\s*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?\s*$)"));
    const QString& text = std::get<QString>(value);
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    const double number = text.trimmed().toDouble();
    // "1e999" matches the pattern but overflows to infinity.
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

std::optional<float> singleOf(const SettingValue& value) {
    const std::optional<double> number = numberOf(value);
    // 1e39 fits a double but no float.
    if (!number || std::fabs(*number) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*number);
}

std::optional<std::int32_t> longOf(const SettingValue& value) {
    const std::optional<double> number = numberOf(value);
    if (!number) return std::nullopt;
    // A PlatformError from the rounding becomes an empty result, so the default gets its turn.
    try {
        return platform::toLong(*number);
    } catch (const platform::PlatformError&) {
        return std::nullopt;
    }
}

}  // namespace

float toSingle(const SettingValue& value, const SettingValue& defaultValue) {
    return singleOf(value).value_or(singleOf(defaultValue).value_or(0.0f));
}

std::int32_t toLong(const SettingValue& value, const SettingValue& defaultValue) {
    return longOf(value).value_or(longOf(defaultValue).value_or(0));
}

}  // namespace settings
