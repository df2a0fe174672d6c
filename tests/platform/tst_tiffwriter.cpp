#include "LMExifBlock.h"
#include "LMImageIO.h"
#include "LMTestRegistry.h"
#include "LMTiffWriter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <exiv2/exiv2.hpp>
#include <memory>
#include <tiffio.h>

namespace {

using TiffPtr = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

TiffPtr openTiff(const QString &path)
{
    return TiffPtr(TIFFOpen(QFile::encodeName(path).constData(), "r"), &TIFFClose);
}

// Odd-sized, so 24-bit rows carry padding in the image, with every channel varying.
QImage pattern(QImage::Format format)
{
    QImage image(13, 9, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 19, y * 28, (x * y * 7) % 256, 30 + x * 10 + y * 3));
    return image.convertToFormat(format);
}

// EXIF as the metadata copier encodes it, with a resolution the image's own must replace.
QByteArray exifBlock()
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Lumora Test Camera";
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

LMEmbeddedMetadata photoMetadata()
{
    LMEmbeddedMetadata metadata;
    metadata.exif = exifBlock();
    metadata.xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
    metadata.iptc = QByteArray("\x1c\x02\x19\x00\x05" "beach", 10);
    return metadata;
}

// What libtiff reads of the tags that say how the pixels are stored, and how many IFDs the
// file chains.
QStringList storageTags(const QString &path)
{
    const TiffPtr tiff = openTiff(path);
    if (!tiff)
        return {QStringLiteral("unreadable")};
    QStringList tags;
    for (const auto &[name, tag] : {std::pair{"photometric", TIFFTAG_PHOTOMETRIC}, {"compression", TIFFTAG_COMPRESSION},
                                    {"bits", TIFFTAG_BITSPERSAMPLE}, {"samples", TIFFTAG_SAMPLESPERPIXEL},
                                    {"planar", TIFFTAG_PLANARCONFIG}, {"orientation", TIFFTAG_ORIENTATION},
                                    {"unit", TIFFTAG_RESOLUTIONUNIT}, {"format", TIFFTAG_SAMPLEFORMAT}}) {
        uint16_t value = 0;
        TIFFGetFieldDefaulted(tiff.get(), tag, &value);
        tags << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(value);
    }
    uint32_t rows = 0;
    float x = 0, y = 0;
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    TIFFGetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, &rows);
    TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &x);
    TIFFGetField(tiff.get(), TIFFTAG_YRESOLUTION, &y);
    TIFFGetField(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    tags << QStringLiteral("rows=%1 res=%2x%3 extra=%4").arg(rows).arg(x).arg(y).arg(extraCount ? extra[0] : -1);
    uint32_t iccSize = 0;
    void *icc = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &iccSize, &icc))
        tags << QStringLiteral("icc=") + QByteArray(static_cast<const char *>(icc), iccSize).toHex().left(64);
    int directories = 1;
    while (TIFFReadDirectory(tiff.get()))
        ++directories;
    tags << QStringLiteral("directories=%1").arg(directories);
    return tags;
}

QImage readWithQt(const QString &path)
{
    QImageReader reader(path, "tiff");
    reader.setAutoTransform(false);
    return reader.read();
}

// libtiff hands both blocks over as bytes, the IPTC LONGs too, and counts them in bytes.
QByteArray bytesOfField(TIFF *tiff, uint32_t tag)
{
    uint32_t count = 0;
    void *data = nullptr;
    if (!TIFFGetField(tiff, tag, &count, &data))
        return {};
    return QByteArray(static_cast<const char *>(data), qsizetype(count));
}

