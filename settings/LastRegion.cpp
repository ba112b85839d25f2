#include "settings/LastRegion.h"

#include <array>
#include <cmath>
#include <utility>

#include "settings/SettingAccess.h"
#include "settings/SettingsSchema.h"

namespace settings {

namespace {

// Stored units a logical pixel: a region's edges lie on device pixels, which at scales of
// 1.25, 1.5 or 2 are fractions of a logical pixel with these as denominators.
constexpr std::int32_t kUnitsPerLogicalPixel = 120;

std::int32_t read(QLatin1StringView name, std::int32_t fallback) {
    return toLong(ReadSetting(kSettingsRoot, applicationKey(), QString(name), fallback), fallback);
}

}  // namespace

std::int32_t SaveLastRegion(const QRectF& logical) {
    const auto units = [](double value) {
        return static_cast<std::int32_t>(std::lround(value * kUnitsPerLogicalPixel));
    };
    const std::array<std::pair<QLatin1StringView, std::int32_t>, 5> values{{
        {kLastRegionUnitsPerPixel, kUnitsPerLogicalPixel},
        {kLastRegionLeft, units(logical.left())},
        {kLastRegionTop, units(logical.top())},
        {kLastRegionWidth, units(logical.width())},
        {kLastRegionHeight, units(logical.height())},
    }};
    for (const auto& [name, value] : values)
        if (const std::int32_t result =
                SaveDwordSetting(kSettingsRoot, applicationKey(), QString(name), value);
            result != 0)
            return result;
    return 0;
}

std::optional<QRectF> ReadLastRegion() {
    // A store from before the unit was kept holds whole pixels of a desktop of one scale.
    const std::int32_t unitsPerPixel = read(kLastRegionUnitsPerPixel, 1);
    // A part that is missing reads as -1, which no width or height can be.
    const std::int32_t width = read(kLastRegionWidth, -1);
    const std::int32_t height = read(kLastRegionHeight, -1);
    if (width <= 0 || height <= 0 || unitsPerPixel <= 0) return std::nullopt;
    const double unit = unitsPerPixel;
    return QRectF(read(kLastRegionLeft, -1) / unit, read(kLastRegionTop, -1) / unit, width / unit,
                  height / unit);
}

}  // namespace settings
