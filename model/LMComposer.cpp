#include "LMComposer.h"

#include "LMComposeMark.h"
#include "LMImageItemDataItem.h"
#include "LMPhotoSnapshotData.h"
#include "LMShadowBlur.h"
#include "LMTextLayout.h"

#include <QPainter>
#include <QElapsedTimer>
#include <cstdio>
#include <QTextDocument>
#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int kDotsPerMeter72 = 2835;

// Whole degrees, truncated toward zero, of an angle reduced to one turn.
int truncatedDegree(double degree)
{
    if (!std::isfinite(degree))
        return 0;
    return int(std::trunc(std::fmod(degree, 360.0)));
}

// What one watermark draws, in its own box coordinates: (0, 0) is the rectangle's
// top-left corner, u to the right, v downward, the box (0, 0, w, h).
struct MarkContent {
    QRectF bounds;
    std::function<void(QPainter &)> draw;
};

void setUpPainter(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
}

// Box coordinates to device pixels: the box's top-left on the rectangle's top-left,
// turned about the rectangle's centre in photo space, then photo space to the target.
QTransform boxToDevice(const LMComposeMark &mark, const QTransform &photoToDevice)
{
    const QRectF r = mark.waterInPhotoRect;
    const QTransform boxToPhoto(1.0, 0.0, 0.0, -1.0, r.x(), r.y() + r.height());
    return boxToPhoto * LMImageItemDataItem::rotateTranform(r, truncatedDegree(mark.photoRotDegree))
        * photoToDevice;
}

// Keeps device rectangles within a range where integer arithmetic is safe: nothing
// farther than `slack` outside the target can reach it.
QRect clampedDeviceRect(const QRectF &rect, const QRect &target, int slack)
{
    const QRectF limit = QRectF(target).adjusted(-slack, -slack, slack, slack);
    const QRectF inside = rect & limit;
    return inside.isEmpty() ? QRect() : inside.toAlignedRect();
}

// Draws the content with its shadow: the content goes onto a layer cropped to its
// device bounds plus the blur margin; the blurred alpha of that layer, tinted and
// offset along the photo's axes, goes onto the target first, then the layer.
void drawWithShadow(QImage &target, const MarkContent &content, const QTransform &toDevice,
                    const LMShadow &shadow, const QSizeF &scale)
{
    const LMShadowBlur blur(shadow.blurRadius * scale.width(), shadow.blurRadius * scale.height());
    const QMargins margin(blur.reachX(), blur.reachY(), blur.reachX(), blur.reachY());
    const QRect T = target.rect();
    const double dx = shadow.offset.width() * scale.width();
    const double dy = -shadow.offset.height() * scale.height();
    const int slack = std::max(margin.left(), margin.top()) + 2;
    const bool shadowReaches = std::isfinite(dx) && std::isfinite(dy)
        && std::abs(dx) < T.width() + slack && std::abs(dy) < T.height() + slack;
    const QPoint offset = shadowReaches ? QPoint(int(std::lround(dx)), int(std::lround(dy))) : QPoint();
    const int reach = slack + std::abs(offset.x()) + std::abs(offset.y());

    const QRect C = clampedDeviceRect(toDevice.mapRect(content.bounds), T, reach);
    if (C.isEmpty())
        return;
    // Where the shadow can fall on the target, and the content alpha it is made of.
    const QRect S = shadowReaches ? (C.translated(offset) + margin) & T : QRect();
    const QRect source = S.isEmpty() ? QRect() : S.translated(-offset) + margin;
    const QRect layerRect = (C & T) | (source & C);
    if (layerRect.isEmpty())
        return;

    QElapsedTimer tm; tm.start(); auto lap=[&](const char*n){ std::fprintf(stderr,"%s %.2f  ",n,tm.nsecsElapsed()/1e6); tm.restart();};
    QImage layer(layerRect.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDotsPerMeterX(kDotsPerMeter72);
    layer.setDotsPerMeterY(kDotsPerMeter72);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        setUpPainter(painter);
        painter.setTransform(toDevice * QTransform::fromTranslate(-layerRect.x(), -layerRect.y()));
        content.draw(painter);
    }
    lap("layer");
    if (!S.isEmpty()) {
        QImage mask(source.size(), QImage::Format_Alpha8);
        mask.fill(0);
        const QRect overlap = source & layerRect;
        for (int y = overlap.top(); y <= overlap.bottom(); ++y) {
            const QRgb *from = reinterpret_cast<const QRgb *>(layer.constScanLine(y - layerRect.y()));
            quint8 *to = mask.scanLine(y - source.y());
            for (int x = overlap.left(); x <= overlap.right(); ++x)
                to[x - source.x()] = quint8(qAlpha(from[x - layerRect.x()]));
        }
        lap("alpha");
        blur.apply(mask);
        lap("blur");
        LMShadowBlur::paintTinted(target, S, mask, source.topLeft() + offset, shadow.color);
    }

    lap("tint");
    { QPainter painter(&target);
    painter.drawImage(layerRect.topLeft(), layer); }
    lap("over"); std::fprintf(stderr, "%dx%d\n", layerRect.width(), layerRect.height());
}