// The metadata as libtiff finds it: IFD0's own, the EXIF IFD's and the XMP and IPTC blocks.
void verifyMetadata(const QString &path, const LMEmbeddedMetadata &metadata)
{
    const TiffPtr tiff = openTiff(path);
    QVERIFY(tiff);
    char *make = nullptr;
    QVERIFY(TIFFGetField(tiff.get(), TIFFTAG_MAKE, &make));
    QCOMPARE(QByteArray(make), QByteArray("Lumora Test Camera"));
    QCOMPARE(bytesOfField(tiff.get(), TIFFTAG_XMLPACKET), metadata.xmp);
    QCOMPARE(bytesOfField(tiff.get(), TIFFTAG_RICHTIFFIPTC).left(metadata.iptc.size()), metadata.iptc);
    toff_t exifOffset = 0;
    QVERIFY(TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &exifOffset));
    QVERIFY(TIFFReadEXIFDirectory(tiff.get(), exifOffset));
    char *taken = nullptr;
    QVERIFY(TIFFGetField(tiff.get(), EXIFTAG_DATETIMEORIGINAL, &taken));
    QCOMPARE(QByteArray(taken), QByteArray("2024:05:06 07:08:09"));
}

QByteArray blockWith(int at, const QByteArray &bytes)
{
    QByteArray block = exifBlock();
    block.replace(at, bytes.size(), bytes);
    return block;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

} // namespace

