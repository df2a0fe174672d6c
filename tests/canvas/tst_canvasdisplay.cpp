#include "LMPhotoItemTestPeer.h"
#include "LMComposeFixture.h"
#include "LMCanvasFixture.h"
#include "LMTestRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QWindow>

using namespace ComposeFixture;

namespace {

// A photo-like picture: smooth gradients with fine detail.
QImage photoLike(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int detail = ((x * 37 + y * 91) % 23) - 11;
            row[x] = qRgb(qBound(0, 40 + 170 * x / size.width() + detail, 255),
                          qBound(0, 60 + 150 * y / size.height() + detail, 255),
                          qBound(0, 128 + int(90 * std::sin((x + y) * 0.004)) + detail, 255));
        }
    }
    return image;
}

void decorate(LMImageItemDataItem &photo)
{
    QImage logo(300, 200, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(250, 240, 20));
        p.drawEllipse(10, 10, 280, 180);
    }
    LMPhotoItemTestPeer::setArrWaterObj(photo, {
        textMark(QRectF(300, 900, 1400, 420), QStringLiteral("Summer by the sea\nLumora 2026"), 130.0,
                 QColor(255, 255, 255, 220), shadow(QColor(0, 0, 0, 160), QSizeF(8, -8), 10.0), 21.7),
        pictureMark(QRectF(1500, 200, 600, 400), logo, 0.5, shadow(QColor(0, 0, 0, 120), QSizeF(-12, -6), 6.0),
                    -33.2),
        textMark(QRectF(200, 150, 900, 300), QStringLiteral("© Tessivo"), 90.0, QColor(20, 20, 140),
                 shadow(QColor(255, 255, 255, 200), QSizeF(4, 4), 3.0), -8.0)});
}

// The photo rectangle as the canvas painted it, cut out of a grab of the whole widget.
QImage shownPhoto(LMWaterEffectView &canvas, const LMImageItemDataItem &photo)
{
    const QImage shown = LMCanvasFixture::grabShown(canvas);
    const QRectF view = canvas.drawImageRectOfImageScale(photo);
    return shown.copy(QRectF(view.x(), canvas.height() - view.y() - view.height(), view.width(), view.height())
                          .toAlignedRect());
}

QColor widgetPixelAtPhotoPoint(LMWaterEffectView &canvas, const QImage &shown, const LMImageItemDataItem &photo,
                               const QPointF &photoPoint)
{
    const QRectF view = canvas.drawImageRectOfImageScale(photo);
    const double scale = view.width() / photo.photoSize().width();
    const QPointF at(view.x() + photoPoint.x() * scale, canvas.height() - view.y() - photoPoint.y() * scale);
    return shown.pixelColor(at.toPoint());
}

bool isGreen(const QColor &c)
{
    return c.green() > 150 && c.red() < 60 && c.blue() < 60;
}

} // namespace

