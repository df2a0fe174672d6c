#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "SharingTestKit.h"
#include "TSShareJpegEncoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

// The photo as it leaves the machine: JPEG within the network's limit, pixels only.
class TSShareJpegEncoderTest : public QObject
{
    Q_OBJECT

private slots:
    void fitsWithinTheLimit_data()
    {
        QTest::addColumn<QImage>("photo");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("expected");
        const QImage noise = SharingTestKit::noisePhoto(QSize(400, 300));
        const qint64 atFirst = TSShareJpegEncoder::encode(noise, TSShareJpegEncoder::kFirstQuality).size();
        const qint64 atLowest = TSShareJpegEncoder::encode(noise, 60).size();
        QTest::newRow("fits at once") << SharingTestKit::composedPhoto() << qint64(5'000'000) << "first quality";
        QTest::newRow("lower quality") << noise << (atFirst + atLowest) / 2 << "lower quality";
        QTest::newRow("smaller") << noise << atLowest / 2 << "smaller";
        QTest::newRow("cannot fit") << noise << qint64(600) << "none";
    }

    void fitsWithinTheLimit()
    {
        QFETCH(QImage, photo);
        QFETCH(qint64, limit);
        QFETCH(QString, expected);
        const TSShareJpegEncoder::Result result = TSShareJpegEncoder::encodeToFit(photo, limit);
        if (expected == QLatin1String("none")) {
            QVERIFY(result.bytes.isEmpty());
            return;
        }
        QVERIFY(!result.bytes.isEmpty());
        QVERIFY(result.bytes.size() <= limit);
        const QImage decoded = QImage::fromData(result.bytes, "JPEG");
        QCOMPARE(decoded.size(), result.size);
        if (expected == QLatin1String("first quality")) {
            QCOMPARE(result.quality, TSShareJpegEncoder::kFirstQuality);
            QCOMPARE(result.size, photo.size());
            QVERIFY(LMTestSupport::psnr(decoded.convertToFormat(QImage::Format_RGB32), photo) > 38);
        } else if (expected == QLatin1String("lower quality")) {
            QVERIFY(result.quality < TSShareJpegEncoder::kFirstQuality);
            QCOMPARE(result.size, photo.size());
        } else {
            QVERIFY(result.size.width() < photo.width());
            // The proportions kept, to the pixel.
            QVERIFY(qAbs(result.size.width() * photo.height() - result.size.height() * photo.width())
                    <= std::max(photo.width(), photo.height()));
        }
    }

    // Whatever the photo carries, only pixels are written: no EXIF (and so no position),
    // no comment.
    void writesPixelsOnly()
    {
        QImage photo = SharingTestKit::composedPhoto();
        photo.setText(QStringLiteral("GPSLatitude"), QStringLiteral("48.858370"));
        photo.setText(QStringLiteral("Description"), QStringLiteral("at home, 12 Example Street"));
        const QByteArray bytes = TSShareJpegEncoder::encodeToFit(photo, 5'000'000).bytes;
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!bytes.contains("48.858370"));
        QVERIFY(!bytes.contains("Example Street"));
        QVERIFY(!bytes.contains("Exif"));
        QVERIFY(!bytes.contains(QByteArray("\xff\xfe", 2)));
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, "jpeg");
        QVERIFY(reader.textKeys().isEmpty());
    }

    void transparencyBecomesWhite()
    {
        QImage photo(64, 64, QImage::Format_ARGB32);
        photo.fill(Qt::transparent);
        const QImage decoded = QImage::fromData(TSShareJpegEncoder::encodeToFit(photo, 100'000).bytes, "JPEG");
        QVERIFY(qGray(decoded.pixel(32, 32)) > 250);
    }
};

LM_REGISTER_TEST(TSShareJpegEncoderTest);
#include "tst_jpegencoder.moc"
