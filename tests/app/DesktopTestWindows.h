#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/toolkit/DesktopWindows.h"
#include "support/DesktopTestWindow.h"
#include "support/TestEnvironment.h"

// A desktop-icons window and a panel of this test's own, as a desktop would have them.
struct DesktopTestWindows {
    using Window = testing_support::DesktopTestWindow;
    Window desktop{Window::Type::Desktop, QRect(0, 0, 200, 150)};
    Window dock{Window::Type::Dock, QRect(0, 700, 400, 30)};

    // Whether the X server has the window mapped; nothing when the lookup misses it.
    static std::optional<bool> mapped(platform::DesktopWindowKind kind, const Window& window) {
        for (const platform::DesktopWindow& found : platform::FindDesktopWindows(kind))
            if (found.id == window.id()) return found.mapped;
        return std::nullopt;
    }

    bool bothMapped(bool expected) const {
        return mapped(platform::DesktopWindowKind::DesktopIcons, desktop) == expected &&
               mapped(platform::DesktopWindowKind::Taskbar, dock) == expected;
    }

    bool waitUntilBothMapped(bool expected) const {
        return testing_support::waitFor([&] { return bothMapped(expected); });
    }
};
