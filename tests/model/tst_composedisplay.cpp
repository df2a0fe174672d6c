/*
 * Checks the images that showImageForDisplay() gives for a requested size, and the photo that
 * LMDisplayPhotoCache keeps between calls. One test compares the display image with the full
 * rendering scaled afterwards; the others follow the kept photo through a changed file and a
 * second photo, and ask for an empty size. The cache is reached through shared(), so init() clears
 * it before each test and each data row to keep them independent.
 */
#include "LMDisplayPhotoCache.h"
#include "LMTestRegistry.h"
#include "LMComposeFixture.h"

#include <QFile>
#include <QFileInfo>

using namespace ComposeFixture;

// The canvas's display rendering: composed at display size from the kept photo.
class TestComposeDisplay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A photo-like picture: smooth gradients with fine detail.
    static QImage photoLike(const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                // detail runs from -11 to 11 and jumps between neighbouring pixels: at (0, 0) it
                // is -11, giving qRgb(29, 49, 117), and at (1, 0) it is 37 % 23 - 11 = 3.
                const int detail = ((x * 37 + y * 91) % 23) - 11;
                row[x] = qRgb(qBound(0, 40 + 170 * x / size.width() + detail, 255),
                              qBound(0, 60 + 150 * y / size.height() + detail, 255),
                              qBound(0, 128 + int(90 * std::sin((x + y) * 0.004)) + detail, 255));
            }
        }
        return image;
    }

    std::shared_ptr<LMImageItemDataItem> decoratedPhoto()
    {
        const QString path = m_dir.filePath(QStringLiteral("decorated.png"));
        photoLike(QSize(2400, 1600)).save(path);
        auto item = LMImageItemDataItem::initWithPathFile(path);
        QImage logo(300, 200, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so the area outside the ellipse must be cleared
        // first.
        logo.fill(Qt::transparent);
        {
            // The painter must end before logo is given to a mark; the braces see to that.
            QPainter p(&logo);
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(QColor(250, 240, 20));
            p.drawEllipse(10, 10, 280, 180);
        }
        auto text = textMark(QRectF(300, 900, 1400, 420), QStringLiteral("Summer by the sea\nLumora 2026"), 130.0,
                             QColor(255, 255, 255, 220), shadow(QColor(0, 0, 0, 160), QSizeF(8, -8), 10.0), 21.7);
        item->arrWaterObj() = {
            text,
            pictureMark(QRectF(1500, 200, 600, 400), logo, 0.5, shadow(QColor(0, 0, 0, 120), QSizeF(-12, -6), 6.0),
                        -33.2),
            textMark(QRectF(200, 150, 900, 300), QStringLiteral("© Tessivo"), 90.0, QColor(20, 20, 140),
                     shadow(QColor(255, 255, 255, 200), QSizeF(4, 4), 3.0), -8.0)};
        return item;
    }

private slots:
    void init() { LMDisplayPhotoCache::shared().clear(); }

    void displayMatchesTheReducedFullRendering_data()
    {
        QTest::addColumn<QSize>("display");
        // The 2400 x 1600 photo is divided by 4 here; the next row scales both sides by 0.34875
        // and the last one by 1.25.
        QTest::newRow("quarter") << QSize(600, 400);
        QTest::newRow("fractional") << QSize(837, 558);
        QTest::newRow("enlarged") << QSize(3000, 2000);
    }

    void displayMatchesTheReducedFullRendering()
    {
        QFETCH(QSize, display);
        auto item = decoratedPhoto();
        const QImage full = item->saveImage();
        const QImage expected = full.scaled(display, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage actual = item->showImageForDisplay(display);
        QCOMPARE(actual.size(), display);
        // Scaling before drawing and drawing before scaling do not give identical pixels, so
        // closeness is measured, with 35 dB as the lower limit.
        const double psnr = LMTestSupport::psnr(actual, expected);
        if (psnr < 35.0) {
            QFAIL(qPrintable(QStringLiteral("PSNR %1 dB; saved at %2")
                                 .arg(psnr)
                                 .arg(LMTestSupport::saveForInspection(QStringLiteral("display-psnr"), actual, expected))));
        }
        // The watermarks are really there: the plain photo is much further away.
        const QImage plain = QImage(item->pathFile()).scaled(display, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // With 36 dB for the display image, for example, the plain photo must stay below 28 dB;
        // otherwise an image without its marks might pass the first limit.
        QVERIFY(LMTestSupport::psnr(plain, expected) < psnr - 8.0);
    }

    void keptPhotoIsReadAgainWhenTheFileChanges()
    {
        const QString path = writePhoto(m_dir, QStringLiteral("changing.png"), QSize(200, 100), Qt::red);
        auto item = LMImageItemDataItem::initWithPathFile(path);
        QCOMPARE(photoPixel(item->showImageForDisplay(QSize(100, 50)), 50, 25), QColor(Qt::red));
        QCOMPARE(LMDisplayPhotoCache::shared().keptPath(), path);

        // Same size of file, a later modification time.
        QVERIFY(!writePhoto(m_dir, QStringLiteral("changing.png"), QSize(200, 100), Qt::green).isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Both writes may get nearly the same time from the file system, so it is moved on by 5
        // seconds to make the change show. setFileTime() needs the file open.
        QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        QCOMPARE(photoPixel(item->showImageForDisplay(QSize(100, 50)), 50, 25), QColor(Qt::green));

        // Another photo replaces the kept one.
        auto other = LMImageItemDataItem::initWithPathFile(
            writePhoto(m_dir, QStringLiteral("other.png"), QSize(80, 80), Qt::blue));
        QCOMPARE(photoPixel(other->showImageForDisplay(QSize(40, 40)), 20, 20), QColor(Qt::blue));
        QCOMPARE(LMDisplayPhotoCache::shared().keptPath(), other->pathFile());
    }

    void emptyDisplaySizeGivesNoImage()
    {
        auto item = LMImageItemDataItem::initWithPathFile(
            writePhoto(m_dir, QStringLiteral("small.png"), QSize(20, 20)));
        // One zero side is enough for a null image; the same item then gives an image at 10 x 10,
        // so the size is the cause.
        QVERIFY(item->showImageForDisplay(QSize(0, 10)).isNull());
        QVERIFY(!item->showImageForDisplay(QSize(10, 10)).isNull());
    }
};

LM_REGISTER_TEST(TestComposeDisplay);
#include "tst_composedisplay.moc"
