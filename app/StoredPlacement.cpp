/*
 * Maps the window's place, size and instance number to named values in the settings store. Place
 * and size sit under applicationKey(), the instance number under instanceKey(). Reads convert what
 * is stored to a number, and twips are rounded to whole numbers before they are written.
 */
#include "app/StoredPlacement.h"

#include "platform/core/Rounding.h"
#include "settings/Settings.h"

namespace app {

using namespace settings;

namespace {

float readTwips(QLatin1StringView name, const SettingValue& fallback) {
    return toSingle(ReadSetting(kSettingsRoot, applicationKey(), name, fallback), fallback);
}

}  // namespace

float ReadStoredLeft() { return readTwips(kMainLeft, kMainLeftDefault); }
float ReadStoredTop() { return readTwips(kMainTop, kMainTopDefault); }
float ReadStoredWidth() { return readTwips(kMainWidth, kMainWidthDefault); }
float ReadStoredHeight() { return readTwips(kMainHeight, kMainHeightDefault); }

bool SaveStoredPosition(float left, float top) {
    const QString key = applicationKey();
    // Both writes run before their results are combined, so a failure on the left value doesn't
    // keep the top from being stored. A status of 0 counts as written.
    const bool leftSaved =
        SaveDwordSetting(kSettingsRoot, key, kMainLeft, platform::toLong(left)) == 0;
    const bool topSaved =
        SaveDwordSetting(kSettingsRoot, key, kMainTop, platform::toLong(top)) == 0;
    return leftSaved && topSaved;
}

// The size is written whether or not the position was.
void SavePlacement(float left, float top, float width, float height) {
    SaveStoredPosition(left, top);
    const QString key = applicationKey();
    SaveDwordSetting(kSettingsRoot, key, kMainWidth, platform::toLong(width));
    SaveDwordSetting(kSettingsRoot, key, kMainHeight, platform::toLong(height));
}

std::int32_t ReadNextInstanceNumber() {
    return toLong(ReadSetting(kSettingsRoot, instanceKey(), kFormCaption, kFormCaptionDefault),
                  kFormCaptionDefault);
}

void SaveNextInstanceNumber(std::int32_t instanceNumber) {
    SaveDwordSetting(kSettingsRoot, instanceKey(), kFormCaption, instanceNumber);
}

}  // namespace app
