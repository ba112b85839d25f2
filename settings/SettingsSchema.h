#pragma once

#include <QLatin1StringView>
#include <QString>

#include "platform/registry/Registry.h"
#include "settings/SettingValue.h"

// Every value the program keeps, all under HKEY_CURRENT_USER in two keys:
//   application key  Software\Kelderwyn Software\<application title>\Main
//                    MainLeft, MainTop, MainWidth, MainHeight (twips, REG_DWORD)
//                    LastRegionLeft, LastRegionTop, LastRegionWidth, LastRegionHeight (the
//                    last region dragged on the frozen screen, in the desktop's logical
//                    coordinates, LastRegionUnitsPerPixel of them a logical pixel, 1 where
//                    that is missing; REG_DWORD)
//   instance key     Software\Kelderwyn Software\<executable name>\Main
//                    FormCaption (the instance number the next window takes)
// Renaming the executable moves only the instance key.
namespace settings {

inline constexpr platform::HKEY kSettingsRoot = platform::HKEY_CURRENT_USER;

QString applicationKey();
QString instanceKey();

inline constexpr QLatin1StringView kMainLeft{"MainLeft"};
inline constexpr QLatin1StringView kMainTop{"MainTop"};
inline constexpr QLatin1StringView kMainWidth{"MainWidth"};
inline constexpr QLatin1StringView kMainHeight{"MainHeight"};
inline constexpr QLatin1StringView kFormCaption{"FormCaption"};
inline constexpr QLatin1StringView kLastRegionLeft{"LastRegionLeft"};
inline constexpr QLatin1StringView kLastRegionTop{"LastRegionTop"};
inline constexpr QLatin1StringView kLastRegionWidth{"LastRegionWidth"};
inline constexpr QLatin1StringView kLastRegionHeight{"LastRegionHeight"};
inline constexpr QLatin1StringView kLastRegionUnitsPerPixel{"LastRegionUnitsPerPixel"};

// The defaults the readers pass: texts for the position and the instance number, numbers
// for the size.
inline const SettingValue kMainLeftDefault{QStringLiteral("0")};
inline const SettingValue kMainTopDefault{QStringLiteral("0")};
inline const SettingValue kMainWidthDefault{std::int32_t{8355}};
inline const SettingValue kMainHeightDefault{std::int32_t{6855}};
inline const SettingValue kFormCaptionDefault{QStringLiteral("1")};

}  // namespace settings
