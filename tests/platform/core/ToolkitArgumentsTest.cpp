/*
 * Runs OnlyToolkitArguments over a table of command lines and compares its answer with the
 * expected one, printing the arguments of a case that fails.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/ToolkitArguments.h"

TEST(ToolkitArgumentsTest, OnlyTheToolkitsOwnOptionsWithTheirValuesStartTheWindow) {
    const struct {
        std::vector<const char*> arguments;
        bool toolkitOnly;
    } cases[] = {
        {{}, true},
        {{"-session", "10d4e8f9a2c1"}, true},
        {{"-platform", "xcb"}, true},
        {{"-display", ":1", "-reverse"}, true},
        {{"-session", "1", "-platform", "xcb", "-sync"}, true},
        // The program's own options, stray words and an option lacking its value.
        {{"--full-screen", "a.png"}, false},
        {{"-platform", "xcb", "--clipboard"}, false},
        {{"-h"}, false},
        {{"shot.png"}, false},
        {{"-session"}, false},
        {{"-display"}, false},
    };
    for (const auto& c : cases) {
        // Element 0 stands for the program's name, as in main, so the empty case passes a count of
        // 1. No null pointer follows the last argument, so only the count marks the end: with a
        // lone "-session" it is 2, and index 2 must not be read.
        std::vector<const char*> argv{"Morrowick"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(platform::OnlyToolkitArguments(static_cast<int>(argv.size()), argv.data()),
                  c.toolkitOnly)
            << ::testing::PrintToString(c.arguments);
    }
}
