#include "LMCanvasFixture.h"
#include "LMDisplayPhotoCache.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"

#include <QTest>

namespace {

const QColor kBackground(45, 45, 45);
const QSize kCanvasSize(800, 600);

// Large enough that decoding takes far longer than a paint.
QString writeJpeg(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    return image.save(path, "JPEG", 90) ? path : QString();
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
        && std::abs(a.blue() - b.blue()) <= 6;
}

QColor centreOf(const QImage &shown)
{
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

QImage grabNow(LMWaterEffectView &canvas)
{
    return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void settle(LMDisplayPhotoCache &cache)
{
    cache.waitForIdle();
    QCoreApplication::processEvents();
}

} // namespace

// The canvas shows a newly selected photo without decoding it on the UI thread.
class TestCanvasAsync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_red = writeJpeg(m_dir, QStringLiteral("red.jpg"), QColor(220, 30, 30));
        m_blue = writeJpeg(m_dir, QStringLiteral("blue.jpg"), QColor(30, 30, 220));
        QVERIFY(!m_red.isEmpty() && !m_blue.isEmpty());
    }
    void selectionPaintsBeforeTheDecodeAndThePhotoAfter()
    {
        LMFakeCanvasController controller(kCanvasSize);
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.addAndSelect(m_red);
        canvas.setAdaptViewFrameImageScale(*photo);
        canvas.setViewFrame();

        const QImage first = grabNow(canvas);
        QVERIFY(canvas.isPhotoPending());
        QCOMPARE(centreOf(first), kBackground);

        // The repaint comes by itself once the decode is done.
        LM_TRY_VERIFY(!canvas.isPhotoPending());
        QVERIFY(near(centreOf(grabNow(canvas)), QColor(220, 30, 30)));
        QCOMPARE(controller.photoCache().keptPath(), m_red);
    }

    void aNewZoomShowsTheKeptPhotoUntilItsSizeIsMade()
    {
        LMFakeCanvasController controller(kCanvasSize);
        LMWaterEffectView &canvas = controller.canvas();
        const auto photo = controller.addAndSelect(m_red);
        canvas.setAdaptViewFrameImageScale(*photo);
        canvas.setViewFrame();
        QVERIFY(!LMCanvasFixture::grabShown(canvas).isNull());
        QVERIFY(!canvas.isPhotoPending());

        photo->setImageScaleValue(photo->imageScaleValue() / 2.0);
        canvas.setViewFrame();
        const QImage first = grabNow(canvas);
        QVERIFY(canvas.isPhotoPending());
        QVERIFY(near(centreOf(first), QColor(220, 30, 30)));
        LM_TRY_VERIFY(!canvas.isPhotoPending());
    }

    void aPhotoNoLongerShownDoesNotReplaceTheShownOne_data()
    {
        QTest::addColumn<bool>("shownWasKept");
        QTest::newRow("switching on before either is decoded") << false;
        QTest::newRow("switching back to the kept photo") << true;
    }
    void aPhotoNoLongerShownDoesNotReplaceTheShownOne()
    {
        QFETCH(bool, shownWasKept);
        LMFakeCanvasController controller(kCanvasSize);
        LMWaterEffectView &canvas = controller.canvas();
        const auto blue = controller.addAndSelect(m_blue);
        const auto red = controller.addAndSelect(m_red);
        canvas.setAdaptViewFrameImageScale(*blue);
        canvas.setAdaptViewFrameImageScale(*red);
        canvas.setViewFrame();
        if (shownWasKept) {
            controller.select(0);
            QVERIFY(!LMCanvasFixture::grabShown(canvas).isNull());
            QVERIFY(!canvas.isPhotoPending());
            controller.select(1);
        }

        grabNow(canvas); // asks for the red photo
        QVERIFY(canvas.isPhotoPending());
        controller.select(0);
        const QImage blueShown = LMCanvasFixture::grabShown(canvas);
        QVERIFY(!canvas.isPhotoPending());
        QVERIFY(near(centreOf(blueShown), QColor(30, 30, 220)));

        settle(controller.photoCache());
        QCOMPARE(controller.photoCache().keptPath(), m_blue);
        QVERIFY(near(centreOf(grabNow(canvas)), QColor(30, 30, 220)));
        QVERIFY(!canvas.isPhotoPending());
    }

    void aCanvasGoneBeforeTheResultIsLeftAlone()
    {
        LMDisplayPhotoCache cache;
        {
            LMFakeCanvasController controller(kCanvasSize, &cache);
            const auto photo = controller.addAndSelect(m_red);
            controller.canvas().setAdaptViewFrameImageScale(*photo);
            controller.canvas().setViewFrame();
            grabNow(controller.canvas());
            QVERIFY(controller.canvas().isPhotoPending());
        }
        settle(cache);
        QCOMPARE(cache.keptPath(), m_red);
    }

private:
    QTemporaryDir m_dir;
    QString m_red;
    QString m_blue;
};

LM_REGISTER_TEST(TestCanvasAsync);
#include "thr_canvasasync.moc"
