#include <gtest/gtest.h>

#include "settings/LastRegion.h"
#include "settings/SettingAccess.h"
#include "settings/SettingsSchema.h"
#include "support/StoreFixture.h"

using namespace settings;

namespace {

using LastRegionTest = testing_support::StoreFixture;

TEST_F(LastRegionTest, TheLastRegionReadsBackUntilAnotherReplacesIt) {
    EXPECT_FALSE(ReadLastRegion()) << "none stored yet";
    for (const QRect& region : {QRect(10, 20, 300, 200), QRect(-1280, 0, 1, 1)}) {
        ASSERT_EQ(SaveLastRegion(region), 0);
        EXPECT_EQ(ReadLastRegion(), region);
    }
}

TEST_F(LastRegionTest, AStoredRegionWithoutAreaIsNone) {
    ASSERT_EQ(SaveLastRegion(QRect(10, 20, 300, 200)), 0);
    ASSERT_EQ(SaveDwordSetting(kSettingsRoot, applicationKey(), QString(kLastRegionWidth), 0), 0);
    EXPECT_FALSE(ReadLastRegion());
}

}  // namespace
