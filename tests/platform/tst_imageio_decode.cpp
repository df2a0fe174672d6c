#include "LMImageIO.h"
#include "LMTestRegistry.h"
#include "tst_imageio_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace LMImageFiles;

// Every readable type decodes at the size its header gives, with the source's pixels.
class TestImageIODecode : public QObject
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
    void everyReadableTypeDecodes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tolerance"); // largest channel difference from the source

        const QImage photo = photoLike(61, 37);
        QTest::newRow("jpg") << "a.jpg" << encoded(photo, "jpeg", 95) << photo.size() << 40;
        QTest::newRow("jpeg") << "a.jpeg" << encoded(photo, "jpeg", 95) << photo.size() << 40;
        QTest::newRow("bmp") << "a.bmp" << encoded(photo, "bmp") << photo.size() << 0;
        QTest::newRow("png") << "a.png" << encoded(photo, "png") << photo.size() << 0;
        QTest::newRow("tiff") << "a.tiff" << tiffFile({photo}) << photo.size() << 0;
        QTest::newRow("tif") << "a.tif" << encoded(photo, "tiff") << photo.size() << 0;
        QTest::newRow("ico") << "a.ico" << encoded(photoLike(48, 48), "ico") << QSize(48, 48) << 0;
        QTest::newRow("icns") << "a.icns" << icnsFile({photoLike(32, 32)}) << QSize(32, 32) << 0;
        QTest::newRow("tga") << "a.tga" << tgaFile(photo, {}) << photo.size() << 0;
        QTest::newRow("psd") << "a.psd" << psdFile(photo, {}) << photo.size() << 0;
        QImage indexed = photo.convertToFormat(QImage::Format_Indexed8);
        QByteArray indices;
        for (int y = 0; y < indexed.height(); ++y)
            indices.append(reinterpret_cast<const char *>(indexed.constScanLine(y)), indexed.width());
        QTest::newRow("gif") << "a.gif" << gifFile(61, 37, indexed.colorTable(), {indices}) << photo.size() << 80;
    }

    void everyReadableTypeDecodes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QSize, size);
        QFETCH(int, tolerance);
        const QString path = fixture(name, data);
        QCOMPARE(LMImageIO::pixelSize(path), size);
        const QImage image = LMImageIO::decode(path);
        QCOMPARE(image.size(), size);
        // 72 dpi recorded, or no resolution at all: the nominal size is the pixel size.
        const QSizeF nominal = LMImageIO::nominalSize(path);
        QVERIFY2(qAbs(nominal.width() - size.width()) < 0.05 && qAbs(nominal.height() - size.height()) < 0.05,
                 qPrintable(QStringLiteral("%1 x %2").arg(nominal.width()).arg(nominal.height())));
        QVERIFY2(maxChannelDifference(image, photoLike(size.width(), size.height())) <= tolerance,
                 qPrintable(QString::number(maxChannelDifference(image, photoLike(size.width(), size.height())))));
    }

    void contentDecidesTheReaderBeforeTheExtension()
    {
        const QImage photo = photoLike(20, 10);
        QCOMPARE(LMImageIO::readerFormat(fixture("png-named.jpg", encoded(photo, "png"))), QByteArray("png"));
        QCOMPARE(LMImageIO::readerFormat(fixture("psd-named.tga", psdFile(photo, {}))), QByteArray("lmpsd"));
        QCOMPARE(LMImageIO::readerFormat(fixture("b.tga", tgaFile(photo, {}))), QByteArray("lmtga"));
        QCOMPARE(LMImageIO::readerFormat(fixture("c.psd", psdFile(photo, {}))), QByteArray("lmpsd"));
        QCOMPARE(LMImageIO::decode(m_dir.filePath("png-named.jpg")).size(), photo.size());
        QVERIFY(LMImageIO::readerFormat(fixture("notes.txt", "plain words")).isEmpty());
    }

    void iconFilesGiveTheirLargestImage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("ico") << "i.ico" << icoFile({photoLike(16, 16), photoLike(64, 64), photoLike(32, 32)});
        QTest::newRow("icns") << "i.icns" << icnsFile({photoLike(16, 16), photoLike(128, 128), photoLike(32, 32)});
    }

    void iconFilesGiveTheirLargestImage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        const QString path = fixture(name, data);
        const QSize expected = name.endsWith("ico") ? QSize(64, 64) : QSize(128, 128);
        QCOMPARE(LMImageIO::pixelSize(path), expected);
        const QImage image = LMImageIO::decode(path);
        QCOMPARE(image.size(), expected);
        QCOMPARE(maxChannelDifference(image, photoLike(expected.width(), expected.height())), 0);
    }

    void multiImageFilesGiveTheirFirstImage()
    {
        const QImage first = photoLike(30, 20);
        QImage second(40, 50, QImage::Format_RGB32);
        second.fill(Qt::green);
        const QString tiff = fixture("pages.tiff", tiffFile({first, second}));
        QCOMPARE(LMImageIO::pixelSize(tiff), first.size());
        QCOMPARE(maxChannelDifference(LMImageIO::decode(tiff), first), 0);

        const QList<QRgb> palette = {qRgb(255, 0, 0), qRgb(0, 0, 255)};
        const QString gif = fixture("frames.gif", gifFile(8, 6, palette, {QByteArray(48, '\0'), QByteArray(48, '\1')}));
        const QImage frame = LMImageIO::decode(gif);
        QCOMPARE(LMImageIO::pixelSize(gif), QSize(8, 6));
        QCOMPARE(frame.size(), QSize(8, 6));
        QCOMPARE(frame.pixel(3, 3), qRgb(255, 0, 0));
    }

    void scaledDecodingFitsTheBound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        const QImage photo = photoLike(400, 200);
        QTest::newRow("jpeg") << "s.jpg" << encoded(photo, "jpeg", 95);
        QTest::newRow("png") << "s.png" << encoded(photo, "png");
        QTest::newRow("psd") << "s.psd" << psdFile(photo, {});
        QTest::newRow("rotated jpeg") << "r.jpg" << jpegWithOrientation(photo, 6);
    }

    void scaledDecodingFitsTheBound()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        const QString path = fixture(name, data);
        const bool rotated = name.startsWith('r');
        const QImage thumb = LMImageIO::decodeScaled(path, QSize(100, 100));
        QCOMPARE(thumb.size(), rotated ? QSize(50, 100) : QSize(100, 50));
        // Area averaging: the fine stripes of the source average out to their mean.
        const QImage reference = LMImageIO::decode(path).scaled(thumb.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(maxChannelDifference(thumb, reference) <= 24);
        // Never enlarged.
        QCOMPARE(LMImageIO::decodeScaled(path, QSize(4000, 4000)).size(), LMImageIO::pixelSize(path));
    }

    // A reduction keeps the photo's proportions, not those of the DCT's scaled decode, whose
    // sides are rounded up (640 x 427 decodes at 3/8 as 240 x 161).
    void reducedJpegsKeepThePhotosProportions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("bound");
        QTest::newRow("640 x 427 into 213 x 142") << QSize(640, 427) << QSize(213, 142);
        QTest::newRow("427 x 640 into 142 x 213") << QSize(427, 640) << QSize(142, 213);
        QTest::newRow("1001 x 667 into 120 x 120") << QSize(1001, 667) << QSize(120, 120);
        QTest::newRow("4000 x 2667 into 300 x 200") << QSize(4000, 2667) << QSize(300, 200);
    }

    void reducedJpegsKeepThePhotosProportions()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, bound);
        const QString path = fixture("p.jpg", encoded(photoLike(size.width(), size.height()), "jpeg", 90));
        QCOMPARE(LMImageIO::decodeScaled(path, bound).size(), size.scaled(bound, Qt::KeepAspectRatio));
    }
};

LM_REGISTER_TEST(TestImageIODecode);
#include "tst_imageio_decode.moc"
