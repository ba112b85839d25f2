#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>
#include <optional>

#include "app/frmScreenCapture.h"
#include "platform/core/Twips.h"
#include "platform/grab/ScreenGrabber.h"
#include "support/StoreFixture.h"
#include "support/StoredNames.h"

// Where the main window opens on a desktop of two monitors side by side
// (tests/support/on-own-display.sh): on the one marked primary, the right one, or where none
// is, on the one holding the pointer. Skipped elsewhere.
namespace {

namespace stored = testing_support::stored;

class MonitorPlacementTest : public testing_support::StoreFixture {
protected:
    void SetUp() override {
        const QByteArray layout = qgetenv("MORROWICK_TEST_MONITORS");
        if (layout.isEmpty() || QGuiApplication::screens().size() < 2)
            GTEST_SKIP() << "a display of one monitor";
        StoreFixture::SetUp();
        QScreen* qtPrimary = QGuiApplication::primaryScreen();
        if (layout == "primary-right") {
            home = qtPrimary->geometry();
            // Otherwise the first monitor could pass for the primary one.
            ASSERT_GT(home.left(), 0);
        } else {
            // Not the monitor Qt would fall back on.
            for (QScreen* screen : QGuiApplication::screens())
                if (screen != qtPrimary) home = screen->geometry();
            QCursor::setPos(home.center());
            ASSERT_TRUE(testing_support::waitFor([&] { return home.contains(QCursor::pos()); }));
        }
        grabber = platform::makeScreenGrabber();
    }

    void TearDown() override {
        window.reset();
        StoreFixture::TearDown();
    }

    QRect outerPixels() const {
        return QRect(
            platform::twipsToWidgetX(window->Left()), platform::twipsToWidgetY(window->Top()),
            platform::twipsToWidgetX(window->Width()), platform::twipsToWidgetY(window->Height()));
    }

    QRect home;  // the monitor the window must open on
    std::unique_ptr<platform::ScreenGrabber> grabber;
    std::unique_ptr<app::frmScreenCapture> window;
};

TEST_F(MonitorPlacementTest, OpensOnItsMonitorUnlessItsStoredPlaceIsOnOne) {
    const struct {
        const char* what;
        std::optional<QPoint> stored;  // MainLeft, MainTop in twips
        bool keepsStoredPlace;
    } cases[] = {
        {"first start", std::nullopt, false},
        {"on the first monitor", QPoint(1500, 1200), true},
        {"partly on a monitor", QPoint(-1500, -600), true},
        {"on a monitor unplugged since, right of the others", QPoint(45000, 1200), false},
        {"below every monitor", QPoint(1500, 20000), false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        window.reset();
        removeStores();
        if (entry.stored) {
            stored::storeNumber(stored::kApplicationKey, stored::kMainLeft, entry.stored->x());
            stored::storeNumber(stored::kApplicationKey, stored::kMainTop, entry.stored->y());
        }
        window = std::make_unique<app::frmScreenCapture>(*grabber);
        window->Load();
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

        if (entry.keepsStoredPlace) {
            EXPECT_EQ(window->Left(), entry.stored->x());
            EXPECT_EQ(window->Top(), entry.stored->y());
        } else {
            EXPECT_TRUE(home.contains(outerPixels()))
                << "the window stands at " << outerPixels().x() << ", " << outerPixels().y();
            EXPECT_TRUE(home.contains(window->frameGeometry()));
        }
    }
}

}  // namespace