void drawMark(QImage &target, const MarkContent &content, const QTransform &toDevice,
              const LMShadow &shadow, const QSizeF &scale)
{
    if (shadow.color.alpha() > 0) {
        drawWithShadow(target, content, toDevice, shadow, scale);
        return;
    }
    QPainter painter(&target);
    setUpPainter(painter);
    painter.setTransform(toDevice);
    content.draw(painter);
}

void composeText(QImage &target, const LMComposeMark &mark, const QTransform &photoToDevice,
                 const QSizeF &scale)
{
    const QSizeF box = mark.waterInPhotoRect.size();
    if (mark.text.isEmpty() || !(box.width() > 0.0) || !(box.height() > 0.0))
        return;
    const std::unique_ptr<QTextDocument> doc = mark.text.toDocument();
    const LMTextLayout layout(*doc, box.width(), box.height());
    if (layout.isEmpty())
        return;
    const MarkContent content{layout.inkBounds(), [&layout](QPainter &p) { layout.draw(p); }};
    drawMark(target, content, boxToDevice(mark, photoToDevice), mark.photoShadow, scale);
}

void composeImage(QImage &target, const LMComposeMark &mark, const QTransform &photoToDevice,
                  const QSizeF &scale)
{
    const QRectF box(QPointF(0.0, 0.0), mark.waterInPhotoRect.size());
    const double opacity = std::isfinite(mark.transparency) ? std::clamp(mark.transparency, 0.0, 1.0) : 1.0;
    if (mark.image.isNull() || !(box.width() > 0.0) || !(box.height() > 0.0) || opacity <= 0.0)
        return;
    const QImage &image = mark.image;
    const MarkContent content{box, [&image, box, opacity](QPainter &p) {
                                  p.setOpacity(opacity);
                                  p.drawImage(box, image);
                              }};
    drawMark(target, content, boxToDevice(mark, photoToDevice), mark.photoShadow, scale);
}

} // namespace

QImage::Format LMComposer::composeFormat(const QImage &photo)
{
    return photo.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

void LMComposer::compose(QImage &target, const LMPhotoSnapshot &snapshot, const QSizeF &scale)
{
    const std::vector<LMComposeMark> &marks = snapshot.d->marks;
    if (target.isNull() || marks.empty() || !(scale.width() > 0.0) || !(scale.height() > 0.0))
        return;
    const QImage::Format format = composeFormat(target);
    if (target.format() != format)
        target.convertTo(format);
    // Text is drawn on a 72-dpi surface; the photo's own resolution comes back after.
    const int dpmX = target.dotsPerMeterX();
    const int dpmY = target.dotsPerMeterY();
    target.setDotsPerMeterX(kDotsPerMeter72);
    target.setDotsPerMeterY(kDotsPerMeter72);

    // Photo space (y up, photo units) to the target's rows (y down, device pixels).
    const QTransform photoToDevice(scale.width(), 0.0, 0.0, -scale.height(), 0.0, target.height());
    for (const LMComposeMark &mark : marks) {
        if (mark.kind == LMComposeMark::Kind::Text)
            composeText(target, mark, photoToDevice, scale);
        else
            composeImage(target, mark, photoToDevice, scale);
    }
    target.setDotsPerMeterX(dpmX);
    target.setDotsPerMeterY(dpmY);
}
