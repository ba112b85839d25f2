/*
 * Converts between a desktop picture's pixels, logical coordinates and each output's device
 * pixels, and cuts regions out of the picture. The layout's box and picture scale drive the
 * logical conversions; each output's own rectangles drive the device ones. A cut takes an output's
 * own pixels where one output with such pixels holds the whole region, and otherwise copies the
 * picture and reduces it by nearest pixel if the outputs touched have a lower scale.
 */
#include "platform/core/DesktopLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/core/PlatformError.h"

namespace platform {

namespace {

int rounded(double value) { return static_cast<int>(std::lround(value)); }

// Picture pixels per device pixel along each axis.
QPointF enlargements(const OutputPlace& output) {
    // The lower bound of 1 keeps an output without a size from dividing by zero.
    return {double(output.inPicture.width()) / std::max(1, output.devicePixels.width()),
            double(output.inPicture.height()) / std::max(1, output.devicePixels.height())};
}

// The output's device pixels under a rectangle of the picture that lies on it.
QRect devicePixelsUnder(const OutputPlace& output, const QRect& inPicture) {
    const QPointF factor = enlargements(output);
    const QPointF from = QPointF(inPicture.topLeft() - output.inPicture.topLeft());
    const QPointF to = from + QPointF(inPicture.width(), inPicture.height());
    const int left = rounded(from.x() / factor.x());
    const int top = rounded(from.y() / factor.y());
    // Both ends can round to the same pixel: at factor 2, offset 101 and width 1 give 51 and 51,
    // so right is raised to 52.
    const int right = std::max(left + 1, rounded(to.x() / factor.x()));
    const int bottom = std::max(top + 1, rounded(to.y() / factor.y()));
    // QRect's second corner is inclusive, hence the minus 1 on the exclusive ends.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))
        .intersected(QRect(QPoint(0, 0), output.devicePixels));
}

}  // namespace

double OutputPlace::scale() const {
    return logical.width() > 0 ? double(devicePixels.width()) / logical.width() : 1.0;
}

double OutputPlace::enlargement() const { return enlargements(*this).x(); }

// Units stay empty, so picturePixelsPerUnit() answers with the device ratio, and ownPixels stays
// null, so cut() copies from the picture itself.
DesktopLayout DesktopLayout::singleOutput(QSize picture) {
    const QRect whole(QPoint(0, 0), picture);
    return DesktopLayout({OutputPlace{.name = {},
                                      .logical = whole,
                                      .units = {},
                                      .inPicture = whole,
                                      .ownPixels = {},
                                      .devicePixels = picture}},
                         1.0);
}

// A scale of zero or less becomes 1, because toLogical() and cut() divide by it.
DesktopLayout::DesktopLayout(std::vector<OutputPlace> outputs, double pictureScale)
    : m_outputs(std::move(outputs)), m_pictureScale(pictureScale > 0 ? pictureScale : 1.0) {}

QRect DesktopLayout::box() const {
    QRect box;
    for (const OutputPlace& output : m_outputs) box |= output.logical;
    return box;
}

// The box's corner may be negative, as with a monitor left of the primary one: at scale 1.5 and
// box left -1280, picture x 300 becomes 200, then -1080.
QRectF DesktopLayout::toLogical(const QRect& inPicture) const {
    const QRectF exact(QPointF(inPicture.topLeft()) / m_pictureScale,
                       QSizeF(inPicture.size()) / m_pictureScale);
    return exact.translated(box().topLeft());
}

QRect DesktopLayout::toPicture(const QRectF& logical) const {
    const QRectF exact = logical.translated(-QPointF(box().topLeft()));
    // The edges are rounded, not the size, so rectangles that share a logical edge also meet in
    // the picture.
    const QPoint from(rounded(exact.left() * m_pictureScale),
                      rounded(exact.top() * m_pictureScale));
    const QPoint to(rounded(exact.right() * m_pictureScale),
                    rounded(exact.bottom() * m_pictureScale));
    return QRect(from, to - QPoint(1, 1));
}

QImage DesktopLayout::cut(const QImage& picture, const QRect& inPicture) const {
    const QRect onPicture = inPicture.intersected(picture.rect());
    if (onPicture.isEmpty()) return {};
    std::vector<const OutputPlace*> touched;
    for (const OutputPlace& output : m_outputs)
        if (output.inPicture.intersects(onPicture)) touched.push_back(&output);
    // The output must contain the whole region, since its own pixels end at its border.
    if (touched.size() == 1 && touched.front()->inPicture.contains(onPicture) &&
        !touched.front()->ownPixels.isNull()) {
        const OutputPlace& output = *touched.front();
        return output.ownPixels.copy(devicePixelsUnder(output, onPicture));
    }
    // The highest scale among the outputs touched; the picture holds the highest of all.
    double highest = 0;
    for (const OutputPlace* output : touched) highest = std::max(highest, output->scale());
    // With a picture scale of 2 and touched outputs at 1 and 1.5, the reduction is 0.75, and a
    // region 400 wide becomes 300.
    const double reduction = touched.empty() ? 1.0 : highest / m_pictureScale;
    const QImage region = picture.copy(onPicture);
    // Scales come from whole-pixel widths and can fall just short: 2560 / 1707 against 1.5 gives
    // 0.9998, which must not cause a resample.
    if (reduction > 0.999) return region;
    return resampledByNearest(region, QSize(std::max(1, rounded(onPicture.width() * reduction)),
                                            std::max(1, rounded(onPicture.height() * reduction))));
}

bool DesktopLayout::holdsEveryOutputOneToOne() const {
    return std::all_of(m_outputs.begin(), m_outputs.end(), [](const OutputPlace& output) {
        return output.ownPixels.isNull() && output.inPicture.size() == output.devicePixels;
    });
}

double DesktopLayout::picturePixelsPerUnit(const OutputPlace& output, double deviceRatio) {
    // A part 3840 picture pixels wide over 1920 units gives 2.
    return output.units.width() > 0 ? double(output.inPicture.width()) / output.units.width()
                                    : deviceRatio;
}

QImage cutAtProgramPixels(const QImage& picture, const QRect& programPixels, int programWidth) {
    // A picture 3840 wide over 2560 program pixels gives 1.5, so x 100 and width 200 become 150
    // and 300.
    const double scale = programWidth > 0 ? double(picture.width()) / programWidth : 1.0;
    const QRect rect(rounded(programPixels.x() * scale), rounded(programPixels.y() * scale),
                     rounded(programPixels.width() * scale),
                     rounded(programPixels.height() * scale));
    // A rectangle equal to the whole picture returns the shared image without copying pixels.
    return rect == picture.rect() ? picture : picture.copy(rect);
}

QImage resampledByNearest(const QImage& image, QSize target) {
    if (image.size() == target) return image;
    // The row loop below copies pixels as 32-bit words, so any format other than these two is
    // first converted to RGB32, which carries no alpha.
    const QImage source =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_RGB32);
    QImage resampled(target, source.format());
    if (resampled.isNull()) throw PlatformError("no memory for the picture");
    // The source pixel under each target pixel's centre.
    const auto under = [](int at, int from, int to) {
        // The centre (at + 0.5) * from / to is kept in whole numbers by doubling both sides, in 64
        // bits so the product cannot overflow an int. Enlarging 2 to 4 picks 0, 0, 1, 1; reducing
        // 4 to 2 picks 1, 3.
        return std::min(from - 1, static_cast<int>((2 * qint64(at) + 1) * from / (2 * qint64(to))));
    };
    // The column choice is the same in every row, so it is worked out once.
    std::vector<int> columns(std::size_t(target.width()));
    for (int x = 0; x < target.width(); ++x)
        columns[std::size_t(x)] = under(x, source.width(), target.width());
    for (int y = 0; y < target.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(
            source.constScanLine(under(y, source.height(), target.height())));
        auto* to = reinterpret_cast<quint32*>(resampled.scanLine(y));
        for (int x = 0; x < target.width(); ++x) to[x] = from[columns[std::size_t(x)]];
    }
    return resampled;
}

}  // namespace platform
