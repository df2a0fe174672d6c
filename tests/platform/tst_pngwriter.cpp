#include "LMPngWriter.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "tst_imageio_files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QTest>

using namespace LMImageFiles;

namespace {

QImage described(QImage image, QColorSpace::NamedColorSpace space, int dotsPerMeter)
{
    image.setColorSpace(QColorSpace(space));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// A device that takes room bytes and then fails every write.
class FullDevice : public QIODevice
{
public:
    explicit FullDevice(qint64 room)
        : m_room(room)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        if (length > m_room)
            return -1;
        m_room -= length;
        return length;
    }

private:
    qint64 m_room;
};

} // namespace

// PNG goes through our own writer for the layouts the save hands it: its file must be the
// one Qt's writer makes of the same image.
class TestPngWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesQtsFile_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("opaque, Display P3, 300 dpi")
            << described(photoLike(203, 97), QColorSpace::DisplayP3, 11811);
        QTest::newRow("premultiplied alpha, Adobe RGB")
            << described(photoWithAlpha(150, 90).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                         QColorSpace::AdobeRgb, 2835);
        QTest::newRow("straight alpha, no profile") << photoWithAlpha(64, 40);
        QTest::newRow("grey, 150 dpi")
            << described(photoLike(120, 77).convertToFormat(QImage::Format_Grayscale8), QColorSpace::SRgb, 5906);
        QImage texts = photoLike(40, 30);
        texts.setText(QStringLiteral("Title"), QStringLiteral("Harbour"));
        texts.setText(QStringLiteral("Author"), QStringLiteral("Zoë Ångström, who took this photo at dawn"));
        texts.setOffset(QPoint(12, -7));
        QTest::newRow("texts and offset") << texts;
    }

    void writesQtsFile()
    {
        QFETCH(QImage, image);
        QBuffer ours;
        ours.open(QIODevice::WriteOnly);
        QVERIFY(LMPngWriter::write(image, &ours));
        const QByteArray qts = encoded(image, "png");
        const QImage expected = QImage::fromData(qts, "png");
        const QImage actual = QImage::fromData(ours.data(), "png");
        QVERIFY(!expected.isNull());
        QCOMPARE(actual.format(), expected.format());
        QVERIFY2(actual == expected, qPrintable(LMTestSupport::saveForInspection("png-write", actual, expected)));
        QCOMPARE(actual.colorSpace(), expected.colorSpace());
        QCOMPARE(actual.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(actual.dotsPerMeterY(), expected.dotsPerMeterY());
        QCOMPARE(actual.offset(), expected.offset());
        QCOMPARE(actual.textKeys(), expected.textKeys());
        for (const QString &key : expected.textKeys())
            QCOMPARE(actual.text(key), expected.text(key));
        // The same zlib level and filters too: the very same bytes.
        QCOMPARE(ours.data().size(), qts.size());
        QCOMPARE(ours.data(), qts);
    }

    void profileFromMetadataWhenTheColourSpaceGivesNone()
    {
        LMEmbeddedMetadata metadata;
        metadata.icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
        QBuffer ours;
        ours.open(QIODevice::WriteOnly);
        QVERIFY(LMPngWriter::write(photoLike(30, 20), &ours, metadata));
        QCOMPARE(QImage::fromData(ours.data(), "png").colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

    void failuresGiveFalse_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<qint64>("room");
        QTest::newRow("wider than libpng writes") << QImage(1'000'001, 1, QImage::Format_Grayscale8) << qint64(1 << 30);
        QTest::newRow("device full from the start") << photoLike(200, 100) << qint64(0);
        QTest::newRow("device full amid the pixels") << photoLike(200, 100) << qint64(200);
    }

    void failuresGiveFalse()
    {
        QFETCH(QImage, image);
        QFETCH(qint64, room);
        FullDevice device(room);
        QVERIFY(!LMPngWriter::write(image, &device));
    }
};

LM_REGISTER_TEST(TestPngWriter);
#include "tst_pngwriter.moc"
