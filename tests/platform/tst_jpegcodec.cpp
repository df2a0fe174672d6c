#include "LMImageIO.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "tst_imageio_files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

using namespace LMImageFiles;

namespace {

// A CMYK JPEG with an Adobe marker, as print workflows write them.
QByteArray cmykJpeg(int width, int height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_YCCK);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 4);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 4 + 0] = (unsigned char)(x * 255 / width);
            row[size_t(x) * 4 + 1] = (unsigned char)(info.next_scanline * 255 / unsigned(height));
            row[size_t(x) * 4 + 2] = 90;
            row[size_t(x) * 4 + 3] = 200;
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

QImage withDpi(QImage image, int dpi)
{
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

QImage inSpace(QImage image, QColorSpace::NamedColorSpace space)
{
    image.setColorSpace(QColorSpace(space));
    return image;
}

QImage translucent(int width, int height)
{
    QImage image = photoWithAlpha(width, height).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

// JPEG goes through our own codec: the pixels, the files and the cases left to Qt must be
// what Qt's own reader and writer give.
class TestJpegCodec : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString fixture(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void decodesAsQtsReader_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("colour") << encoded(photoLike(333, 211), "jpeg", 90);
        QTest::newRow("grey") << encoded(photoLike(160, 120).convertToFormat(QImage::Format_Grayscale8), "jpeg", 90);
        QTest::newRow("Display P3 profile, 300 dpi")
            << encoded(withDpi(inSpace(photoLike(200, 150), QColorSpace::DisplayP3), 300), "jpeg", 85);
        QTest::newRow("CMYK with Adobe marker") << cmykJpeg(120, 80);
        QTest::newRow("sideways (orientation 6)") << jpegWithOrientation(photoLike(90, 60), 6);
    }

    void decodesAsQtsReader()
    {
        QFETCH(QByteArray, file);
        const QString path = fixture(QStringLiteral("d-%1.jpg").arg(QTest::currentDataTag()).replace(' ', '_'), file);
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage expected = reader.read();
        QVERIFY(!expected.isNull());
        const QImage ours = LMImageIO::decode(path);
        QCOMPARE(ours.format(), expected.format());
        QCOMPARE(ours.size(), expected.size());
        QCOMPARE(ours.colorSpace(), expected.colorSpace());
        QCOMPARE(ours.dotsPerMeterX(), expected.dotsPerMeterX());
        QVERIFY2(ours == expected, qPrintable(LMTestSupport::saveForInspection("jpeg-decode", ours, expected)));
    }

    void scaledDecodingFitsTheBound_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("an eighth and a little") << QSize(1600, 1200) << 1 << QSize(190, 190) << QSize(190, 142);
        QTest::newRow("exactly a quarter") << QSize(1600, 1200) << 1 << QSize(400, 400) << QSize(400, 300);
        QTest::newRow("sideways") << QSize(1600, 1200) << 6 << QSize(300, 300) << QSize(225, 300);
        QTest::newRow("bound larger than the photo") << QSize(320, 240) << 1 << QSize(1000, 1000) << QSize(320, 240);
    }

    void scaledDecodingFitsTheBound()
    {
        QFETCH(QSize, stored);
        QFETCH(int, orientation);
        QFETCH(QSize, bound);
        QFETCH(QSize, expected);
        const QImage photo = photoLike(stored.width(), stored.height());
        const QString path = fixture(QStringLiteral("s%1.jpg").arg(QTest::currentDataTag()).replace(' ', '_'),
                                     orientation == 1 ? encoded(photo, "jpeg", 90) : jpegWithOrientation(photo, orientation));
        const QImage scaled = LMImageIO::decodeScaled(path, bound);
        QCOMPARE(scaled.size(), expected);
        // What Qt's reader gives when it scales in the DCT too.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        reader.setScaledSize(orientation == 6 ? expected.transposed() : expected);
        reader.setQuality(100);
        const QImage reference = reader.read();
        QCOMPARE(reference.size(), expected);
        const double psnr = LMTestSupport::psnr(scaled.convertToFormat(QImage::Format_RGB32),
                                                reference.convertToFormat(QImage::Format_RGB32));
        QVERIFY2(psnr > 40.0, qPrintable(QString::number(psnr)));
    }

    void encodesAsQtsWriter_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("RGB32 at 300 dpi") << withDpi(photoLike(257, 131), 300);
        QTest::newRow("premultiplied with alpha") << translucent(120, 90);
        QTest::newRow("ARGB32") << photoWithAlpha(64, 48).convertToFormat(QImage::Format_ARGB32);
        QTest::newRow("Adobe RGB profile") << inSpace(photoLike(100, 80), QColorSpace::AdobeRgb);
        QTest::newRow("grey, left to Qt") << photoLike(50, 40).convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("24-bit, left to Qt") << photoLike(50, 40).convertToFormat(QImage::Format_RGB888);
    }

    void encodesAsQtsWriter()
    {
        QFETCH(QImage, image);
        QBuffer ours;
        ours.open(QIODevice::WriteOnly);
        QVERIFY(LMImageIO::writeStreaming(image, &ours, "jpg"));
        QCOMPARE(ours.data(), encoded(image, "jpeg", 92));
    }

    void aDeviceThatFailsFailsTheEncode()
    {
        QBuffer closed;
        QVERIFY(!LMImageIO::writeStreaming(photoLike(64, 64), &closed, "jpg"));
        QTemporaryDir dir;
        QFile readOnly(fixture("ro.jpg", "x"));
        QVERIFY(readOnly.open(QIODevice::ReadOnly));
        QVERIFY(!LMImageIO::writeStreaming(photoLike(64, 64), &readOnly, "jpeg"));
    }
};

LM_REGISTER_TEST(TestJpegCodec);
#include "tst_jpegcodec.moc"
