#pragma once

#include <QRect>
#include <cstdint>
#include <memory>

namespace testing_support {

// A window of the desktop's own kind, made by another client as a desktop would make it:
// its freedesktop window type is set before it is first mapped.
class DesktopTestWindow {
public:
    enum class Type { Desktop, Dock };

    DesktopTestWindow(Type type, const QRect& geometry, bool mapped = true);
    ~DesktopTestWindow();
    DesktopTestWindow(const DesktopTestWindow&) = delete;
    DesktopTestWindow& operator=(const DesktopTestWindow&) = delete;

    std::uint32_t id() const { return m_id; }

private:
    struct Client;
    std::unique_ptr<Client> m_client;
    std::uint32_t m_id = 0;
};

}  // namespace testing_support