// What the canvas shows of the photo: the saved composition reduced, composed again only
// when a watermark, the photo or the size changed, and the file read again when it is shown
// or the window becomes active.
class TestCanvasDisplay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_photoLike;
    QString m_grey;

    std::shared_ptr<LMImageWatermarkItem> addGreenPicture(LMImageItemDataItem &photo, const QRectF &rect)
    {
        auto mark = pictureMark(rect, solidPicture(QSize(8, 8), QColor(0, 200, 0)));
        LMPhotoItemTestPeer::setArrWaterObj(photo, photo.arrWaterObj() + LMWatermarkList{mark});
        return mark;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_photoLike = m_dir.filePath(QStringLiteral("decorated.png"));
        QVERIFY(photoLike(QSize(2400, 1600)).save(m_photoLike));
        m_grey = LMCanvasFixture::writePhoto(m_dir, QStringLiteral("grey.png"), QSize(800, 600));
        QVERIFY(!m_grey.isEmpty());
    }

    void showsTheSavedCompositionReduced_data()
    {
        QTest::addColumn<QSize>("visible");
        QTest::addColumn<double>("scale"); // 0: fit
        QTest::addColumn<bool>("watermarks");
        QTest::newRow("fit, a quarter") << QSize(600, 400) << 0.0 << true;
        QTest::newRow("fit, a fraction") << QSize(837, 558) << 0.0 << true;
        QTest::newRow("zoomed in beyond the photo's pixels") << QSize(600, 400) << 1.25 << true;
        QTest::newRow("no watermarks") << QSize(600, 400) << 0.0 << false;
    }
    void showsTheSavedCompositionReduced()
    {
        QFETCH(QSize, visible);
        QFETCH(double, scale);
        QFETCH(bool, watermarks);
        LMFakeCanvasController controller(visible);
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.addAndSelect(m_photoLike);
        if (watermarks)
            decorate(*photo);
        if (scale > 0.0) {
            photo->setIsAdaptViewFrame(false);
            photo->setImageScaleValue(scale);
        } else {
            canvas.setAdaptViewFrameImageScale(*photo);
        }
        canvas.setViewFrame();

        const QImage actual = shownPhoto(canvas, *photo);
        QVERIFY(!canvas.isPhotoPending());
        const QImage expected
            = photo->snapshotForSave().composeForSave().scaled(actual.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double psnr = LMTestSupport::psnr(actual, expected);
        if (psnr < 35.0) {
            QFAIL(qPrintable(QStringLiteral("PSNR %1 dB; saved at %2")
                                 .arg(psnr)
                                 .arg(LMTestSupport::saveForInspection(QStringLiteral("display-psnr"), actual, expected))));
        }
        if (watermarks) {
            // The watermarks are really there: the plain photo is much further away.
            const QImage plain = QImage(m_photoLike).scaled(actual.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY(LMTestSupport::psnr(plain, expected) < psnr - 8.0);
        }
    }

    // A watermark moved without a new revision shows whether a repaint composed again.
    void repaintsThatChangeNoWatermarkComposeNothing_data()
    {
        QTest::addColumn<int>("cause");
        QTest::newRow("hover") << 0;
        QTest::newRow("selection") << 1;
        QTest::newRow("text-creation drag") << 2;
        QTest::newRow("plain repaint") << 3;
        QTest::newRow("same photo shown again") << 4;
    }
    void repaintsThatChangeNoWatermarkComposeNothing()
    {
        QFETCH(int, cause);
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.showFitted(m_grey);
        const auto moved = addGreenPicture(*photo, QRectF(100, 100, 100, 100));
        addGreenPicture(*photo, QRectF(500, 400, 100, 100));
        const QPointF before(150, 150);
        const QPointF after(350, 150);
        QVERIFY(isGreen(widgetPixelAtPhotoPoint(canvas, LMCanvasFixture::grabShown(canvas), *photo, before)));

        moved->setWaterInPhotoRect(QRectF(300, 100, 100, 100));
        switch (cause) {
        case 0: canvas.editTool().setHoveredIndex(1); break;
        case 1: canvas.editingContext()->setPickedWatermarkIndex(0); break;
        case 2:
            canvas.editTool().setCreatingText(true);
            canvas.editTool().setCreationRect(QRectF(20, 20, 300, 200));
            break;
        case 3: canvas.update(); break;
        case 4: controller.select(0); break;
        }
        const QImage kept = LMCanvasFixture::grabShown(canvas);
        QVERIFY(isGreen(widgetPixelAtPhotoPoint(canvas, kept, *photo, before)));
        QVERIFY(!isGreen(widgetPixelAtPhotoPoint(canvas, kept, *photo, after)));

        LMPhotoItemTestPeer::raiseRevision(*photo);
        const QImage recomposed = LMCanvasFixture::grabShown(canvas);
        QVERIFY(!isGreen(widgetPixelAtPhotoPoint(canvas, recomposed, *photo, before)));
        QVERIFY(isGreen(widgetPixelAtPhotoPoint(canvas, recomposed, *photo, after)));
    }

    void anotherPhotoTextOrSizeComposesAgain_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("another photo item of the same file") << 0;
        QTest::newRow("another zoom") << 1;
        QTest::newRow("editing in place ends") << 2;
    }
    void anotherPhotoTextOrSizeComposesAgain()
    {
        QFETCH(int, change);
        LMFakeCanvasController controller(QSize(800, 600));
        LMWaterEffectView &canvas = controller.canvas();
        const auto first = controller.showFitted(m_grey);
        const auto mark = addGreenPicture(*first, QRectF(100, 100, 100, 100));
        LMPhotoItemTestPeer::setArrWaterObj(*first, first->arrWaterObj() + LMWatermarkList{textMark(QRectF(0, 0, 10, 10), QStringLiteral("x"))});
        if (change == 2)
            canvas.editingContext()->setTextEditingIndex(1);
        LMCanvasFixture::grabShown(canvas);

        mark->setWaterInPhotoRect(QRectF(300, 100, 100, 100));
        std::shared_ptr<LMImageItemDataItem> shown = first;
        switch (change) {
        case 0:
            shown = controller.addAndSelect(m_grey);
            canvas.setAdaptViewFrameImageScale(*shown);
            LMPhotoItemTestPeer::setArrWaterObj(*shown, {mark});
            break;
        case 1:
            first->setIsAdaptViewFrame(false);
            first->setImageScaleValue(0.5);
            canvas.setViewFrame();
            break;
        case 2: canvas.stopEditing(); break;
        }
        QVERIFY(isGreen(widgetPixelAtPhotoPoint(canvas, LMCanvasFixture::grabShown(canvas), *shown, QPointF(350, 150))));
    }

    void changedFileIsReadAgainWhenShownOrActivated_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("repaint") << 0 << false;
        QTest::newRow("photo shown again") << 1 << true;
        QTest::newRow("application activated") << 2 << true;
        QTest::newRow("window activated") << 3 << true;
    }
    void changedFileIsReadAgainWhenShownOrActivated()
    {
        QFETCH(int, trigger);
        QFETCH(bool, readAgain);
        const QString path = LMCanvasFixture::writePhoto(m_dir, QStringLiteral("changing.png"), QSize(200, 100), Qt::red);
        LMFakeCanvasController controller(QSize(400, 200));
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.showFitted(path);
        QCOMPARE(LMCanvasFixture::grabShown(canvas).pixelColor(200, 100), QColor(Qt::red));

        // Same size of file, a later modification time.
        QVERIFY(!LMCanvasFixture::writePhoto(m_dir, QStringLiteral("changing.png"), QSize(200, 100), Qt::green).isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(5), QFileDevice::FileModificationTime));
        file.close();

        QWidget other;
        switch (trigger) {
        case 0: canvas.update(); break;
        case 1: controller.select(0); break;
        case 2: {
            QEvent activate(QEvent::ApplicationActivate);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &activate);
            break;
        }
        case 3:
            other.show();
            other.activateWindow();
            LM_TRY_VERIFY(other.isActiveWindow());
            other.hide();
            controller.scrollArea().activateWindow();
            LM_TRY_VERIFY(canvas.isActiveWindow());
            break;
        }
        const QColor shown = LMCanvasFixture::grabShown(canvas).pixelColor(200, 100);
        QCOMPARE(shown, readAgain ? QColor(Qt::green) : QColor(Qt::red));
    }
};

LM_REGISTER_TEST(TestCanvasDisplay);
#include "tst_canvasdisplay.moc"
