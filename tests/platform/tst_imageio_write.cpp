#include "LMImageIO.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "tst_imageio_files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace LMImageFiles;

namespace {

// A photo with fine detail and wide gradients: hard for a fixed palette.
QImage richPhoto()
{
    QImage image(240, 160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double t = x / 239.0;
            const double u = y / 159.0;
            image.setPixel(x, y, qRgb(int(40 + 180 * t * u), int(90 + 80 * std::sin(6 * t) * u), int(200 - 150 * u + 30 * t)));
        }
    return image;
}

} // namespace

// Every save type is written and read back at the same size with close colours.
class TestImageIOWrite : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString writeAs(const QImage &image, const QString &type)
    {
        const QString path = m_dir.filePath("out." + type);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !LMImageIO::write(image, &file, type))
            return {};
        return path;
    }

private slots:
    void everySaveTypeRoundTrips_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("minimumPsnr");
        QTest::newRow("jpg") << "jpg" << 38.0;
        QTest::newRow("jpeg") << "jpeg" << 38.0;
        QTest::newRow("bmp") << "bmp" << 99.0;
        QTest::newRow("png") << "png" << 99.0;
        QTest::newRow("tiff") << "tiff" << 99.0;
        QTest::newRow("gif") << "gif" << 30.0;
        QTest::newRow("webp") << "webp" << 38.0;
        QTest::newRow("avif") << "avif" << 34.0;
    }

    void everySaveTypeRoundTrips()
    {
        QFETCH(QString, type);
        QFETCH(double, minimumPsnr);
        QImage source = richPhoto();
        source.setDotsPerMeterX(11811);
        source.setDotsPerMeterY(11811);
        source.setColorSpace(QColorSpace::DisplayP3);
        const QString path = writeAs(source, type);
        QVERIFY(!path.isEmpty());
        QCOMPARE(LMImageIO::pixelSize(path), source.size());
        const QImage back = LMImageIO::decode(path);
        QCOMPARE(back.size(), source.size());
        // Streaming writes the very file the all-at-once write does.
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QBuffer streamed;
        streamed.open(QIODevice::WriteOnly);
        QVERIFY(LMImageIO::writeStreaming(source, &streamed, type));
        const QByteArray file = written.readAll();
        QCOMPARE(streamed.data(), file);
        // And so does the encoder fed the layout convertForWriting gives it.
        QImage converted = source.copy();
        LMImageIO::convertForWriting(converted, type);
        QBuffer fromConverted;
        fromConverted.open(QIODevice::WriteOnly);
        QVERIFY(LMImageIO::writeStreaming(converted, &fromConverted, type));
        QCOMPARE(fromConverted.data(), file);
        const double psnr = LMTestSupport::psnr(back, source);
        if (psnr < minimumPsnr) {
            LMTestSupport::saveForInspection("roundtrip-" + type, back, source);
            QFAIL(qPrintable(QStringLiteral("PSNR %1 dB").arg(psnr)));
        }
    }

    void jpegIsWrittenAtQuality92()
    {
        const QImage source = richPhoto();
        QBuffer ours;
        ours.open(QIODevice::WriteOnly);
        QVERIFY(LMImageIO::write(source, &ours, "jpg"));
        QCOMPARE(ours.data(), encoded(source, "jpeg", 92));
    }

    void gifLooksLikeThePhotoNotAColourCube()
    {
        const QImage source = richPhoto();
        const QImage gif = LMImageIO::decode(writeAs(source, "gif"));
        const QImage cube = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        const double ours = LMTestSupport::psnr(gif, source);
        const double naive = LMTestSupport::psnr(cube, source);
        QVERIFY2(ours > naive + 6, qPrintable(QStringLiteral("GIF %1 dB, colour cube %2 dB").arg(ours).arg(naive)));
        QVERIFY(gif.colorCount() <= 256 || gif.format() != QImage::Format_Indexed8);
    }

    void gifKeepsTransparency()
    {
        QImage source(40, 30, QImage::Format_ARGB32);
        source.fill(Qt::transparent);
        for (int y = 5; y < 25; ++y)
            for (int x = 10; x < 30; ++x)
                source.setPixel(x, y, qRgba(200, 40, 90, 255));
        const QImage back = LMImageIO::decode(writeAs(source, "gif")).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back.size(), source.size());
        QCOMPARE(qAlpha(back.pixel(2, 2)), 0);
        QCOMPARE(qAlpha(back.pixel(20, 15)), 255);
        QVERIFY(qAbs(qRed(back.pixel(20, 15)) - 200) < 8);
    }

    void failuresWriteNothing_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QString>("type");
        QTest::newRow("null image") << QImage() << "png";
        QTest::newRow("unknown type") << richPhoto() << "webm";
        QTest::newRow("reader-only type") << richPhoto() << "psd";
        QTest::newRow("gif wider than the format allows") << QImage(70000, 1, QImage::Format_RGB32) << "gif";
    }

    void failuresWriteNothing()
    {
        QFETCH(QImage, image);
        QFETCH(QString, type);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(!LMImageIO::write(image, &buffer, type));
        QVERIFY(buffer.data().isEmpty());
        QVERIFY(!LMImageIO::writeStreaming(image, &buffer, type));
        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QVERIFY(!LMImageIO::write(richPhoto(), &readOnly, "png"));
    }
};

LM_REGISTER_TEST(TestImageIOWrite);
#include "tst_imageio_write.moc"
