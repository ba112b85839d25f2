/*
 * Builds the numbered window caption and writes the placement and next instance number to the
 * settings store as whole numbers.
 */
#include "app/WindowPlacement.h"

#include "platform/core/Rounding.h"
#include "settings/Settings.h"

namespace app {

QString InstanceCaption(std::int32_t instanceNumber) {
    return QStringLiteral("Glenvarro (%1)").arg(instanceNumber);
}

void SavePlacement(float left, float top, float width, float height) {
    using namespace settings;
    const QString key = applicationKey();
    // Rounding half to even stores 100.5 as 100 and 101.5 as 102.
    SaveDwordSetting(kSettingsRoot, key, kMainLeft, platform::toLong(left));
    SaveDwordSetting(kSettingsRoot, key, kMainTop, platform::toLong(top));
    SaveDwordSetting(kSettingsRoot, key, kMainWidth, platform::toLong(width));
    SaveDwordSetting(kSettingsRoot, key, kMainHeight, platform::toLong(height));
}

void SaveNextInstanceNumber(std::int32_t instanceNumber) {
    using namespace settings;
    // Stored as given, under a different key function than the placement; mnuNewWindow_Click turns
    // 10 into 1 before calling.
    SaveDwordSetting(kSettingsRoot, instanceKey(), kFormCaption, instanceNumber);
}

}  // namespace app
