#include "LMComposeFixture.h"
#include "LMPhotoFacts.h"
#include "LMRichText.h"
#include "LMTestRegistry.h"
#include "LMTextTokens.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <exiv2/exiv2.hpp>

namespace {

// A JPEG of 60 x 40 with the EXIF fields captions use.
QString photoWithExif(const QTemporaryDir &dir)
{
    const QString path = ComposeFixture::writePhoto(dir, QStringLiteral("IMG_0042.jpg"), QSize(60, 40), Qt::gray,
                                                    false, "JPEG");
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Tessivo";
    exif["Exif.Image.Model"] = "Tessivo X100";
    exif["Exif.Photo.LensModel"] = "35mm F2";
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(35, 1);
    exif["Exif.Image.Artist"] = "Ada Lens";
    exif["Exif.Image.Copyright"] = "(c) Ada Lens";
    exif["Exif.Photo.DateTimeOriginal"] = "2026:07:14 18:30:05";
    image->setExifData(exif);
    image->writeMetadata();
    return path;
}

} // namespace

// Tokens filled in per photo, from its EXIF where it has some and from its file otherwise.
class TestTextTokens : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_exifPhoto;
    QString m_plainPhoto;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_exifPhoto = photoWithExif(m_dir);
        m_plainPhoto = ComposeFixture::writePhoto(m_dir, QStringLiteral("beach.day.png"), QSize(30, 20));
        QFile plain(m_plainPhoto);
        QVERIFY(plain.open(QIODevice::ReadWrite));
        QVERIFY(plain.setFileTime(QDateTime(QDate(2025, 3, 9), QTime(8, 0)), QFileDevice::FileModificationTime));
    }

    void expandedPerPhoto_data()
    {
        QTest::addColumn<bool>("exif");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("names") << true << "{filename} / {name}" << qint64(1) << "IMG_0042.jpg / IMG_0042";
        QTest::newRow("camera and lens") << true << "{camera}, {lens}" << qint64(1) << "Tessivo X100, 35mm F2";
        QTest::newRow("exposure") << true << "{iso} {exposure} {aperture} {focal}" << qint64(1)
                                  << "400 1/250 s f/2.8 35 mm";
        QTest::newRow("people") << true << "{artist} {copyright}" << qint64(1) << "Ada Lens (c) Ada Lens";
        QTest::newRow("date taken") << true << "{date} {date:HH.mm}" << qint64(1) << "2026-07-14 18.30";
        QTest::newRow("size and counter") << true << "{width}x{height} #{counter} {counter:4}" << qint64(7)
                                          << "60x40 #7 0007";
        QTest::newRow("unknown stays") << true << "{nothing} {date:} {counter:x} {{name}}" << qint64(2)
                                       << "{nothing}  {counter:x} {IMG_0042}";
        QTest::newRow("no exif: file facts") << false << "{name} {width} {date:yyyy-MM}" << qint64(1)
                                             << "beach.day 30 2025-03";
        QTest::newRow("no exif: empty fields") << false << "[{camera}][{iso}][{artist}]" << qint64(1) << "[][][]";
    }
    void expandedPerPhoto()
    {
        QFETCH(bool, exif);
        QFETCH(QString, text);
        QFETCH(qint64, counter);
        QFETCH(QString, expected);
        const QString path = exif ? m_exifPhoto : m_plainPhoto;
        const LMPhotoFacts facts = LMPhotoFacts::read(path, exif ? QSize(60, 40) : QSize(30, 20));
        QCOMPARE(LMTextTokens::expand(text, facts, counter), expected);
    }

    // In names, what cannot be in a file name is replaced: never a separator.
    void fileNamesHoldNoSeparator()
    {
        LMPhotoFacts facts = LMPhotoFacts::read(m_exifPhoto, QSize(60, 40));
        facts.artist = QStringLiteral("a/b\\c:d\n..");
        const QString name = LMTextTokens::expandForFileName(QStringLiteral("{artist}_{date:yyyy/MM}"), facts, 1);
        QCOMPARE(name, QStringLiteral("a_b_c_d_.._2026_07"));
        QCOMPARE(LMTextTokens::expandForFileName(QStringLiteral(".."), facts, 1), QStringLiteral("__"));
    }

    // Runs keep their formats; a token inside one run is filled in.
    void richTextKeepsItsFormats()
    {
        LMRichText text;
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        text.appendFragment(QStringLiteral("by "), QTextCharFormat());
        text.appendFragment(QStringLiteral("{artist}"), bold);
        const LMRichText expanded = LMTextTokens::expand(text, LMPhotoFacts::read(m_exifPhoto, QSize(60, 40)), 1);
        QCOMPARE(expanded.plainText(), QStringLiteral("by Ada Lens"));
        QCOMPARE(expanded.blocks()[0].fragments.size(), 2);
        QVERIFY(LMRichText::sameFormat(expanded.blocks()[0].fragments[1].format, bold));
    }
};

LM_REGISTER_TEST(TestTextTokens);
#include "tst_texttokens.moc"
