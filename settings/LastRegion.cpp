#include "settings/LastRegion.h"

#include <array>
#include <utility>

#include "settings/SettingAccess.h"
#include "settings/SettingsSchema.h"

namespace settings {

std::int32_t SaveLastRegion(const QRect& region) {
    const std::array<std::pair<QLatin1StringView, int>, 4> values{{
        {kLastRegionLeft, region.left()},
        {kLastRegionTop, region.top()},
        {kLastRegionWidth, region.width()},
        {kLastRegionHeight, region.height()},
    }};
    for (const auto& [name, value] : values)
        if (const std::int32_t result =
                SaveDwordSetting(kSettingsRoot, applicationKey(), QString(name), value);
            result != 0)
            return result;
    return 0;
}

std::optional<QRect> ReadLastRegion() {
    // A part that is missing reads as -1, which no width or height can be.
    const auto read = [](QLatin1StringView name) {
        return toLong(ReadSetting(kSettingsRoot, applicationKey(), QString(name), std::int32_t{-1}),
                      std::int32_t{-1});
    };
    const std::int32_t left = read(kLastRegionLeft);
    const std::int32_t top = read(kLastRegionTop);
    const std::int32_t width = read(kLastRegionWidth);
    const std::int32_t height = read(kLastRegionHeight);
    if (width <= 0 || height <= 0) return std::nullopt;
    return QRect(left, top, width, height);
}

}  // namespace settings
