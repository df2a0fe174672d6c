#include "LMPhotoItemTestPeer.h"
#include "LMCanvasFixture.h"
#include "LMCanvasGeometry.h"
#include "LMImageWatermarkItem.h"
#include "LMTestRegistry.h"
#include "LMTextWatermarkItem.h"

#include <QApplication>
#include <QGraphicsView>
#include <QLineF>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>

namespace {

bool fuzzyEqual(const QRectF &a, const QRectF &b, double tolerance = 1e-9)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
        && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

QByteArray describe(const QRectF &r)
{
    return QByteArray("(") + QByteArray::number(r.x(), 'g', 17) + ", " + QByteArray::number(r.y(), 'g', 17)
        + ", " + QByteArray::number(r.width(), 'g', 17) + ", " + QByteArray::number(r.height(), 'g', 17) + ")";
}

std::shared_ptr<LMImageWatermarkItem> addImageWatermark(LMImageItemDataItem &photo, const QRectF &photoRect)
{
    auto watermark = std::make_shared<LMImageWatermarkItem>();
    watermark->setWaterInPhotoRect(photoRect);
    LMPhotoItemTestPeer::setArrWaterObj(photo, photo.arrWaterObj() + LMWatermarkList{watermark});
    return watermark;
}

} // namespace

