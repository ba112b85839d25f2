/*
 * Checks that ScrollBar16 refuses settings that do not fit in sixteen bits or lie outside its
 * range, and that Change reports real changes of the value.
 */
#include <gtest/gtest.h>

#include "platform/core/PlatformError.h"
#include "platform/toolkit/ScrollBar16.h"

using platform::PlatformError;
using platform::ScrollBar16;

TEST(ScrollBar16Test, ValuesBeyondSixteenBitsOrOutsideTheRangeFail) {
    ScrollBar16 bar(Qt::Vertical);
    bar.setMax(100);
    EXPECT_THROW(bar.setMax(32768), PlatformError);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_NO_THROW(bar.setMax(32767));
    EXPECT_THROW(bar.setMin(-32769), PlatformError);
    EXPECT_THROW(bar.setValue(32768), PlatformError);
    // -1 fits in sixteen bits; it is refused for lying below the range.
    EXPECT_THROW(bar.setValue(-1), PlatformError);
    EXPECT_THROW(bar.setLargeChange(0), PlatformError);
    EXPECT_THROW(bar.setSmallChange(40000), PlatformError);
}

TEST(ScrollBar16Test, ChangeFollowsEveryChangeOfValueAlsoByTheProgram) {
    ScrollBar16 bar(Qt::Horizontal);
    bar.setMax(300);
    int changes = 0;
    QObject::connect(&bar, &ScrollBar16::Change, [&] { ++changes; });
    bar.setValue(10);
    bar.setValue(10);  // no change, no event
    bar.setValue(0);
    EXPECT_EQ(changes, 2);
    bar.setValue(300);
    bar.setMax(100);  // the value follows the smaller range
    EXPECT_EQ(bar.Value(), 100);
    // Two more than before: one for the step to 300, one for setMax pulling the value down to 100.
    EXPECT_EQ(changes, 4);
}