class TestTiffWriter : public QObject
{
    Q_OBJECT

private slots:
    // The file reads back as the one Qt's writer makes of the same image, by Qt, by our readers
    // and by libtiff, with or without metadata.
    void writesWhatQtsWriterWrites_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<int>("dotsPerMeter");
        QTest::addColumn<bool>("withMetadata");
        for (const bool withMetadata : {false, true}) {
            const char *suffix = withMetadata ? ", with metadata" : "";
            QTest::addRow("rgb888%s", suffix) << QImage::Format_RGB888 << 11811 << withMetadata;
            QTest::addRow("rgb32, dots per centimetre%s", suffix) << QImage::Format_RGB32 << 4000 << withMetadata;
            QTest::addRow("argb32%s", suffix) << QImage::Format_ARGB32 << 2835 << withMetadata;
            QTest::addRow("argb32 premultiplied%s", suffix) << QImage::Format_ARGB32_Premultiplied << 3780 << withMetadata;
            QTest::addRow("grey%s", suffix) << QImage::Format_Grayscale8 << 11811 << withMetadata;
        }
    }

    void writesWhatQtsWriterWrites()
    {
        QFETCH(QImage::Format, format);
        QFETCH(int, dotsPerMeter);
        QFETCH(bool, withMetadata);
        QImage image = pattern(format);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter * 2);
        if (format != QImage::Format_Grayscale8)
            image.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        const LMEmbeddedMetadata metadata = withMetadata ? photoMetadata() : LMEmbeddedMetadata();
        QVERIFY(LMTiffWriter::canWrite(image) && LMTiffWriter::canCarry(metadata));

        const QString ours = m_dir.filePath(QStringLiteral("ours%1.tif").arg(QTest::currentDataTag()));
        const QString qts = m_dir.filePath(QStringLiteral("qts%1.tif").arg(QTest::currentDataTag()));
        QFile file(ours);
        QVERIFY(file.open(QIODevice::WriteOnly) && LMTiffWriter::write(image, &file, metadata));
        file.close();
        QVERIFY(QImageWriter(qts, "tiff").write(image));

        const QImage expected = readWithQt(qts);
        QVERIFY(!expected.isNull());
        const QImage read = readWithQt(ours);
        QCOMPARE(read, expected);
        QCOMPARE(read.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(read.dotsPerMeterY(), expected.dotsPerMeterY());
        QVERIFY(read.colorSpace() == expected.colorSpace());
        QCOMPARE(LMImageIO::readerFormat(ours), QByteArray("tiff"));
        QCOMPARE(LMImageIO::decode(ours), LMImageIO::decode(qts));
        QCOMPARE(storageTags(ours), storageTags(qts));
        if (withMetadata)
            verifyMetadata(ours, metadata);
    }

    // Strips of about 4 MB, as Qt's writer cuts them, their offsets right in a file that opens
    // with an EXIF block.
    void cutsLargeImagesIntoStrips()
    {
        QImage image(1500, 1200, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y)
            std::memset(image.scanLine(y), y % 251, size_t(image.bytesPerLine()));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(LMTiffWriter::write(image, &buffer, photoMetadata()));
        const QString path = m_dir.filePath("strips.tif");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(buffer.data()) == buffer.data().size());
        file.close();
        const TiffPtr tiff = openTiff(path);
        QVERIFY(tiff);
        QCOMPARE(TIFFNumberOfStrips(tiff.get()), 2u);
        QCOMPARE(readWithQt(path).convertToFormat(QImage::Format_RGB888), image);
    }

    // What an EXIF block says of pixels is not said of the ones written.
    void keepsTheBlocksPixelTagsOut()
    {
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Lumora Test Camera";
        exif["Exif.Image.Orientation"] = uint16_t(6);
        exif["Exif.Image.Compression"] = uint16_t(7);
        exif["Exif.Image.BitsPerSample"] = uint16_t(16);
        exif["Exif.Image.SamplesPerPixel"] = uint16_t(4);
        exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
        Exiv2::UShortValue matte;
        matte.read("1");
        exif.add(Exiv2::ExifKey(32995, "Image"), &matte);
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        LMEmbeddedMetadata metadata;
        metadata.exif = QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
        QVERIFY(LMExifBlock(metadata.exif).isValid());

        const QImage image = pattern(QImage::Format_RGB888);
        const QString plain = m_dir.filePath("plain.tif");
        const QString tagged = m_dir.filePath("tagged.tif");
        QFile plainFile(plain);
        QFile taggedFile(tagged);
        QVERIFY(plainFile.open(QIODevice::WriteOnly) && LMTiffWriter::write(image, &plainFile));
        QVERIFY(taggedFile.open(QIODevice::WriteOnly) && LMTiffWriter::write(image, &taggedFile, metadata));
        plainFile.close();
        taggedFile.close();
        QCOMPARE(storageTags(tagged), storageTags(plain));
        QCOMPARE(LMImageIO::decode(tagged), LMImageIO::decode(plain));
        const TiffPtr tiff = openTiff(tagged);
        char *make = nullptr;
        QVERIFY(tiff && TIFFGetField(tiff.get(), TIFFTAG_MAKE, &make));
        QCOMPARE(QByteArray(make), QByteArray("Lumora Test Camera"));
    }

    // A block whose structure reaches outside it is not trusted: the file is written without it.
    void leavesOutExifBlocksThatReachOutside_data()
    {
        QTest::addColumn<QByteArray>("block");
        const QByteArray good = exifBlock();
        const int firstEntry = 8 + 2;
        QTest::newRow("too short") << good.left(7);
        QTest::newRow("big-endian") << blockWith(0, "MM\0*");
        QTest::newRow("first IFD outside") << blockWith(4, le32(quint32(good.size())));
        QTest::newRow("more entries than bytes") << blockWith(8, QByteArray("\xff\x00", 2));
        QTest::newRow("unknown type") << blockWith(firstEntry + 2, QByteArray("\x63\x00", 2));
        QTest::newRow("value outside") << blockWith(firstEntry + 4, le32(0x10000000));
        QTest::newRow("sub-IFD outside") << [&] {
            // IFD0's last entry, in tag order, points to the GPS IFD.
            const LMExifBlock valid(good);
            return blockWith(firstEntry + 12 * (int(valid.entries().size()) - 1) + 8, le32(quint32(good.size())));
        }();
    }

    void leavesOutExifBlocksThatReachOutside()
    {
        QFETCH(QByteArray, block);
        QVERIFY(LMExifBlock(exifBlock()).isValid());
        QVERIFY(!LMExifBlock(block).isValid());
        LMEmbeddedMetadata metadata;
        metadata.exif = block;
        QVERIFY(!LMTiffWriter::canCarry(metadata));
        const QImage image = pattern(QImage::Format_RGB888);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(LMTiffWriter::write(image, &buffer, metadata));
        QCOMPARE(buffer.data().left(4), QByteArray("II*\0", 4));
        QVERIFY(!buffer.data().contains(block));
        QCOMPARE(QImage::fromData(buffer.data(), "tiff").convertToFormat(QImage::Format_RGB888), image);
    }

private:
    QTemporaryDir m_dir;
};

LM_REGISTER_TEST(TestTiffWriter);
#include "tst_tiffwriter.moc"
