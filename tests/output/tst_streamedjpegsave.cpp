#include "LMBatchSave.h"
#include "LMComposeFixture.h"
#include "LMFrameBufferPool.h"
#include "LMJpegFixture.h"
#include "LMJpegSaveFixture.h"
#include "LMPhotoItemTestPeer.h"
#include "LMRunPhoto.h"
#include "LMSafeFileWriter.h"
#include "LMStreamedJpegSave.h"
#include "LMTestRegistry.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QtEndian>

using namespace ComposeFixture;
using namespace JpegFixture;
using namespace JpegSaveFixture;

Q_DECLARE_METATYPE(JpegFixture::Sampling)
Q_DECLARE_METATYPE(LMWatermarkList)

namespace {

QImage softPicture()
{
    return JpegSaveFixture::softPicture(QColor(30, 90, 200, 160));
}

// The JFIF header's resolution set to dpi (jpeg_set_defaults writes an aspect ratio only).
QByteArray withDensity(QByteArray jpeg, int dpi)
{
    if (jpeg.mid(6, 5) != QByteArray("JFIF\0", 5))
        return {};
    jpeg[13] = 1;
    qToBigEndian<quint16>(quint16(dpi), jpeg.data() + 14);
    qToBigEndian<quint16>(quint16(dpi), jpeg.data() + 16);
    return jpeg;
}

// An ICC profile in one APP2 chunk right after the start of image.
QByteArray withProfile(QByteArray jpeg, const QByteArray &icc)
{
    const QByteArray payload = QByteArray("ICC_PROFILE\0\1\1", 14) + icc;
    QByteArray segment("\xff\xe2", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xff));
    jpeg.insert(2, segment + payload);
    return jpeg;
}

struct Source {
    Sampling sampling;
    Options options;
    int dpi = 0;
    QByteArray icc;
    int truncatedTo = 0;  // bytes kept of the file, all when 0
    int savedAtQuality = LMEncoderSettings::kDefaultJpegQuality;
};

QByteArray sourceFile(const QSize &size, const Source &source)
{
    QByteArray jpeg = makeJpeg(photoLike(size), source.sampling, source.options);
    if (source.dpi > 0)
        jpeg = withDensity(jpeg, source.dpi);
    if (!source.icc.isEmpty())
        jpeg = withProfile(jpeg, source.icc);
    if (source.truncatedTo > 0)
        jpeg.truncate(source.truncatedTo);
    return jpeg;
}

// The photo saved as the batch save writes it (quality outside the marks not kept), the
// file placed, read back and removed; `whole` composes the decoded frame instead of streaming.
QByteArray savedBytes(const QTemporaryDir &folder, const LMPhotoSnapshot &snapshot, bool whole,
                      int quality = LMEncoderSettings::kDefaultJpegQuality)
{
    LMRunPhoto photo = LMRunPhoto::fromSnapshot(snapshot);
    if (whole)
        photo.snapshot = nullptr;
    LMSaveOptions options;
    options.keepJpegQuality = false;
    options.encoder.jpegQuality = quality;
    LMBatchSave save(folder.path(), options);
    save.runStarts({photo});
    const std::unique_ptr<LMSafeFileWriter> written = save.writePhoto(photo);
    const QString name = QStringLiteral("saved.jpg");
    if (!written || written->place(name) != LMSafeFileWriter::Placed::Done)
        return {};
    const QByteArray bytes = readFile(folder.filePath(name));
    QFile::remove(folder.filePath(name));
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Source)

