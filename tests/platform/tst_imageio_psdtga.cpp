#include "LMImageIO.h"
#include "LMTestRegistry.h"
#include "tst_imageio_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace LMImageFiles;

Q_DECLARE_METATYPE(LMImageFiles::PsdOptions)
Q_DECLARE_METATYPE(LMImageFiles::TgaOptions)

namespace {

QImage grayLike(int w, int h)
{
    return photoLike(w, h).convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

QImage indexedLike(int w, int h)
{
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> palette;
    for (int i = 0; i < 40; ++i)
        palette.append(qRgb(i * 6, 255 - i * 5, (i * 37) % 256));
    image.setColorTable(palette);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, uint((x / 3 + y * 7) % 40));
    return image;
}

QImage grayWithAlpha(int w, int h)
{
    QImage image = photoWithAlpha(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(c), qRed(c), qRed(c), qAlpha(c)));
        }
    return image;
}

// What a 5-bit-per-channel file holds of the source.
QImage fiveBit(const QImage &source, bool keepAlpha)
{
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            const auto q = [](int v) { v >>= 3; return (v << 3) | (v >> 2); };
            out.setPixel(x, y, qRgba(q(qRed(c)), q(qGreen(c)), q(qBlue(c)), keepAlpha ? (qAlpha(c) >= 128 ? 255 : 0) : 255));
        }
    return out;
}

} // namespace

// Our own PSD and TGA readers, across the variants of each format they read.
class TestImageIOPsdTga : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    void check(const QString &name, const QByteArray &data, const QImage &expected, int tolerance)
    {
        const QString path = m_dir.filePath(name);
        QVERIFY(writeFile(path, data));
        QCOMPARE(LMImageIO::pixelSize(path), expected.size());
        const QImage image = LMImageIO::decode(path);
        QCOMPARE(image.size(), expected.size());
        const int difference = maxChannelDifference(image, expected);
        if (difference > tolerance)
            QFAIL(qPrintable(QStringLiteral("channels differ by %1").arg(difference)));
    }

