/*
 * Takes screenshots through the portal code against a fake portal on a private D-Bus daemon. The
 * fixture starts the daemon, points the session bus address at it and saves a picture for the
 * portal to name. PortalThread then answers requests with a chosen response code and URI, while
 * the test grabs through Capture and PortalScreenGrabber. The tests compare pixels, check whether
 * the picture's file was removed, and search the error text for the reason of a failure. The
 * address has to be set before the process first uses the session bus, and the portal published
 * before a grab that expects an answer.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QVariantMap>
#include <functional>

#include "capture/Capture.h"
#include "platform/core/PlatformError.h"
#include "platform/grab/PortalScreenGrabber.h"
#include "platform/grab/ScreenshotPortal.h"
#include "support/CaptureTestSupport.h"
#include "support/PicturePatterns.h"

using capture_testing::firstDifference;

namespace {

// A session bus of this test alone, without service activation, so no real portal starts.
class PrivateBus {
public:
    // A constructor cannot use ASSERT, so a config that cannot be written or a daemon that stays
    // silent just leaves the address empty, which SetUp checks.
    PrivateBus() {
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
            "<allow own=\"*\"/></policy></busconfig>");
        // Closing flushes the text to disk before the daemon reads it.
        file.close();
        // The socket gets a generated name under /tmp, so the daemon has to print its address.
        // With --nofork it stays the direct child of this QProcess, and terminate() reaches it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        // The printed line ends in a newline, which must not become part of the address.
        if (m_daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    // Waits for the daemon to end, since destroying a QProcess that still runs kills it.
    ~PrivateBus() {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }

    QString address;

private:
    // Declared before the daemon, so the folder with its config is removed only after the process
    // object is gone.
    QTemporaryDir m_folder;
    QProcess m_daemon;
};

// Stands in for xdg-desktop-portal: answers every screenshot request with the given
// response. The answer goes out before the call's reply, as a portal may send it.
class FakeScreenshotPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    FakeScreenshotPortal(const QString& address, uint response, QString uri)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("fake-portal"))),
          m_response(response),
          m_uri(std::move(uri)) {}

    // The object is registered before the name, so a client that sees the service on the bus also
    // finds its object. Exporting the slots is what makes Screenshot callable.
    bool publish() {
        return m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                                    QDBusConnection::ExportAllSlots) &&
               m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

public slots:
    // QtDBus fills in the trailing message parameter itself, and it is not part of the method's
    // D-Bus signature. It is needed here for the caller's bus name.
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options,
                               const QDBusMessage& call) {
        // The request path is built from the caller's name and token. A caller ":1.42" with the
        // token "abc" gives ".../request/1_42/abc", the path on which the caller can expect the
        // signal.
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        QDBusMessage response = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        // The tests use response 0 for success, 1 for cancelled and 2 for refused. The URI is sent
        // with each of them, even when it is empty.
        response << m_response << QVariantMap{{QStringLiteral("uri"), m_uri}};
        m_bus.send(response);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
    uint m_response;
    QString m_uri;
};

// The grab blocks this thread while it calls the portal, so the portal runs in another.
class PortalThread {
public:
    PortalThread(const QString& address, uint response, const QString& uri)
        : portal(new FakeScreenshotPortal(address, response, uri)) {
        // Slots called over the bus now run in this thread. An object with a parent cannot be
        // moved, so the portal has none and the destructor deletes it.
        portal->moveToThread(&m_thread);
        m_thread.start();
    }
    // The thread has to finish before the portal is deleted, or a slot could still be running in
    // it. Dropping the named connection matters when a test makes several portals in turn:
    // connectToBus returns an existing connection of the same name instead of opening one to the
    // address given.
    ~PortalThread() {
        m_thread.quit();
        m_thread.wait();
        delete portal;
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    FakeScreenshotPortal* portal;

private:
    QThread m_thread;
};

// Makes a new grabber for each call, so nothing held in a grabber carries over from one grab to
// the next.
platform::PictureObject grabThroughPortal(QSize size) {
    platform::PortalScreenGrabber grabber;
    capture::Capture capture(grabber);
    return capture.GrabWindowImage(grabber.GetDesktopWindow(), false, 0, 0, size.width(),
                                   size.height());
}

class ScreenshotPortalTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
        // Read when this process first uses the session bus, which is now.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address.toUtf8());
        ASSERT_TRUE(folder.isValid());
        // A portal's picture covers the whole desktop.
        screen = testing_support::knownPattern(QGuiApplication::primaryScreen()->virtualSize());
        screenFile = folder.filePath(QStringLiteral("screenshot.png"));
        ASSERT_TRUE(screen.save(screenFile));
    }

    PrivateBus bus;
    QTemporaryDir folder;
    QImage screen;
    // A successful grab removes this file, so a test that grabs again has to save it anew.
    QString screenFile;
};

TEST_F(ScreenshotPortalTest, AnsweredRequestGivesThePortalsPictureAndRemovesItsFile) {
    PortalThread thread(bus.address, 0, QUrl::fromLocalFile(screenFile).toString());
    ASSERT_TRUE(thread.portal->publish());

    EXPECT_EQ(firstDifference(grabThroughPortal(screen.size()).image(), screen), "");
    EXPECT_FALSE(QFile::exists(screenFile));
}

TEST_F(ScreenshotPortalTest, APortalThatNamesEveryFileAlikeHandsBackEachNewPicture) {
    // KDE names its file by the second: two captures within one get the same name.
    PortalThread thread(bus.address, 0, QUrl::fromLocalFile(screenFile).toString());
    ASSERT_TRUE(thread.portal->publish());
    EXPECT_EQ(firstDifference(grabThroughPortal(screen.size()).image(), screen), "");

    // The same path now holds a different picture, so a result remembered by file name would show
    // up as the first one.
    const QImage later = testing_support::knownPattern(screen.size(), 9);
    ASSERT_TRUE(later.save(screenFile));
    EXPECT_EQ(firstDifference(grabThroughPortal(screen.size()).image(), later), "");
    EXPECT_FALSE(QFile::exists(screenFile));
}

TEST_F(ScreenshotPortalTest, WhatNoMonitorCoversIsOpaqueBlack) {
    // Monitors of different sizes: the portal leaves the rest of the bounding box clear.
    QImage uncovered = screen.convertToFormat(QImage::Format_ARGB32);
    // The lower right quarter: on a 1280 by 1024 desktop, x from 640 to 1279 and y from 512 to
    // 1023. QRect's right() and bottom() are the last pixels inside, hence the <= in the loops.
    const QRect outside(uncovered.width() / 2, uncovered.height() / 2, uncovered.width() / 2,
                        uncovered.height() / 2);
    // The clear pixels are white underneath, so a grab that merely dropped the alpha channel would
    // give white here and not black.
    for (int y = outside.top(); y <= outside.bottom(); ++y)
        for (int x = outside.left(); x <= outside.right(); ++x)
            uncovered.setPixel(x, y, qRgba(255, 255, 255, 0));
    ASSERT_TRUE(uncovered.save(screenFile));
    PortalThread thread(bus.address, 0, QUrl::fromLocalFile(screenFile).toString());
    ASSERT_TRUE(thread.portal->publish());

    const QImage grabbed = grabThroughPortal(screen.size()).image();
    QImage expected = screen.convertToFormat(QImage::Format_RGB32);
    for (int y = outside.top(); y <= outside.bottom(); ++y)
        for (int x = outside.left(); x <= outside.right(); ++x)
            expected.setPixel(x, y, qRgb(0, 0, 0));
    EXPECT_FALSE(grabbed.hasAlphaChannel());
    EXPECT_EQ(firstDifference(grabbed, expected), "");
}

TEST_F(ScreenshotPortalTest, ScaledOutputGivesTheScreenInDevicePixels) {
    // The compositor scales the output by 2: the portal's picture has twice the pixels
    // each way of the screen the program sees.
    const QImage devicePixels = screen.scaled(screen.size() * 2);
    ASSERT_TRUE(devicePixels.save(screenFile));
    PortalThread thread(bus.address, 0, QUrl::fromLocalFile(screenFile).toString());
    ASSERT_TRUE(thread.portal->publish());

    EXPECT_EQ(firstDifference(grabThroughPortal(screen.size()).image(), devicePixels), "");
    const QRect part(10, 20, 30, 40);
    ASSERT_TRUE(devicePixels.save(screenFile));  // the grab took the first one
    // Calls the grabber directly, without Capture, to check that a part is scaled in position as
    // well as size: (10, 20) and 30 by 40 become (20, 40) and 60 by 80.
    platform::PortalScreenGrabber grabber;
    EXPECT_EQ(
        firstDifference(grabber.BitBlt(0, false, part.x(), part.y(), part.width(), part.height()),
                        devicePixels.copy(QRect(20, 40, 60, 80))),
        "");
}

// What the grab tells a user who asks why: the command line prints it.
std::string failureOf(const std::function<QImage()>& grab) {
    // Only PlatformError is turned into text, and any other exception goes on and fails the test.
    // The fallback text contains none of the reasons searched for, so a grab that succeeds fails
    // the check too.
    try {
        grab();
    } catch (const platform::PlatformError& error) {
        return error.what();
    }
    return "no failure";
}

TEST_F(ScreenshotPortalTest, RefusedOrUnreadableScreenshotsGiveTheEmptyPictureAndSayWhy) {
    const struct {
        const char* what;
        uint response;
        QString uri;
        const char* reason;
    } cases[] = {
        {"cancelled by the user", 1, QUrl::fromLocalFile(screenFile).toString(), "cancelled"},
        {"refused", 2, QString(), "refused"},
        {"a file that is not there", 0, QUrl::fromLocalFile(folder.filePath("none.png")).toString(),
         "cannot be opened"},
        {"not a local file", 0, QStringLiteral("https://example.org/screenshot.png"),
         "no local file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, and gone at the end of the pass so that the next one can use
        // the same connection and service names.
        PortalThread thread(bus.address, c.response, c.uri);
        ASSERT_TRUE(thread.portal->publish());
        EXPECT_TRUE(grabThroughPortal(screen.size()).isEmpty());
        // Capture turns the failure into an empty picture, which carries no reason. The portal is
        // therefore asked a second time, directly, to get the error itself.
        const std::string failure = failureOf([] { return platform::takePortalScreenshot(); });
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
    }
    // A picture the portal did not hand over is not the program's to remove.
    EXPECT_TRUE(QFile::exists(screenFile));
}

TEST_F(ScreenshotPortalTest, NoPortalOnTheBusGivesTheEmptyPictureAndSaysSo) {
    // The bus runs, but no PortalThread was made, so nobody owns the portal's name.
    EXPECT_TRUE(grabThroughPortal(screen.size()).isEmpty());
    const std::string failure = failureOf([] { return platform::takePortalScreenshot(); });
    EXPECT_NE(failure.find("no screenshot portal"), std::string::npos) << failure;
}

}  // namespace

#include "ScreenshotPortalTest.moc"
