#include "LMDisplayPhotoCache.h"
#include "LMImageIO.h"
#include "LMImageItemDataItem.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "tst_imageio_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace LMImageFiles;

namespace {

QString readersDir()
{
    return LMTestSupport::fixturesDir() + QStringLiteral("/readers");
}

void addFixtureRows(const QStringList &nameFilters)
{
    const QDir dir(readersDir());
    const QStringList names = dir.entryList(nameFilters, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (name.endsWith(QLatin1String(".expected.png")))
            continue;
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
}

// A JPEG whose frame header is changed to another coding or sample precision.
QByteArray jpegWithFrame(int marker, int precision)
{
    QByteArray jpeg = encoded(photoLike(24, 16), "jpeg", 90);
    const int at = int(jpeg.indexOf("\xff\xc0"));
    jpeg[at + 1] = char(marker);
    jpeg[at + 4] = char(precision);
    return jpeg;
}

} // namespace

// Every reader against reference renderings written by tests/fixtures/make_reader_fixtures.py,
// files that read at the header but that no decoder produces pixels of, and thumbnails
// against the canvas's reduced photo.
class TestImageIOReferences : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void fixturesMatchTheirReferences_data()
    {
        QTest::addColumn<QString>("path");
        addFixtureRows({QStringLiteral("*.psd"), QStringLiteral("*.tga"), QStringLiteral("*.tif"),
                        QStringLiteral("*.ico"), QStringLiteral("*.icns"), QStringLiteral("*.png")});
    }

    void fixturesMatchTheirReferences()
    {
        QFETCH(QString, path);
        const QString expectedPath = path.left(path.lastIndexOf('.')) + QStringLiteral(".expected.png");
        if (!QFile::exists(expectedPath)) {
            // No rendering: refused at the header, so the photo is added as undecodable.
            QVERIFY(!LMImageIO::pixelSize(path).isValid());
            QVERIFY(LMImageIO::decode(path).isNull());
            QCOMPARE(LMImageItemDataItem::initWithPathFile(path)->photoSize(), QSizeF(0, 0));
            return;
        }
        const QImage expected(expectedPath);
        QVERIFY(!expected.isNull());
        QCOMPARE(LMImageIO::pixelSize(path), expected.size());
        const QImage image = LMImageIO::decode(path);
        QCOMPARE(image.size(), expected.size());
        const double mean = meanPremultipliedDifference(image, expected);
        qInfo("%s: mean difference %.3f", qPrintable(QFileInfo(path).fileName()), mean);
        if (mean > 2.0)
            QFAIL(qPrintable(QStringLiteral("mean difference %1, see %2").arg(mean)
                                 .arg(LMTestSupport::saveForInspection(QFileInfo(path).baseName(), image, expected))));
    }

    void readerFixturesExist()
    {
        // The table above is built from the folder: an empty folder would pass it.
        const QDir dir(readersDir());
        QVERIFY(dir.entryList({QStringLiteral("*.expected.png")}, QDir::Files).size() >= 30);
    }