// A JPEG photo saved at its own size streams its rows from the decoder through the
// compositor into the encoder, and writes the very file the whole frame gives.
class TestStreamedJpegSave : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void theFileIsTheWholeFramesFile_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<LMWatermarkList>("marks");
        const LMShadow soft = shadow(QColor(0, 0, 0, 120), QSizeF(7, -5), 5.0);
        const QColor white(255, 255, 255, 200);
        // Photos 613 pixels wide stream in bands of 65 rows: marks placed across 65, 130, 195.
        QTest::newRow("4:2:0, shadowed text across band edges")
            << Source{s420()} << QSize(613, 517)
            << LMWatermarkList{textMark(QRectF(40, 300, 420, 90), QStringLiteral("Lumora"), 60.0, white, soft)};
        QTest::newRow("4:2:2, turned text and picture")
            << Source{s422()} << QSize(500, 333)
            << LMWatermarkList{textMark(QRectF(60, 120, 300, 70), QStringLiteral("© 2024"), 44.0, white, soft, 27.0),
                               pictureMark(QRectF(320, 30, 120, 60), softPicture(), 0.8, noShadow(), -15.0)};
        QTest::newRow("4:4:4, turned picture with a shadow")
            << Source{s444()} << QSize(401, 299)
            << LMWatermarkList{pictureMark(QRectF(90, 80, 200, 100), softPicture(), 0.9, soft, 35.0)};
        QTest::newRow("grey, coloured text")
            << Source{sGrey()} << QSize(350, 260)
            << LMWatermarkList{textMark(QRectF(30, 40, 260, 80), QStringLiteral("grey"), 50.0, QColor(250, 40, 40, 200),
                                        noShadow(), -20.0)};
        QTest::newRow("size not a multiple of the band or MCU, mark at the far corner")
            << Source{s420()} << QSize(301, 203)
            << LMWatermarkList{pictureMark(QRectF(250, 0, 51, 30), softPicture(), 0.7)};
        QTest::newRow("a mark over the whole photo")
            << Source{s420()} << QSize(260, 190)
            << LMWatermarkList{pictureMark(QRectF(-10, -10, 280, 210), softPicture(), 0.5, soft)};
        QTest::newRow("no watermark") << Source{s420()} << QSize(333, 222) << LMWatermarkList{};
        QTest::newRow("progressive, EXIF upright, 300 dpi")
            << Source{s420(), {92, true, false, exifWithOrientation(1)}, 300} << QSize(420, 300)
            << LMWatermarkList{textMark(QRectF(20, 20, 380, 80), QStringLiteral("progressive"), 40.0, white, soft, 8.0)};
        QTest::newRow("ICC profile")
            << Source{s420(), {}, 0, QColorSpace(QColorSpace::AdobeRgb).iccProfile()} << QSize(300, 200)
            << LMWatermarkList{pictureMark(QRectF(100, 50, 100, 80), softPicture(), 0.6)};
        QTest::newRow("saved at quality 70")
            << Source{s422(), {}, 0, {}, 0, 70} << QSize(330, 250)
            << LMWatermarkList{textMark(QRectF(30, 30, 260, 80), QStringLiteral("seventy"), 44.0, white, soft, -12.0)};
        QTest::newRow("file cut short")
            << Source{s420(), {}, 0, {}, 9000} << QSize(400, 300)
            << LMWatermarkList{textMark(QRectF(30, 30, 300, 80), QStringLiteral("cut"), 50.0, white, soft)};
    }

    void theFileIsTheWholeFramesFile()
    {
        QFETCH(Source, source);
        QFETCH(QSize, size);
        QFETCH(LMWatermarkList, marks);
        const QString path = writeFile(m_dir, QStringLiteral("photo.jpg"), sourceFile(size, source));
        const LMPhotoSnapshot snapshot = snapshotOf(path, marks);
        QVERIFY(LMStreamedJpegSave(snapshot).servesPhoto());

        const QByteArray whole = savedBytes(m_dir, snapshot, true, source.savedAtQuality);
        QVERIFY(!whole.isEmpty());
        const QByteArray streamed = savedBytes(m_dir, snapshot, false, source.savedAtQuality);
        if (streamed != whole) {
            const QString kept = LMTestSupport::saveForInspection(QTest::currentDataTag(),
                                                                  QImage::fromData(streamed), QImage::fromData(whole));
            QFAIL(qPrintable(QStringLiteral("%1 bytes streamed, %2 from the whole frame; decoded at %3")
                                 .arg(streamed.size())
                                 .arg(whole.size())
                                 .arg(kept)));
        }
    }

    void photosTheStreamCannotServe_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("withMark");
        QTest::addColumn<bool>("serves");
        const QSize size(160, 120);
        QTest::newRow("4:2:0 with a mark") << makeJpeg(photoLike(size), s420()) << true << true;
        QTest::newRow("grey with a mark") << makeJpeg(photoLike(size), sGrey()) << true << true;
        // Without marks a grey frame stays grey, and is written grey.
        QTest::newRow("grey without marks") << makeJpeg(photoLike(size), sGrey()) << false << false;
        QTest::newRow("EXIF turning the pixels")
            << makeJpeg(photoLike(size), s420(), {92, false, false, exifWithOrientation(6)}) << true << false;
        QImage png(size, QImage::Format_RGB32);
        png.fill(Qt::darkCyan);
        QByteArray pngBytes;
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
        QTest::newRow("PNG") << pngBytes << true << false;
    }

    void photosTheStreamCannotServe()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, withMark);
        QFETCH(bool, serves);
        const QString path = writeFile(m_dir, QStringLiteral("serves.jpg"), file);
        LMWatermarkList marks;
        if (withMark)
            marks << pictureMark(QRectF(10, 10, 60, 30), softPicture(), 0.8);
        QCOMPARE(LMStreamedJpegSave(snapshotOf(path, marks)).servesPhoto(), serves);
    }

    void aFileChangedSinceItWasAddedTakesTheWholePath()
    {
        const QString path = writeFile(m_dir, QStringLiteral("changed.jpg"), makeJpeg(photoLike(QSize(200, 100)), s420()));
        const LMPhotoSnapshot snapshot = snapshotOf(path, {pictureMark(QRectF(10, 10, 60, 30), softPicture(), 0.8)});
        QVERIFY(LMStreamedJpegSave(snapshot).servesPhoto());
        writeFile(m_dir, QStringLiteral("changed.jpg"), makeJpeg(photoLike(QSize(180, 100)), s420()));
        QVERIFY(!LMStreamedJpegSave(snapshot).servesPhoto());
    }

    // A photo given up between bands writes nothing and blames neither file nor folder.
    void anAbandonedPhotoStopsBetweenBands()
    {
        const QString path = writeFile(m_dir, QStringLiteral("given-up.jpg"), makeJpeg(photoLike(QSize(300, 400)), s420()));
        const LMPhotoSnapshot snapshot = snapshotOf(path, {pictureMark(QRectF(10, 10, 60, 30), softPicture(), 0.8)});
        int asked = 0;
        const auto afterTwoBands = [&asked] { return ++asked > 2; };
        LMStreamedJpegSave streamed(snapshot);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!streamed.write(&out, 92, {}, {}, afterTwoBands));
        QVERIFY(!streamed.decodingFailed());
        QCOMPARE(asked, 3);

        LMSaveOptions options;
        options.keepJpegQuality = false;
        LMBatchSave save(m_dir.path(), options);
        const LMRunPhoto photo = LMRunPhoto::fromSnapshot(snapshot);
        save.runStarts({photo});
        QString error;
        QVERIFY(!save.writePhoto(photo, [] { return true; }, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(QDir(m_dir.path()).entryList({QStringLiteral(".lumora-save-*")}, QDir::Files | QDir::Hidden).isEmpty());
    }

    // A streamed photo holds one band of pixels, the whole path its frame.
    void aPhotoInFlightHoldsABand()
    {
        const QSize size(1200, 900);
        const QString path = writeFile(m_dir, QStringLiteral("large.jpg"), makeJpeg(photoLike(size), s420()));
        const LMPhotoSnapshot snapshot =
            snapshotOf(path, {textMark(QRectF(100, 300, 900, 200), QStringLiteral("Lumora"), 120.0,
                                       QColor(255, 255, 255, 200), shadow(QColor(0, 0, 0, 120), QSizeF(8, -8), 6.0))});
        const qint64 frame = qint64(size.width()) * size.height() * 4;
        for (const bool whole : {false, true}) {
            const LMFrameBufferPool::Reuse reuse;
            QVERIFY(!savedBytes(m_dir, snapshot, whole).isEmpty());
            const qint64 held = LMFrameBufferPool::peakBytesInUse();
            if (whole)
                QVERIFY2(held >= frame, qPrintable(QString::number(held)));
            else
                QVERIFY2(held > 0 && held <= frame / 4, qPrintable(QString::number(held)));
        }
    }
};

LM_REGISTER_TEST(TestStreamedJpegSave);
#include "tst_streamedjpegsave.moc"