private slots:
    void psdVariantsDecode_data()
    {
        QTest::addColumn<PsdOptions>("options");
        QTest::addColumn<QImage>("source");
        QTest::addColumn<int>("tolerance");
        const QImage photo = photoLike(45, 23);
        const auto row = [&](const char *name, PsdOptions o, const QImage &source, int tolerance = 0) {
            QTest::newRow(name) << o << source << tolerance;
        };
        row("rgb raw", {}, photo);
        row("rgb packbits", {.packBits = true}, photo);
        row("rgb 16-bit", {.depth = 16}, photo);
        row("rgb 16-bit packbits", {.depth = 16, .packBits = true}, photo);
        row("rgb psb packbits", {.version = 2, .packBits = true}, photo);
        row("rgb merged alpha", {.packBits = true, .mergedAlpha = true}, photoWithAlpha(45, 23));
        row("rgb psb merged alpha", {.version = 2, .mergedAlpha = true}, photoWithAlpha(45, 23));
        row("rgb extra channel is not alpha", {.extraChannels = 2}, photo);
        row("grayscale", {.mode = 1, .packBits = true}, grayLike(45, 23));
        row("grayscale 16-bit", {.mode = 1, .depth = 16}, grayLike(45, 23));
        row("grayscale merged alpha", {.mode = 1, .mergedAlpha = true}, grayWithAlpha(45, 23));
        row("rgb 32-bit float", {.depth = 32}, photo);
        row("grayscale 32-bit float", {.mode = 1, .depth = 32}, grayLike(45, 23));
        row("grayscale 32-bit float packbits", {.mode = 1, .depth = 32, .packBits = true}, grayLike(45, 23));
        row("grayscale 32-bit float merged alpha", {.mode = 1, .depth = 32, .mergedAlpha = true}, grayWithAlpha(45, 23));
        row("rgb with 53 extra channels beside its alpha", {.mergedAlpha = true, .extraChannels = 53}, photoWithAlpha(45, 23));
        row("indexed", {.mode = 2, .packBits = true}, indexedLike(45, 23));
        row("cmyk", {.mode = 4}, photo, 2);
        row("cmyk 16-bit packbits", {.mode = 4, .depth = 16, .packBits = true}, photo, 2);
    }

    void psdVariantsDecode()
    {
        QFETCH(PsdOptions, options);
        QFETCH(QImage, source);
        QFETCH(int, tolerance);
        check("v.psd", psdFile(source, options), source, tolerance);
    }

    void tgaVariantsDecode_data()
    {
        QTest::addColumn<TgaOptions>("options");
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QImage>("expected");
        const QImage photo = photoLike(45, 23);
        const QImage alpha = photoWithAlpha(45, 23);
        const QImage indexed = indexedLike(45, 23);
        const QImage gray = grayLike(45, 23);
        QImage flat(45, 23, QImage::Format_RGB32); // long runs for the run-length packets
        flat.fill(qRgb(10, 200, 30));
        for (int x = 0; x < 45; x += 4)
            flat.setPixel(x, 11, qRgb(250, 0, 0));
        const auto row = [&](const char *name, TgaOptions o, const QImage &source, const QImage &expected) {
            QTest::newRow(name) << o << source << expected;
        };
        row("truecolour 24", {}, photo, photo);
        row("truecolour 24 top-left", {.topOrigin = true}, photo, photo);
        row("truecolour 24 right-to-left", {.rightToLeft = true}, photo, photo);
        row("rle 24 top-right", {.imageType = 10, .topOrigin = true, .rightToLeft = true}, photo, photo);
        row("truecolour 32 alpha", {.bits = 32, .alphaBits = 8}, alpha, alpha);
        row("truecolour 32 no alpha bits", {.bits = 32}, alpha, photo);
        row("truecolour 16 alpha", {.bits = 16, .alphaBits = 1}, alpha, fiveBit(alpha, true));
        row("truecolour 15", {.bits = 15}, photo, fiveBit(photo, false));
        row("rle 24", {.imageType = 10}, photo, photo);
        row("rle 24 long runs", {.imageType = 10, .topOrigin = true}, flat, flat);
        row("rle 32 alpha", {.imageType = 10, .bits = 32, .alphaBits = 8}, alpha, alpha);
        row("rle 16", {.imageType = 10, .bits = 16}, photo, fiveBit(photo, false));
        row("colour-mapped", {.imageType = 1, .bits = 8}, indexed, indexed);
        row("colour-mapped rle", {.imageType = 9, .bits = 8, .topOrigin = true}, indexed, indexed);
        row("grayscale", {.imageType = 3, .bits = 8}, gray, gray);
        row("grayscale rle", {.imageType = 11, .bits = 8}, gray, gray);
        row("grayscale 16 alpha", {.imageType = 3, .bits = 16, .alphaBits = 8}, grayWithAlpha(45, 23), grayWithAlpha(45, 23));
    }

    void tgaVariantsDecode()
    {
        QFETCH(TgaOptions, options);
        QFETCH(QImage, source);
        QFETCH(QImage, expected);
        check("v.tga", tgaFile(source, options), expected, 0);
    }

    void psdResolutionGivesTheNominalSize()
    {
        const QString path = m_dir.filePath("dpi.psd");
        QVERIFY(writeFile(path, psdFile(photoLike(300, 200), {.packBits = true, .dpi = 300})));
        const QSizeF nominal = LMImageIO::nominalSize(path);
        QVERIFY(qAbs(nominal.width() - 72) < 0.01 && qAbs(nominal.height() - 48) < 0.01);
        QCOMPARE(LMImageIO::pixelSize(path), QSize(300, 200));
    }
};

LM_REGISTER_TEST(TestImageIOPsdTga);
#include "tst_imageio_psdtga.moc"