    void undecodableSubFormatsAreRefusedAtTheHeader_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QByteArray bmpPng = encoded(photoLike(20, 10), "bmp");
        qToLittleEndian(quint32(5), bmpPng.data() + 30); // compression: an embedded PNG
        QByteArray bmpRle = encoded(photoLike(20, 10), "bmp");
        qToLittleEndian(quint32(1), bmpRle.data() + 30); // 8-bit run lengths on 24-bit pixels
        QTest::newRow("lossless jpeg") << "lossless.jpg" << jpegWithFrame(0xc3, 8);
        QTest::newRow("12-bit jpeg") << "twelve.jpg" << jpegWithFrame(0xc1, 12);
        QTest::newRow("hierarchical jpeg") << "hier.jpg" << jpegWithFrame(0xc5, 8);
        QTest::newRow("bmp holding a png") << "png.bmp" << bmpPng;
        QTest::newRow("bmp with a run-length mismatch") << "rle.bmp" << bmpRle;
    }

    void undecodableSubFormatsAreRefusedAtTheHeader()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        const QString path = m_dir.filePath(name);
        QVERIFY(writeFile(path, data));
        QVERIFY(!LMImageIO::pixelSize(path).isValid());
        QVERIFY(LMImageIO::decode(path).isNull());
        // The unchanged files decode, so the refusal is the sub-format's.
        const QString plain = m_dir.filePath(QStringLiteral("plain.") + QFileInfo(name).suffix());
        QVERIFY(writeFile(plain, name.endsWith("bmp") ? encoded(photoLike(20, 10), "bmp") : jpegWithFrame(0xc0, 8)));
        QVERIFY(LMImageIO::pixelSize(plain).isValid());
        QVERIFY(!LMImageIO::decode(plain).isNull());
    }

    void thumbnailsAreTheCanvasReduction_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("tolerance");
        const QImage photo = photoLike(300, 200);
        QImage alpha16 = photoWithAlpha(300, 200).convertToFormat(QImage::Format_RGBA64);
        QImage mono(300, 200, QImage::Format_Mono);
        mono.setColorTable({qRgb(32, 64, 192), qRgb(250, 250, 240)});
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                mono.setPixel(x, y, uint((x / 7 + y / 5) % 2));
        const auto row = [&](const char *name, const QString &file, const QByteArray &data, double tolerance = 0.5) {
            const QString path = m_dir.filePath(file);
            QVERIFY(writeFile(path, data));
            QTest::newRow(name) << path << tolerance;
        };
        row("two-colour palette png", "mono.png", encoded(mono, "png"));
        row("flat two-colour png", "flat.png", encoded(QImage(300, 200, QImage::Format_Mono).convertToFormat(QImage::Format_Indexed8), "png"));
        row("indexed png", "indexed.png", encoded(photo.convertToFormat(QImage::Format_Indexed8), "png"));
        row("grayscale png", "gray.png", encoded(photo.convertToFormat(QImage::Format_Grayscale8), "png"));
        row("16-bit grayscale png", "gray16.png", encoded(photo.convertToFormat(QImage::Format_Grayscale16), "png"));
        row("16-bit rgba png", "rgba16.png", encoded(alpha16, "png"));
        row("argb png", "argb.png", encoded(photoWithAlpha(300, 200), "png"));
        row("jpeg (scaled in its DCT)", "photo.jpg", encoded(photo, "jpeg", 95), 2.0);
        row("psd with alpha", "alpha.psd", psdFile(photoWithAlpha(300, 200), {.packBits = true, .mergedAlpha = true}));
        QTest::newRow("64-bit float tiff") << readersDir() + QStringLiteral("/tiff_float64_planar_alpha.tif") << 0.5;
        QTest::newRow("1-bit psd") << readersDir() + QStringLiteral("/psd_bitmap.psd") << 0.5;
    }

    void thumbnailsAreTheCanvasReduction()
    {
        QFETCH(QString, path);
        QFETCH(double, tolerance);
        const QSize full = LMImageIO::pixelSize(path);
        QVERIFY(full.isValid());
        const QSize bound = full.width() > 100 ? QSize(100, 100) : QSize(full.width() / 2, full.height() / 2);
        const QImage thumbnail = LMImageIO::decodeScaled(path, bound);
        LMDisplayPhotoCache cache;
        cache.lookup(path, thumbnail.size());
        cache.waitForIdle();
        const LMDisplayPhotoCache::Lookup shown = cache.lookup(path, thumbnail.size());
        QVERIFY(shown.ready);
        const QImage canvas = shown.photo.image;
        QVERIFY(!thumbnail.isNull());
        QCOMPARE(thumbnail.size(), full.scaled(bound, Qt::KeepAspectRatio));
        QCOMPARE(thumbnail.format(), canvas.format());
        const double mean = meanPremultipliedDifference(thumbnail, canvas);
        qInfo("%s: mean difference %.3f", QTest::currentDataTag(), mean);
        QVERIFY2(mean >= 0 && mean <= tolerance, qPrintable(QString::number(mean)));
    }
};

LM_REGISTER_TEST(TestImageIOReferences);
#include "tst_imageio_references.moc"
