/*
 * Checks commandForKey as an exact lookup: a key must lead to the command that carries it, and
 * other text to null.
 */
#include <gtest/gtest.h>

#include "app/Commands.h"

TEST(ToolbarDispatchTest, EveryKeyFindsItsCommandAndNearMissesFindNothing) {
    for (const char* key : {"Exit", "Open", "SaveIt", "Capture1", "Capture2", "Copy", "Print",
                            "Crop", "Show", "Hide", "About"}) {
        const app::Command* command = app::commandForKey(QString::fromLatin1(key));
        // Ends the test on null, since the next check reads through the pointer.
        ASSERT_NE(command, nullptr) << "key '" << key << "'";
        EXPECT_STREQ(command->key, key);
    }
    // Case, blanks and partial keys never match.
    for (const char* key : {"exit", "ABOUT", "Capture2 ", " Open", "Capture", "Save", ""})
        EXPECT_EQ(app::commandForKey(QString::fromLatin1(key)), nullptr) << "key '" << key << "'";
}
