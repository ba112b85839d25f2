#include "platform/grab/ScreenshotPortal.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <string>

#include "platform/core/PlatformError.h"
#include "platform/grab/PortalFile.h"

namespace platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

// Catches the Response signal of one request and stops listening when it goes. Qt's D-Bus
// signals reach only slots named by signature, hence the one slot here.
class ResponseCatcher : public QObject {
    Q_OBJECT
public:
    explicit ResponseCatcher(QDBusConnection bus) : m_bus(std::move(bus)) {}
    ~ResponseCatcher() override {
        for (const QString& path : m_paths)
            m_bus.disconnect(kPortalService, path, kRequestInterface, kResponse, this,
                             SLOT(onResponse(uint, QVariantMap)));
    }

    bool listen(const QString& path) {
        if (!m_bus.connect(kPortalService, path, kRequestInterface, kResponse, this,
                           SLOT(onResponse(uint, QVariantMap))))
            return false;
        m_paths.append(path);
        return true;
    }

    bool answered = false;
    uint response = 2;
    QVariantMap results;

signals:
    void done();

public slots:
    void onResponse(uint code, const QVariantMap& values) {
        answered = true;
        response = code;
        results = values;
        emit done();
    }

private:
    QDBusConnection m_bus;
    QStringList m_paths;
};

// Unique per request within this process, as the portal asks of a handle token.
QString nextHandleToken() {
    static QAtomicInteger<quint32> counter;
    return QStringLiteral("morrowick%1").arg(counter.fetchAndAddRelaxed(1));
}

// Where the portal publishes the request: fixed by the caller's bus name and the token,
// so the answer can be listened for before the call is made and cannot slip past.
QString requestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// Where monitors of different sizes leave the desktop's bounding box uncovered, portals
// give transparent pixels; an X server gives black there, and so does the program.
QImage opaqueOverBlack(QImage picture) {
    if (!picture.hasAlphaChannel()) return picture;
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::black);
    QPainter(&opaque).drawImage(0, 0, picture);
    return opaque;
}

void closeRequest(QDBusConnection& bus, const QString& path) {
    bus.call(QDBusMessage::createMethodCall(kPortalService, path, kRequestInterface,
                                            QStringLiteral("Close")),
             QDBus::NoBlock);
}

}  // namespace

QString requestPortalScreenshotFile(std::chrono::milliseconds bound) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw PlatformError("there is no D-Bus session bus");
    const QString token = nextHandleToken();
    QString path = requestPath(bus, token);
    ResponseCatcher catcher(bus);
    if (!catcher.listen(path))
        throw PlatformError("the screenshot portal's answer cannot be listened for");

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false},
                        {QStringLiteral("modal"), false}};
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(bound.count()));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw PlatformError("no screenshot portal answers on the session bus");
    // Portals older than handle tokens publish the request elsewhere.
    const QString handle = reply.arguments().first().value<QDBusObjectPath>().path();
    if (handle != path && !handle.isEmpty()) {
        catcher.listen(handle);
        path = handle;
    }

    if (!catcher.answered) {
        QEventLoop loop;
        QTimer::singleShot(bound, &loop, &QEventLoop::quit);
        QObject::connect(&catcher, &ResponseCatcher::done, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!catcher.answered) {
        closeRequest(bus, path);
        throw PlatformError("the screenshot portal gave no answer within " +
                            std::to_string(std::chrono::ceil<std::chrono::seconds>(bound).count()) +
                            " s");
    }
    if (catcher.response == 1) throw PlatformError("the screenshot was cancelled");
    if (catcher.response != 0) throw PlatformError("the desktop refused the screenshot");
    const QUrl uri(catcher.results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) throw PlatformError("the screenshot portal named no local file");
    return uri.toLocalFile();
}

QImage takePortalScreenshot(std::chrono::milliseconds bound) {
    return opaqueOverBlack(takePortalFile(requestPortalScreenshotFile(bound)));
}

}  // namespace platform

#include "ScreenshotPortal.moc"
