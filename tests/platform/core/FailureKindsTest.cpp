/*
 * Checks how far a failure reaches under each wrapper: runEachStep drops the failing step and goes
 * on, endSilentlyOnFailure and endInMessageOnFailure return false, the latter showing its text,
 * and skipOnFailure lets a std::logic_error through.
 */
#include <gtest/gtest.h>

#include <QString>
#include <stdexcept>
#include <vector>

#include "platform/core/FailureKinds.h"
#include "platform/toolkit/ModalSeam.h"

using platform::PlatformError;

TEST(FailureKindsTest, EachKindStopsWhereItShould) {
    std::vector<int> ran;
    const auto fail = [] { throw PlatformError("step failed"); };

    platform::runEachStep([&] { ran.push_back(1); }, fail, [&] { ran.push_back(3); });
    EXPECT_EQ(ran, (std::vector<int>{1, 3})) << "a failing step is skipped, the rest run";

    ran.clear();
    EXPECT_FALSE(platform::endSilentlyOnFailure([&] {
        ran.push_back(1);
        fail();
        ran.push_back(2);
    }));
    EXPECT_EQ(ran, std::vector<int>{1});

    std::vector<QString> shown;
    platform::ModalSeam::scriptMessageBoxes(
        [&](const platform::ModalSeam::ShownMessage& message) { shown.push_back(message.text); });
    EXPECT_FALSE(platform::endInMessageOnFailure(QStringLiteral("It went wrong"), fail));
    EXPECT_TRUE(platform::endInMessageOnFailure(QStringLiteral("unused"), [] {}));
    // The scripted handler holds a reference to the local list, so it is removed before that list
    // goes out of scope. The succeeding call above must have added no text.
    platform::ModalSeam::reset();
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("It went wrong")});

    // Only platform failures are handled; anything else is a bug and propagates.
    EXPECT_THROW(platform::skipOnFailure([] { throw std::logic_error("bug"); }), std::logic_error);
}
