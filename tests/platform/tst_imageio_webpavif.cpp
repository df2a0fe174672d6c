#include "LMAvifWriter.h"
#include "LMImageIO.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "LMWebpWriter.h"
#include "tst_imageio_encoders.h"
#include "tst_imageio_files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QTemporaryDir>
#include <QTest>
#include <exiv2/exiv2.hpp>

using namespace LMImageFiles;

namespace {

// EXIF as the batch save hands it over: a little-endian TIFF structure with one IFD.
QByteArray exifBlock()
{
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Lumora Test Camera";
    exif["Exif.Image.Artist"] = "A. Photographer";
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

QByteArray xmpPacket()
{
    Exiv2::XmpData xmp;
    xmp["Xmp.photoshop.City"] = "Lisbon";
    std::string packet;
    Exiv2::XmpParser::encode(packet, xmp, Exiv2::XmpParser::useCompactFormat);
    return QByteArray::fromStdString(packet);
}

QString writeFileOf(const QString &path, const std::function<bool(QIODevice *)> &write)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && write(&file) ? path : QString();
}

} // namespace

// What the WebP and AVIF writers keep of a photo: pixels within each format's error, alpha,
// the colour profile and the EXIF and XMP blocks.
class TestImageIOWebpAvif : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Exiv2::enableBMFF(true);
    }

    void losslessWebpIsExact()
    {
        const QImage source = photoWithAlpha(90, 60);
        const QString path = writeFileOf(m_dir.filePath("lossless.webp"), [&](QIODevice *device) {
            return LMWebpWriter::write(source, device, {}, {.lossless = true});
        });
        QVERIFY(!path.isEmpty());
        const QImage back = LMImageIO::decode(path);
        QVERIFY(back.hasAlphaChannel());
        QCOMPARE(maxChannelDifference(back.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                      source.convertToFormat(QImage::Format_ARGB32_Premultiplied)), 0);
    }

    // Lossy files keep alpha too, within the format's error.
    void alphaIsKept_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QImage>("source");
        QTest::addColumn<double>("tolerance");
        const QImage straight = photoWithAlpha(90, 60);
        // The working format of composed photos.
        const QImage premultiplied = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("webp") << "webp" << straight << 2.0;
        QTest::newRow("webp, premultiplied") << "webp" << premultiplied << 2.0;
        QTest::newRow("avif") << "avif" << straight << 3.0;
        QTest::newRow("avif, premultiplied") << "avif" << premultiplied << 3.0;
    }

    void alphaIsKept()
    {
        QFETCH(QString, type);
        QFETCH(QImage, source);
        QFETCH(double, tolerance);
        const QString path = writeFileOf(m_dir.filePath("alpha." + type), [&](QIODevice *device) {
            return LMImageIO::writeStreaming(source, device, type);
        });
        QVERIFY(!path.isEmpty());
        const QImage back = LMImageIO::decode(path);
        QVERIFY(back.hasAlphaChannel());
        const double mean = meanPremultipliedDifference(back, source);
        qInfo("%s: mean difference %.3f", qPrintable(type), mean);
        QVERIFY2(mean >= 0 && mean <= tolerance, qPrintable(QString::number(mean)));
    }

    // EXIF and XMP are read back by exiv2, the profile by our reader; neither format has a
    // place for IPTC or a comment, which does not stop the metadata from being written.
    void metadataIsKept_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("webp") << "webp";
        QTest::newRow("avif") << "avif";
    }

    void metadataIsKept()
    {
        QFETCH(QString, type);
        QImage source = photoLike(64, 48);
        source.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        LMEmbeddedMetadata metadata;
        metadata.exif = exifBlock();
        metadata.xmp = xmpPacket();
        metadata.iptc = "records";
        metadata.comment = "Harbour at dawn";
        QVERIFY(LMImageIO::writesMetadata(source, type, metadata));
        const QString path = writeFileOf(m_dir.filePath("metadata." + type), [&](QIODevice *device) {
            return LMImageIO::writeStreaming(source, device, type, metadata);
        });
        QVERIFY(!path.isEmpty());
        QCOMPARE(LMImageIO::decode(path).colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        QCOMPARE(QString::fromStdString(image->exifData()["Exif.Image.Make"].toString()), QStringLiteral("Lumora Test Camera"));
        QCOMPARE(QString::fromStdString(image->exifData()["Exif.Photo.DateTimeOriginal"].toString()),
                 QStringLiteral("2024:05:06 07:08:09"));
        QCOMPARE(QString::fromStdString(image->xmpData()["Xmp.photoshop.City"].toString()), QStringLiteral("Lisbon"));
    }

    // Without a colour space of the image's own, the metadata's profile is embedded.
    void theMetadatasProfileServesAnUntaggedImage_data() { metadataIsKept_data(); }
    void theMetadatasProfileServesAnUntaggedImage()
    {
        QFETCH(QString, type);
        LMEmbeddedMetadata metadata;
        metadata.icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        const QString path = writeFileOf(m_dir.filePath("untagged." + type), [&](QIODevice *device) {
            return LMImageIO::writeStreaming(photoLike(32, 24), device, type, metadata);
        });
        QVERIFY(!path.isEmpty());
        QCOMPARE(LMImageIO::decode(path).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

    // The save writes what the format's own encoder writes at the same settings: cwebp at
    // quality 90, the same bytes.
    void lossyWebpIsTheEncodersAtQuality90()
    {
        const QImage source = photoLike(120, 80);
        const QString png = m_dir.filePath("cwebp.png");
        QVERIFY(source.save(png));
        const QString reference = m_dir.filePath("cwebp.webp");
        QVERIFY(LMImageTools::run("cwebp", {"-quiet", "-q", "90", "-mt", png, "-o", reference}));
        QFile file(reference);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QBuffer ours;
        ours.open(QIODevice::WriteOnly);
        QVERIFY(LMImageIO::write(source, &ours, "webp"));
        QCOMPARE(ours.data(), file.readAll());
    }

    void avifQualityIsTheQuantizer()
    {
        QCOMPARE(LMAvifWriter::quantizer(100), 0);
        QCOMPARE(LMAvifWriter::quantizer(70), 19);
        QCOMPARE(LMAvifWriter::quantizer(0), 63);
        // Higher quality, larger file.
        const QImage source = photoLike(120, 80);
        QBuffer low, high;
        low.open(QIODevice::WriteOnly);
        high.open(QIODevice::WriteOnly);
        QVERIFY(LMAvifWriter::write(source, &low, {}, {.quality = 30, .speed = 9}));
        QVERIFY(LMAvifWriter::write(source, &high, {}, {.quality = 90, .speed = 9}));
        QVERIFY(high.data().size() > low.data().size());
    }

    void imagesTooLargeForTheFormatAreRefused()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(!LMImageIO::write(QImage(16384, 1, QImage::Format_RGB32), &buffer, "webp"));
        QVERIFY(buffer.data().isEmpty());
    }
};

LM_REGISTER_TEST(TestImageIOWebpAvif);
#include "tst_imageio_webpavif.moc"
