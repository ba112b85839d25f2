#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace testing_support {

// The root window of a display as the server holds it: pixel values in the server's own
// layout, written and read without any conversion of ours.
class RawScreenPixels {
public:
    // Throws std::runtime_error when the display cannot be opened.
    explicit RawScreenPixels(const QByteArray& displayName);
    ~RawScreenPixels();

    int depth() const;
    quint32 redMask() const;
    quint32 greenMask() const;
    quint32 blueMask() const;

    // Draws the pixel values onto the root window at its top left.
    void put(QSize size, const std::function<quint32(int x, int y)>& pixelAt);
    // The pixel values of an area of the screen, row after row.
    QList<quint32> get(const QRect& area);

private:
    struct Client;
    std::unique_ptr<Client> m_client;
};

}  // namespace testing_support
