#include "LMImageIO.h"
#include "LMTestRegistry.h"
#include "tst_imageio_files.h"

#include <QColorSpace>
#include <QTemporaryDir>
#include <QTest>

using namespace LMImageFiles;

namespace {

QImage withDpi(QImage image, double dpi)
{
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

} // namespace

// Orientation and resolution, read from headers without decoding.
class TestImageIOMetadata : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString fixture(const QString &name, const QByteArray &data)
    {
        const QString path = m_dir.filePath(name);
        return writeFile(path, data) ? path : QString();
    }

private slots:
    void orientationIsApplied_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("sourceCornerLandsAt"); // where the source's top-left pixel ends up
        QTest::addColumn<QColorSpace>("colourSpace");
        QImage photo = photoLike(60, 40);
        photo.setColorSpace(QColorSpace::AdobeRgb);
        const QColorSpace adobe(QColorSpace::AdobeRgb);
        const QPoint corners[] = {{0, 0}, {59, 0}, {59, 39}, {0, 39}, {0, 0}, {39, 0}, {39, 59}, {0, 59}};
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const QSize size = orientation >= 5 ? QSize(40, 60) : QSize(60, 40);
            QTest::addRow("jpeg %d", orientation) << QStringLiteral("o%1.jpg").arg(orientation)
                                                  << jpegWithOrientation(photo, orientation) << size
                                                  << corners[orientation - 1] << adobe;
        }
        QTest::newRow("tiff 6") << "o6.tiff" << tiffFile({photo}, 6) << QSize(40, 60) << QPoint(39, 0) << QColorSpace();
        QTest::newRow("tiff 8") << "o8.tiff" << tiffFile({photo}, 8) << QSize(40, 60) << QPoint(0, 59) << QColorSpace();
    }

    void orientationIsApplied()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        QFETCH(QPoint, sourceCornerLandsAt);
        QFETCH(QColorSpace, colourSpace);
        const QString path = fixture(name, data);
        QCOMPARE(LMImageIO::pixelSize(path), size);
        QCOMPARE(LMImageIO::nominalSize(path).toSize(), size);
        const QImage image = LMImageIO::decode(path);
        QCOMPARE(image.size(), size);
        // The source's top-left is dark red-free blue-ish: (0, 0, ~127); its opposite is bright.
        const QRgb corner = image.pixel(sourceCornerLandsAt);
        QVERIFY2(qRed(corner) < 40 && qGreen(corner) < 40, qPrintable(QString::number(corner, 16)));
        QCOMPARE(image.colorSpace(), colourSpace);
        const QImage scaled = LMImageIO::decodeScaled(path, QSize(30, 30));
        QCOMPARE(scaled.size(), size.scaled(30, 30, Qt::KeepAspectRatio));
        QCOMPARE(scaled.colorSpace(), colourSpace);
    }

    void recordedResolutionGivesTheNominalSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSizeF>("nominal");
        const QImage at300 = withDpi(photoLike(300, 200), 300);
        QTest::newRow("jpeg jfif") << "d.jpg" << encoded(at300, "jpeg") << QSizeF(72, 48);
        QTest::newRow("png phys") << "d.png" << encoded(at300, "png") << QSizeF(72, 48);
        QTest::newRow("bmp") << "d.bmp" << encoded(at300, "bmp") << QSizeF(72, 48);
        QTest::newRow("tiff") << "d.tiff" << tiffFile({at300}, 0, 300) << QSizeF(72, 48);
        QTest::newRow("tiff by qt") << "q.tiff" << encoded(at300, "tiff") << QSizeF(72, 48);
        QTest::newRow("psd") << "d.psd" << psdFile(at300, {.dpi = 300}) << QSizeF(72, 48);
        QTest::newRow("jpeg 150 dpi rotated") << "r.jpg" << jpegWithOrientation(withDpi(photoLike(300, 200), 150), 6)
                                              << QSizeF(96, 144);
        QTest::newRow("tga records none") << "n.tga" << tgaFile(at300, {}) << QSizeF(300, 200);
        QTest::newRow("psd records none") << "n.psd" << psdFile(at300, {}) << QSizeF(300, 200);
    }

    void recordedResolutionGivesTheNominalSize()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QSizeF, nominal);
        const QString path = fixture(name, data);
        const QSizeF actual = LMImageIO::nominalSize(path);
        QVERIFY2(qAbs(actual.width() - nominal.width()) < 0.05 && qAbs(actual.height() - nominal.height()) < 0.05,
                 qPrintable(QStringLiteral("%1 x %2").arg(actual.width()).arg(actual.height())));
    }

    void a300DpiPhotoKeepsItsPixelSize()
    {
        const QString path = fixture("photo300.jpg", encoded(withDpi(photoLike(3000, 2000), 300), "jpeg", 90));
        QCOMPARE(LMImageIO::pixelSize(path), QSize(3000, 2000));
        QCOMPARE(LMImageIO::decode(path).size(), QSize(3000, 2000));
        QCOMPARE(LMImageIO::nominalSize(path), QSizeF(720, 480));
    }
};

LM_REGISTER_TEST(TestImageIOMetadata);
#include "tst_imageio_metadata.moc"
