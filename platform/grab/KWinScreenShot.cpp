#include "platform/grab/KWinScreenShot.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QVariantMap>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "platform/core/PlatformError.h"

namespace platform {

namespace {

const QString kService = QStringLiteral("org.kde.KWin");
const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kInterface = QStringLiteral("org.kde.KWin.ScreenShot2");

// Far beyond any desktop (eight 4K outputs are 265 MB), as the portal's file is bounded.
constexpr qsizetype kLargestPicture = qsizetype(512) << 20;
constexpr quint32 kLargestSide = 32768;
constexpr qsizetype kChunk = qsizetype(1) << 20;

enum class Availability { Unknown, Usable, Unusable };
std::atomic<Availability> g_availability{Availability::Unknown};

bool interfaceOffered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("Version");
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // CaptureWorkspace came with version 3.
    return reply.arguments().first().value<QDBusVariant>().variant().toUInt() >= 3;
}

// Answers after which asking again in this process is no use: KWin does not list the
// program, or there is no such interface.
bool isLastingRefusal(const QString& errorName) {
    return errorName == QLatin1String("org.kde.KWin.ScreenShot2.Error.NoAuthorized") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           errorName == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Unknown"));
}

[[noreturn]] void fail(const std::string& why) {
    throw PlatformError("KWin gave no screenshot: " + why);
}

// Reads a pipe on a thread of its own while the call that fills it is pending: KWin writes
// from a thread of its own once it has answered, and a pipe holds only 64 KB.
class PipeReader {
public:
    PipeReader(int pipe, QDeadlineTimer deadline)
        : m_pipe(pipe), m_wake(::eventfd(0, EFD_CLOEXEC)), m_deadline(deadline) {
        if (m_wake < 0) fail("no event descriptor for the pipe's reader");
        m_thread = std::thread([this] { run(); });
    }
    ~PipeReader() {
        stop(0);
        ::close(m_wake);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // Waits until size bytes are read, the writer closes the pipe or the deadline passes;
    // returns what was read, at most size bytes.
    QByteArray take(qsizetype size) {
        stop(size);
        return m_data;
    }

private:
    void stop(qsizetype size) {
        if (!m_thread.joinable()) return;
        m_wanted.store(size);
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t woken = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }

    void run() {
        for (;;) {
            const qsizetype wanted = m_wanted.load();
            const qsizetype limit = wanted >= 0 ? wanted : kLargestPicture;
            if (m_data.size() >= limit) return;
            pollfd watched[2] = {{m_pipe, POLLIN, 0}, {m_wake, POLLIN, 0}};
            const int ready = ::poll(watched, 2, int(m_deadline.remainingTime()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return;
            if (watched[1].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t drained = ::read(m_wake, &count, sizeof count);
                continue;
            }
            if (!readSome(limit)) return;
        }
    }

    // False once the writer has closed the pipe or reading fails.
    bool readSome(qsizetype limit) {
        const qsizetype done = m_data.size();
        // Once KWin has answered the whole size is known; what comes before grows by halves.
        if (m_data.capacity() <= done)
            m_data.reserve(m_wanted.load() >= 0 ? limit
                                                : std::min(limit, std::max(done * 2, kChunk)));
        const qsizetype room = std::min(limit, m_data.capacity()) - done;
        m_data.resize(done + room);
        const ssize_t got = ::read(m_pipe, m_data.data() + done, size_t(room));
        m_data.resize(done + std::max<ssize_t>(got, 0));
        return got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN));
    }

    const int m_pipe;
    const int m_wake;
    const QDeadlineTimer m_deadline;
    std::atomic<qsizetype> m_wanted{-1};  // unknown until KWin answers
    QByteArray m_data;
    std::thread m_thread;
};

// Asks KWin to write the whole workspace into the pipe and waits for its answer. The call
// and its message hold copies of the write end: once they are gone only KWin's is open,
// so the pipe ends with KWin's write.
QDBusMessage requestWorkspace(QDBusConnection& bus, int writeEnd, std::chrono::milliseconds bound) {
    const auto closeWriteEnd = qScopeGuard([writeEnd] { ::close(writeEnd); });
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CaptureWorkspace"));
    // The picture the portal gives: device pixels, and the caller's windows in it.
    call << QVariantMap{{QStringLiteral("native-resolution"), true},
                        {QStringLiteral("include-cursor"), false},
                        {QStringLiteral("hide-caller-windows"), false}}
         << QVariant::fromValue(QDBusUnixFileDescriptor(writeEnd));
    call.setAutoStartService(false);
    QDBusPendingCall pending = bus.asyncCall(call, int(bound.count()));
    pending.waitForFinished();
    return pending.reply();
}

// KWin's pixels, kept in the buffer they were read into.
QImage wrapPixels(QByteArray pixels, int width, int height, int stride, QImage::Format format) {
    auto* owner = new QByteArray(std::move(pixels));
    return QImage(
        reinterpret_cast<uchar*>(owner->data()), width, height, stride, format,
        [](void* buffer) { delete static_cast<QByteArray*>(buffer); }, owner);
}

// Over black, as the portal gives what no output covers: premultiplied pixels already are
// their colour over black, and need only be marked opaque.
QImage opaque(QImage picture) {
    if (!picture.hasAlphaChannel()) return picture;
    if (picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        auto* pixel = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) pixel[x] |= 0xff000000u;
    }
    picture.reinterpretAsFormat(QImage::Format_RGB32);
    return picture;
}

}  // namespace

bool kwinScreenShotUsable() {
    Availability known = g_availability.load();
    if (known == Availability::Unknown) {
        const Availability asked =
            interfaceOffered() ? Availability::Usable : Availability::Unusable;
        // A refusal meanwhile stays.
        g_availability.compare_exchange_strong(known, asked);
        known = g_availability.load();
    }
    return known == Availability::Usable;
}

QImage takeKWinScreenShot(std::chrono::milliseconds bound) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) fail("there is no D-Bus session bus");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) fail("no pipe for the pixels");
    const auto closeReadEnd = qScopeGuard([&ends] { ::close(ends[0]); });
    // Fewer wake-ups for a screen of pixels; the default size works too.
    ::fcntl(ends[0], F_SETPIPE_SZ, int(kChunk));

    const QDeadlineTimer deadline(bound);
    PipeReader reader(ends[0], deadline);
    const QDBusMessage reply = requestWorkspace(bus, ends[1], bound);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (isLastingRefusal(reply.errorName())) g_availability.store(Availability::Unusable);
        fail(reply.errorMessage().toStdString());
    }

    const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    const auto number = [&results](const char* key) {
        bool isNumber = false;
        const quint32 value = results.value(QLatin1String(key)).toUInt(&isNumber);
        return isNumber ? value : 0u;
    };
    const quint32 width = number("width");
    const quint32 height = number("height");
    const quint32 stride = number("stride");
    const quint32 format = number("format");
    if (results.value(QStringLiteral("type")).toString() != QLatin1String("raw"))
        fail("not raw pixels");
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide)
        fail("an odd size");
    if (format == 0 || format >= QImage::NImageFormats ||
        QImage::toPixelFormat(QImage::Format(format)).bitsPerPixel() != 32)
        fail("not 32-bit pixels");
    const qsizetype size = qsizetype(stride) * height;
    if (stride < width * 4 || stride % 4 != 0 || size > kLargestPicture) fail("an odd layout");

    QByteArray pixels = reader.take(size);
    if (pixels.size() != size) fail("the pixels ended short or came too late");
    return opaque(wrapPixels(std::move(pixels), int(width), int(height), int(stride),
                             QImage::Format(format)));
}

}  // namespace platform
