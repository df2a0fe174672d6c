// Editing on the canvas of a 24-megapixel photo with five shadowed watermarks at fit zoom
// in a 1600 x 1000 view, through the real widget and its undo stack:
// - one hover event over a watermark (its frames repainted), and a press on the picked
//   watermark: neither may recompose (the photo's revision stays);
// - one event of a scripted drag of 100 events, the repaint included, against drawing the
//   reduced photo alone (the floor of any repaint) and against one repaint after a change
//   (the canvas-redraw bound). The three alternate event by event.

#include "../tests/common/LMPhotoItemTestPeer.h"
#include "BenchCanvas.h"
#include "BenchSupport.h"
#include "LMDisplayPhotoCache.h"
#include "LMImageItemDataItem.h"
#include "LMParallelBands.h"
#include "LMPhotoDocument.h"
#include "LMWaterEffectView.h"
#include "LMWaterEffectViewDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
constexpr int kDragEvents = 100;
constexpr int kHoverEvents = 100;
// A drag event may cost at most this much more than one repaint after a change.
constexpr double kAllowedOverRedraw = 1.3;

class BenchController : public LMWaterEffectViewDelegate
{
public:
    LMPhotoDocument document;
    LMEditingContext context{document};
    QScrollArea scrollArea;

    QScrollArea *scrollView() override { return &scrollArea; }
};

void send(LMWaterEffectView &canvas, QEvent::Type type, const QPointF &viewPoint, Qt::MouseButtons held)
{
    const QPointF local = canvas.viewToWidgetTransform().map(viewPoint);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, canvas.mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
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
    using BenchSupport::shadowedPicture;
    using BenchSupport::shadowedText;
    LMPhotoItemTestPeer::setArrWaterObj(*photo, {shadowedPicture(QRectF(400, 400, 1600, 800), 0.0),
                           shadowedText(QStringLiteral("Second line of text"), QRectF(2500, 1800, 2800, 300), 18.5),
                           shadowedText(QStringLiteral("© 2026"), QRectF(4600, 200, 1200, 250), -7.0),
                           shadowedPicture(QRectF(3600, 2600, 1200, 600), 32.4),
                           shadowedText(QStringLiteral("Lumora sample"), QRectF(300, 3200, 2400, 300), 0.0)});
    canvas->initVariables();
    canvas->setAdaptViewFrameImageScale(*photo);
    canvas->setViewFrame();

    QImage target(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    canvas->render(&target); // starts decoding the shown photo off the UI thread
    photoCache.waitForIdle();
    QCoreApplication::processEvents();
    canvas->render(&target);
    const QRectF photoRect = canvas->drawImageRectOfImageScale(*photo);
    const LMDisplayPhotoCache::Lookup reduced = photoCache.lookup(
        path, QSize(qRound(photoRect.width()), qRound(photoRect.height())));
    if (!reduced.ready || reduced.photo.image.isNull() || !canvas->isActiveWindow()) {
        std::printf("the canvas has no photo or no active window\n");
        return 1;
    }
    std::printf("photo %d x %d, scale %.4f, canvas %d x %d, reduced photo %d x %d\n", kPhotoWidth, kPhotoHeight,
                photo->imageScaleValue(), canvas->width(), canvas->height(), reduced.photo.image.width(),
                reduced.photo.image.height());

    const auto repaintWindow = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
    const QPointF pictureCentre = canvas->watermarkInViewRect(0).center();
    const QPointF textCentre = canvas->watermarkInViewRect(4).center();

    // Hover: the pointer goes from one watermark to the other, each event repainted.
    const quint64 revisionBefore = photo->revision();
    std::vector<double> hovers;
    for (int i = 0; i < kHoverEvents; ++i) {
        const QPointF at = i % 2 ? pictureCentre : textCentre;
        hovers.push_back(BenchSupport::timeMs([&] {
            send(*canvas, QEvent::MouseMove, at, Qt::NoButton);
            repaintWindow();
        }));
    }
    const bool hoverKept = photo->revision() == revisionBefore && canvas->editTool().hoveredIndex() == 0;

    // A press on the watermark on top picks it and changes nothing.
    send(*canvas, QEvent::MouseButtonPress, textCentre, Qt::LeftButton);
    repaintWindow();
    const bool pressKept = photo->revision() == revisionBefore && canvas->pickedIndex() == 4;

    // The drag, event by event, alternating with the two baselines.
    QImage floorTarget(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    const QRectF widgetRect = canvas->viewToWidgetTransform().mapRect(photoRect);
    std::vector<double> drags, floors, redraws;
    for (int i = 1; i <= kDragEvents; ++i) {
        const QPointF at = textCentre + QPointF(3.0 * i, -1.5 * i);
        drags.push_back(BenchSupport::timeMs([&] {
            send(*canvas, QEvent::MouseMove, at, Qt::LeftButton);
            repaintWindow();
        }));
        floors.push_back(BenchSupport::timeMs([&] {
            QPainter painter(&floorTarget);
            painter.fillRect(floorTarget.rect(), QColor(45, 45, 45));
            painter.drawImage(widgetRect, reduced.photo.image);
        }));
        redraws.push_back(BenchSupport::timeMs([&] {
            LMPhotoItemTestPeer::raiseRevision(*photo);
            canvas->update();
            repaintWindow();
        }));
    }
    send(*canvas, QEvent::MouseButtonRelease, textCentre + QPointF(3.0 * kDragEvents, -1.5 * kDragEvents),
         Qt::NoButton);
    const bool oneStep = controller.document.undoStack()->count() == 1;

    const double hover = BenchSupport::median(hovers);
    const double drag = BenchSupport::median(drags);
    const double floor = BenchSupport::median(floors);
    const double redraw = BenchSupport::median(redraws);
    const double overFloor = floor > 0.0 ? drag / floor : 0.0;
    const double overRedraw = redraw > 0.0 ? drag / redraw : 0.0;
    const bool dragPasses = overRedraw <= kAllowedOverRedraw;

    std::printf("hover event over a watermark, frames repainted:  median %.3f ms (%.2fx the reduced photo's "
                "drawing), recomposed nothing: %s\n",
                hover, floor > 0.0 ? hover / floor : 0.0, hoverKept ? "yes" : "NO");
    std::printf("press on the picked watermark:                    recomposed nothing: %s\n",
                pressKept ? "yes" : "NO");
    std::printf("drag event (100-event drag, repaint included):   median %.2f ms\n", drag);
    std::printf("drawing the reduced photo alone:                  median %.2f ms\n", floor);
    std::printf("repaint after a change (canvas-redraw bound):     median %.2f ms\n", redraw);
    std::printf("drag event against the reduced photo's drawing:  %.1fx\n", overFloor);
    std::printf("drag event against a repaint after a change:     %.2fx (allowed %.2fx): %s\n", overRedraw,
                kAllowedOverRedraw, dragPasses ? "PASS" : "FAIL");
    std::printf("the whole drag is one undo step: %s", oneStep ? "yes\n" : "NO\n");
    return hoverKept && pressKept && oneStep && dragPasses ? 0 : 1;
}