// The canvas widget's geometry as the controller uses it, its set-up and its reaction
// to its own size changes.
class TestWaterEffectView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void zoomAndFrame_data()
    {
        QTest::addColumn<QSize>("photoSize");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRectF>("photoRect");
        QTest::addColumn<QSize>("frame");

        // Visible area 800 x 600; "fit" rows expect the fit scale, the others keep theirs.
        QTest::newRow("fit, wide") << QSize(4000, 3000) << true << 0.2 << QRectF(0, 0, 800, 600) << QSize(800, 600);
        QTest::newRow("fit, tall") << QSize(1000, 3000) << true << 0.2 << QRectF(300, 0, 200, 600)
                                   << QSize(800, 600);
        QTest::newRow("one to one") << QSize(4000, 3000) << false << 1.0 << QRectF(0, 0, 4000, 3000)
                                    << QSize(4000, 3000);
        QTest::newRow("zoomed out") << QSize(4000, 3000) << false << 0.1 << QRectF(200, 150, 400, 300)
                                    << QSize(800, 600);
        QTest::newRow("wider than the area only")
            << QSize(2000, 500) << false << 0.5 << QRectF(0, 175, 1000, 250) << QSize(1000, 600);
    }
    void zoomAndFrame()
    {
        QFETCH(QSize, photoSize);
        QFETCH(bool, fit);
        QFETCH(double, scale);
        QFETCH(QRectF, photoRect);
        QFETCH(QSize, frame);

        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const std::shared_ptr<LMImageItemDataItem> photo = controller.addAndSelect(
            LMCanvasFixture::writePhoto(m_dir, QStringLiteral("zoom.png"), photoSize));
        QCOMPARE(photo->photoSize(), QSizeF(photoSize));
        photo->setIsAdaptViewFrame(fit);
        if (fit)
            canvas.setAdaptViewFrameImageScale(*photo);
        else
            photo->setImageScaleValue(scale);
        canvas.setViewFrame();
        canvas.setScaleFromPhotoRect(*photo);

        QVERIFY2(std::abs(photo->imageScaleValue() - scale) < 1e-12,
                 QByteArray::number(photo->imageScaleValue(), 'g', 17).constData());
        QVERIFY(photo->isAdaptViewFrame() == fit);
        const QRectF rect = canvas.drawImageRectOfImageScale(*photo);
        QVERIFY2(fuzzyEqual(rect, photoRect), describe(rect).constData());
        QCOMPARE(canvas.size(), frame);
    }

    // A zoom anchored at a viewport point keeps the photo point under it, as far as the
    // scroll bars go: past an edge of the photo they stop there.
    void zoomKeepsTheAnchoredPoint_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QPoint>("scrolled");
        QTest::addColumn<QPointF>("viewportPoint");
        QTest::addColumn<bool>("kept");
        QTest::newRow("in at the centre") << 0.5 << 0.58 << QPoint(300, 200) << QPointF(400, 300) << true;
        QTest::newRow("out at the centre") << 1.0 << 0.92 << QPoint(1000, 700) << QPointF(400, 300) << true;
        QTest::newRow("in at a corner of the area") << 0.5 << 1.0 << QPoint(0, 0) << QPointF(40, 500) << true;
        QTest::newRow("from a fitted photo, in at the centre") << 0.2 << 0.28 << QPoint(0, 0) << QPointF(400, 300)
                                                                << true;
        QTest::newRow("out to a photo smaller than the area") << 0.5 << 0.12 << QPoint(300, 200)
                                                               << QPointF(400, 300) << false;
    }
    void zoomKeepsTheAnchoredPoint()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QPoint, scrolled);
        QFETCH(QPointF, viewportPoint);
        QFETCH(bool, kept);
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const std::shared_ptr<LMImageItemDataItem> photo = controller.addAndSelect(
            LMCanvasFixture::writePhoto(m_dir, QStringLiteral("anchor.png"), QSize(4000, 3000)));
        photo->setIsAdaptViewFrame(false);
        photo->setImageScaleValue(from);
        canvas.setViewFrame();
        QScrollArea &area = controller.scrollArea();
        area.horizontalScrollBar()->setValue(scrolled.x());
        area.verticalScrollBar()->setValue(scrolled.y());

        const std::optional<LMWaterEffectView::ZoomAnchor> anchor = canvas.zoomAnchor(viewportPoint);
        QVERIFY(anchor);
        if (viewportPoint == QPointF(400, 300))
            QCOMPARE(canvas.zoomAnchor()->photoPoint, anchor->photoPoint);
        photo->setImageScaleValue(to);
        canvas.setViewFrame();
        canvas.scrollToZoomAnchor(*anchor);
        const QPointF now = canvas.zoomAnchor(viewportPoint)->photoPoint;
        // Within a scroll step, a whole pixel of the canvas.
        const double off = QLineF(now, anchor->photoPoint).length() * to;
        QVERIFY2(kept ? off <= 0.75 : off > 10.0, qPrintable(QString::number(off)));
        if (!kept) {
            QCOMPARE(area.horizontalScrollBar()->value(), 0);
            QCOMPARE(area.verticalScrollBar()->value(), 0);
        }
    }

    void photoWithoutPixelsHasNoDrawableArea()
    {
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const std::shared_ptr<LMImageItemDataItem> photo
            = controller.addAndSelect(LMCanvasFixture::writeUndecodableFile(m_dir, QStringLiteral("broken.jpg")));
        QCOMPARE(photo->photoSize(), QSizeF(0, 0));
        photo->setImageScaleValue(0.7);
        const QRectF stored(10, 20, 30, 40);
        addImageWatermark(*photo, stored);
        canvas.editingContext()->setPickedWatermarkIndex(0);

        canvas.setAdaptViewFrameImageScale(*photo);
        canvas.setScaleFromPhotoRect(*photo);
        canvas.refitPhotosInFitMode();
        QCOMPARE(photo->imageScaleValue(), 0.7);
        QCOMPARE(LMCanvasGeometry::fitRect(canvas.visibleSize(), photo->photoSize()), QRectF());
        QCOMPARE(canvas.drawImageRectOfImageScale(*photo), QRectF());
        QCOMPARE(canvas.watermarkInViewRect(0), QRectF());
        canvas.setWatermarkInPhotoRect(QRectF(1, 2, 3, 4));
        canvas.initWaterRectInViewAndPhoto(QSizeF(200, 100), canvas.drawImageRectOfImageScale(*photo));
        QCOMPARE(photo->arrWaterObj().first()->waterInPhotoRect(), stored);
        canvas.setViewFrame();
        QCOMPARE(canvas.size(), QSize(800, 600));
        canvas.grab(); // draws without a picture
    }

    void conversionsThroughThePhotoRect()
    {
        // A 1200 x 800 photo at 0.25 in 500 x 300 is drawn at (100, 50, 300, 200): k = 4.
        LMFakeCanvasController controller(QSize(500, 300));
        LMWaterEffectView &canvas = controller.canvas();
        const std::shared_ptr<LMImageItemDataItem> photo = controller.addAndSelect(
            LMCanvasFixture::writePhoto(m_dir, QStringLiteral("convert.png"), QSize(1200, 800)));
        photo->setIsAdaptViewFrame(false);
        photo->setImageScaleValue(0.25);
        QCOMPARE(canvas.drawImageRectOfImageScale(*photo), QRectF(100, 50, 300, 200));
        const auto first = addImageWatermark(*photo, QRectF(0, 0, 8, 8));
        const auto second = addImageWatermark(*photo, QRectF(123.4, 56.7, 300.2, 80.9));
        second->setPhotoRotDegree(12.5);

        canvas.editingContext()->setPickedWatermarkIndex(0);
        canvas.setWatermarkInPhotoRect(QRectF(130, 60, 40, 20));
        QVERIFY2(fuzzyEqual(first->waterInPhotoRect(), QRectF(120, 40, 160, 80)),
                 describe(first->waterInPhotoRect()).constData());
        QVERIFY(fuzzyEqual(canvas.watermarkInViewRect(0), QRectF(130, 60, 40, 20)));

        canvas.editingContext()->setPickedWatermarkIndex(1);
        canvas.setWatermarkInPhotoRect(canvas.watermarkInViewRect(1));
        QVERIFY2(fuzzyEqual(second->waterInPhotoRect(), QRectF(123.4, 56.7, 300.2, 80.9), 1e-9),
                 describe(second->waterInPhotoRect()).constData());
        QCOMPARE(second->photoRotDegree(), 12.5);
        QCOMPARE(canvas.watermarkInViewRect(2), QRectF());
    }

    void initialPlacement_data()
    {
        QTest::addColumn<QSizeF>("natural");
        QTest::addColumn<QRectF>("viewRect");

        QTest::newRow("wider picture") << QSizeF(200, 100) << QRectF(300, 225, 300, 150);
        QTest::newRow("taller picture") << QSizeF(100, 200) << QRectF(400, 200, 100, 200);
    }
    void initialPlacement()
    {
        QFETCH(QSizeF, natural);
        QFETCH(QRectF, viewRect);

        // A 1800 x 1200 photo at 0.5 fills the 900 x 600 area: F = (0, 0, 900, 600), k = 2.
        LMFakeCanvasController controller(QSize(900, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const std::shared_ptr<LMImageItemDataItem> photo = controller.addAndSelect(
            LMCanvasFixture::writePhoto(m_dir, QStringLiteral("place.png"), QSize(1800, 1200)));
        photo->setImageScaleValue(0.5);
        const QRectF photoRect = canvas.drawImageRectOfImageScale(*photo);
        QCOMPARE(photoRect, QRectF(0, 0, 900, 600));

        canvas.initWaterRectInViewAndPhoto(natural, photoRect); // empty list: nothing to place
        const auto watermark = addImageWatermark(*photo, QRectF(0, 0, 8, 8));
        canvas.editingContext()->setPickedWatermarkIndex(0);
        canvas.initWaterRectInViewAndPhoto(natural, photoRect);
        QVERIFY2(fuzzyEqual(canvas.watermarkInViewRect(0), viewRect), describe(canvas.watermarkInViewRect(0)).constData());
        const QRectF expectedPhotoRect(viewRect.x() * 2, viewRect.y() * 2, viewRect.width() * 2, viewRect.height() * 2);
        QVERIFY(fuzzyEqual(watermark->waterInPhotoRect(), expectedPhotoRect));
    }

    void setUpAndSelectionChange()
    {
        LMFakeCanvasController controller(QSize(400, 300));
        LMWaterEffectView &canvas = controller.canvas();
        QVERIFY(canvas.hasMouseTracking());
        QVERIFY(canvas.acceptDrops());

        const auto first = controller.addAndSelect(LMCanvasFixture::writePhoto(m_dir, "a.png", QSize(40, 30)));
        QCOMPARE(first->delegate(), &canvas);
        addImageWatermark(*first, QRectF(0, 0, 10, 10));
        canvas.editingContext()->setPickedWatermarkIndex(0);
        canvas.editTool().setHoveredIndex(0);
        canvas.editingContext()->setTextEditingIndex(0);
        canvas.editTool().setCreatingText(true);

        const auto second = controller.addAndSelect(LMCanvasFixture::writePhoto(m_dir, "b.png", QSize(40, 30)));
        QCOMPARE(second->delegate(), &canvas);
        QCOMPARE(first->delegate(), nullptr); // no longer shown, no longer asking the canvas
        QCOMPARE(canvas.pickedIndex(), -1);
        QCOMPARE(canvas.editTool().hoveredIndex(), -1);
        QCOMPARE(canvas.noShowTextWaterIndex(), -1);
        QVERIFY(!canvas.editTool().isCreatingText());
        QCOMPARE(second->delegate()->noShowTextWaterIndex(), -1);
    }

    void stopEditingRemovesTheEditorAndTheSelection()
    {
        LMFakeCanvasController controller(QSize(400, 300));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.addAndSelect(LMCanvasFixture::writePhoto(m_dir, "edit.png", QSize(40, 30)));
        LMPhotoItemTestPeer::setArrWaterObj(*photo, photo->arrWaterObj() + LMWatermarkList{std::make_shared<LMTextWatermarkItem>()});
        canvas.editingContext()->setPickedWatermarkIndex(0);
        canvas.window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(canvas.window()));
        QVERIFY(canvas.editTool().typing().open(canvas.watermarkInViewRect(0)));
        QPointer<QGraphicsView> editor = canvas.textView();
        QCOMPARE(canvas.noShowTextWaterIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), editor.data());

        canvas.stopEditing();
        QVERIFY(canvas.hasFocus()); // the editor had the keys: the canvas takes them back
        QCOMPARE(canvas.textView(), nullptr);
        QCOMPARE(canvas.pickedIndex(), -1);
        QCOMPARE(canvas.noShowTextWaterIndex(), -1);
        QVERIFY(!editor || !editor->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editor.isNull());
        QCOMPARE(photo->arrWaterObj().size(), 1); // the text stays in the list

        canvas.editingContext()->setPickedWatermarkIndex(0);
        canvas.stopEditing(); // no editor: only the selection ends
        QCOMPARE(canvas.pickedIndex(), -1);
    }

    void ownSizeChangeRefitsAndNotifies()
    {
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto fitted = controller.addAndSelect(LMCanvasFixture::writePhoto(m_dir, "fit.png", QSize(400, 300)));
        const auto fixed = controller.addAndSelect(LMCanvasFixture::writePhoto(m_dir, "fixed.png", QSize(400, 300)));
        const auto broken = controller.addAndSelect(LMCanvasFixture::writeUndecodableFile(m_dir, "broken.png"));
        fixed->setIsAdaptViewFrame(false);
        fixed->setImageScaleValue(1.5);
        broken->setImageScaleValue(0.9);
        controller.select(0);
        LMPhotoItemTestPeer::setArrWaterObj(*fitted, fitted->arrWaterObj() + LMWatermarkList{std::make_shared<LMTextWatermarkItem>()});
        canvas.editingContext()->setPickedWatermarkIndex(0);
        QVERIFY(canvas.editTool().typing().open(canvas.watermarkInViewRect(0)));
        controller.m_commands.clear();

        canvas.resize(1000, 700);
        QCOMPARE(controller.m_commands, QStringList{QStringLiteral("btnIncreaseOrDecreaseStatus")});
        QCOMPARE(fitted->imageScaleValue(), 2.0);
        QCOMPARE(fixed->imageScaleValue(), 1.5);
        QCOMPARE(broken->imageScaleValue(), 0.9);
        QCOMPARE(canvas.textView(), nullptr);
        QCOMPARE(canvas.pickedIndex(), -1);
        QCOMPARE(canvas.noShowTextWaterIndex(), -1);
    }

    void withoutDelegateAnswersNothing()
    {
        LMWaterEffectView canvas;
        canvas.awakeFromNib();
        QCOMPARE(canvas.imgDataArray(), nullptr);
        QCOMPARE(canvas.imageItemData(), nullptr);
        QCOMPARE(canvas.arrWaterObj(), nullptr);
        QCOMPARE(canvas.objectInWaterArrAtIndex(0), nullptr);
        QCOMPARE(canvas.visibleSize(), QSizeF(0, 0));
        canvas.setViewFrame();
        canvas.refitPhotosInFitMode();
        canvas.setWatermarkInPhotoRect(QRectF(0, 0, 10, 10));
        canvas.resize(300, 200);
        QCOMPARE(canvas.grab().size(), QSize(300, 200));
    }

private:
    QTemporaryDir m_dir;
};

LM_REGISTER_TEST(TestWaterEffectView);
#include "tst_watereffectview.moc"
