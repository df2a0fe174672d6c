#include "LMImageIO.h"
#include "LMMetadataCopier.h"
#include "LMTestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <exiv2/exiv2.hpp>

// Photos whose metadata lives in ISO media boxes (HEIF, AVIF, JPEG XL, CR3) give it to the
// files saved from them.
class TestSaveMetadataIsoMedia : public QObject
{
    Q_OBJECT

private slots:
    void avifSourcesGiveTheirMetadata()
    {
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Lumora Test Camera";
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        LMEmbeddedMetadata metadata;
        metadata.exif = QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
        QImage photo(32, 24, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QTemporaryDir dir;
        QFile source(dir.filePath("photo.avif"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        QVERIFY(LMImageIO::writeStreaming(photo, &source, "avif", metadata));
        source.close();

        const LMMetadataCopier copier(source.fileName());
        QVERIFY(!copier.isEmpty());
        LMEmbeddedMetadata copied;
        QVERIFY(copier.embedded(photo.size(), "jpg", &copied));
        Exiv2::ExifData read;
        Exiv2::ExifParser::decode(read, reinterpret_cast<const Exiv2::byte *>(copied.exif.constData()), uint32_t(copied.exif.size()));
        QCOMPARE(QString::fromStdString(read["Exif.Image.Make"].toString()), QStringLiteral("Lumora Test Camera"));
    }
};

LM_REGISTER_TEST(TestSaveMetadataIsoMedia);
#include "tst_savemetadata_isomedia.moc"
