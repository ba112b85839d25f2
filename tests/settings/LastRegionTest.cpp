/*
 * Checks that a region saved with SaveLastRegion comes back from ReadLastRegion, and what is read
 * when the store holds plain whole numbers or a region without width.
 */
#include <gtest/gtest.h>

#include "settings/LastRegion.h"
#include "settings/SettingAccess.h"
#include "settings/SettingsSchema.h"
#include "support/StoreFixture.h"

using namespace settings;

namespace {

using LastRegionTest = testing_support::StoreFixture;

// Logical coordinates on device pixels of scales 2, 1.5 and 1.25 come back exactly.
TEST_F(LastRegionTest, TheLastRegionReadsBackUntilAnotherReplacesIt) {
    // Has to come before the first save, while the store holds no region.
    EXPECT_FALSE(ReadLastRegion()) << "none stored yet";
    // The store is not cleared between passes, so from the second region on, each read also shows
    // that the earlier one was replaced.
    for (const QRectF& region :
         {QRectF(10, 20, 300, 200), QRectF(-1280, 0, 1, 1), QRectF(50.5, 36.5, 120.5, 88.5),
          QRectF(2560 / 1.5, 2.0 / 3, 200 / 1.5, 100 / 1.5), QRectF(0.8, 1.6, 160, 80.8)}) {
        ASSERT_EQ(SaveLastRegion(region), 0);
        const auto read = ReadLastRegion();
        ASSERT_TRUE(read);
        for (const auto& [stored, given] :
             {std::pair(read->left(), region.left()), std::pair(read->top(), region.top()),
              std::pair(read->width(), region.width()), std::pair(read->height(), region.height())})
            EXPECT_NEAR(stored, given, 1.0 / 240) << "at scale 1.5, a third of a pixel apart";
    }
}

// A store written before the unit was kept holds whole pixels of a desktop of one scale.
TEST_F(LastRegionTest, AnOlderStoreReadsAsWholePixels) {
    for (const auto& [name, value] :
         {std::pair(kLastRegionLeft, 10), std::pair(kLastRegionTop, 20),
          std::pair(kLastRegionWidth, 300), std::pair(kLastRegionHeight, 200)})
        ASSERT_EQ(SaveDwordSetting(kSettingsRoot, applicationKey(), QString(name), value), 0);
    EXPECT_EQ(ReadLastRegion(), QRectF(10, 20, 300, 200));
}

TEST_F(LastRegionTest, AStoredRegionWithoutAreaIsNone) {
    ASSERT_EQ(SaveLastRegion(QRectF(10, 20, 300, 200)), 0);
    // Only the width is overwritten; left, top and height stay valid, so the zero width alone
    // makes the region count as none.
    ASSERT_EQ(SaveDwordSetting(kSettingsRoot, applicationKey(), QString(kLastRegionWidth), 0), 0);
    EXPECT_FALSE(ReadLastRegion());
}

}  // namespace
