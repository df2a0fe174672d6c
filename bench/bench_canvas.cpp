// Canvas repaints of a 24-megapixel photo with five shadowed watermarks at fit zoom in a
// 1600 x 1000 view, through the real widget: a hover or selection repaint, which draws
// the kept composition, against a repaint after a watermark changed, which composes at
// display size; and that one against the full-resolution path: decoding and composing the
// whole photo, then scaling it into the photo rectangle, per repaint. The three alternate
// round by round.

#include "../tests/common/LMPhotoItemTestPeer.h"
#include "BenchCanvas.h"
#include "BenchSupport.h"
#include "LMComposer.h"
#include "LMDisplayPhotoCache.h"
#include "LMImageIO.h"
#include "LMImageItemDataItem.h"
#include "LMImageWatermarkItem.h"
#include "LMParallelBands.h"
#include "LMPhotoDocument.h"
#include "LMPhotoSnapshot.h"
#include "LMTextWatermarkItem.h"
#include "LMWaterEffectView.h"
#include "LMWaterEffectViewDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTextCursor>
#include <cstdio>

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kRounds = 9;
constexpr double kRequiredSpeedUp = 15.0;
constexpr double kRequiredKeptSpeedUp = 10.0;

class BenchController : public LMWaterEffectViewDelegate
{
public:
    LMPhotoDocument document;
    LMEditingContext context{document};
    QScrollArea scrollArea;

    QScrollArea *scrollView() override { return &scrollArea; }
};

void addText(LMImageItemDataItem &photo, const QString &text, const QRectF &rect, double degree)
{
    LMPhotoItemTestPeer::setArrWaterObj(photo, photo.arrWaterObj() + LMWatermarkList{BenchSupport::shadowedText(text, rect, degree)});
}

void addPicture(LMImageItemDataItem &photo, const QRectF &rect, double degree)
{
    LMPhotoItemTestPeer::setArrWaterObj(photo, photo.arrWaterObj() + LMWatermarkList{BenchSupport::shadowedPicture(rect, degree)});
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const LMParallelBands::Threads helperThreads;
    LMDisplayPhotoCache photoCache;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = BenchSupport::writeSyntheticPhoto(dir.path(), QStringLiteral("photo.jpg"), kPhotoWidth,
                                                           kPhotoHeight);

    BenchController controller;
    LMWaterEffectView *canvas
        = BenchCanvas::showCanvas(controller.scrollArea, controller, controller.context, photoCache, QSize(1600, 1000));

    const std::shared_ptr<LMImageItemDataItem> photo = LMImageItemDataItem::initWithPathFile(path);
    controller.document.appendPhotos({photo});
    controller.context.setShownPhotoIndex(0);
    canvas->initVariables();
    addText(*photo, QStringLiteral("Lumora sample"), QRectF(300, 3200, 2400, 300), 0.0);
    addText(*photo, QStringLiteral("Second line of text"), QRectF(2500, 1800, 2800, 300), 18.5);
    addText(*photo, QStringLiteral("© 2026"), QRectF(4600, 200, 1200, 250), -7.0);
    addPicture(*photo, QRectF(400, 400, 1600, 800), 0.0);
    addPicture(*photo, QRectF(3600, 2600, 1200, 600), 32.4);
    canvas->setAdaptViewFrameImageScale(*photo);
    canvas->setViewFrame();
    canvas->setScaleFromPhotoRect(*photo);
    canvas->editingContext()->setPickedWatermarkIndex(4);
    canvas->editTool().setHoveredIndex(1);

    const QRectF photoRect = canvas->drawImageRectOfImageScale(*photo);
    std::printf("photo %d x %d, scale %.4f, photo rect (%.1f, %.1f, %.1f, %.1f), canvas %d x %d\n", kPhotoWidth,
                kPhotoHeight, photo->imageScaleValue(), photoRect.x(), photoRect.y(), photoRect.width(),
                photoRect.height(), canvas->width(), canvas->height());

    QImage target(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    const auto redraw = [&] { canvas->render(&target); };
    // Repaints as the window makes them: what was marked for repainting, painted at once.
    BenchSupport::PaintCounter paints;
    canvas->installEventFilter(&paints);
    const auto repaintWindow = [&] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
    int step = 0;
    const auto hoverOrSelect = [&] {
        // Odd steps move the pointer over another watermark, even ones pick another.
        ++step;
        if (step % 2) {
            canvas->editTool().setHoveredIndex(canvas->editTool().hoveredIndex() == 0 ? 1 : 0);
        } else {
            const qint64 before = canvas->pickedIndex();
            canvas->editingContext()->setPickedWatermarkIndex(before == 4 ? 2 : 4);
            canvas->updateWaterFrames(before, canvas->pickedIndex());
        }
        repaintWindow();
    };
    const auto afterAChange = [&] {
        LMPhotoItemTestPeer::raiseRevision(*photo);
        canvas->update();
        repaintWindow();
    };
    const auto fullResolution = [&] {
        QImage composed = LMImageIO::decode(photo->pathFile());
        LMComposer::compose(composed, LMPhotoSnapshot::capture(photo->pathFile(), photo->photoSize(),
                                                               photo->arrWaterObj(), canvas->noShowTextWaterIndex()));
        QPainter painter(&target);
        painter.fillRect(target.rect(), QColor(45, 45, 45));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(photoRect.x(), canvas->height() - photoRect.y() - photoRect.height(),
                                 photoRect.width(), photoRect.height()),
                          composed);
    };
    redraw(); // the first redraw starts decoding the shown photo off the UI thread
    photoCache.waitForIdle();
    QCoreApplication::processEvents();
    redraw();
    if (target.pixelColor(canvas->width() / 2, canvas->height() / 2) == QColor(45, 45, 45)) {
        std::printf("the canvas drew no photo\n");
        return 1;
    }
    const double firstRedrawMs = BenchSupport::timeMs(afterAChange);
    paints.paints = 0;
    const std::vector<double> medians
        = BenchSupport::roundRobinMedians({hoverOrSelect, afterAChange, fullResolution}, kRounds);
    if (paints.paints != 2 * kRounds) {
        std::printf("the canvas painted %d times, not once per repaint asked for\n", paints.paints);
        return 1;
    }
    const double keptSpeedUp = medians[0] > 0.0 ? medians[1] / medians[0] : 0.0;
    const double speedUp = medians[1] > 0.0 ? medians[2] / medians[1] : 0.0;
    const bool keptPasses = keptSpeedUp >= kRequiredKeptSpeedUp;
    const bool passes = speedUp >= kRequiredSpeedUp;

    std::printf("hover or selection repaint (kept composition):   median %.2f ms\n", medians[0]);
    std::printf("repaint after a change (display-size compose):   median %.2f ms (after warm-up %.2f ms)\n",
                medians[1], firstRedrawMs);
    std::printf("full-resolution decode + compose + scale:         median %.2f ms\n", medians[2]);
    std::printf("hover or selection against recomposing: %.1fx (required %.0fx): %s\n", keptSpeedUp,
                kRequiredKeptSpeedUp, keptPasses ? "PASS" : "FAIL");
    std::printf("recomposing against full resolution:    %.1fx (required %.0fx): %s\n", speedUp, kRequiredSpeedUp,
                passes ? "PASS" : "FAIL");
    return keptPasses && passes ? 0 : 1;
}
