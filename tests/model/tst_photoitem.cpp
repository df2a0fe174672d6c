/*
 * Checks the items made from photo paths: pixel size, path, title, start values, numbered
 * identities, and the zero size given for anything that is no readable picture. Real images are
 * saved with QImage and broken ones written as raw bytes, all into one temporary folder shared by
 * the tests. That folder is verified first because the file paths are built from it. Tests on
 * titles, identities and start values use invented paths, since what they compare does not depend
 * on the file's content.
 */
#include "LMImageItemDataItem.h"
#include "LMTestRegistry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

class TestPhotoItem : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and deletes its content at the end. Files of one test stay
    // for the next, so file names must differ between tests.
    QTemporaryDir m_dir;

    // Returns a null string when the file can't be opened or is written short, so a caller can
    // tell a setup failure from a result of the item. The file is flushed and closed as it goes
    // out of scope, before the path is used.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private slots:
    // Qt Test runs this before the other slots and their data functions, and skips them all if it
    // fails.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void photoSizeIsThePixelSizeWhateverTheResolution_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("dotsPerInch");
        QTest::newRow("PNG at 300 dpi") << QByteArray("PNG") << 300;
        QTest::newRow("JPEG at 300 dpi") << QByteArray("JPEG") << 300;
        QTest::newRow("PNG at 72 dpi") << QByteArray("PNG") << 72;
    }
    void photoSizeIsThePixelSizeWhateverTheResolution()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, dotsPerInch);
        QImage photo(3000, 2000, QImage::Format_RGB32);
        photo.fill(QColor(40, 90, 160));
        // Image files store dots per metre as a whole number: 300 / 0.0254 = 11811.02 becomes
        // 11811, and 72 gives 2835. Turned back and rounded, these are 300 and 72 again.
        const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
        photo.setDotsPerMeterX(dotsPerMeter);
        photo.setDotsPerMeterY(dotsPerMeter);
        const QString path = m_dir.filePath(QStringLiteral("photo-%1.%2").arg(dotsPerInch).arg(QString(format.toLower())));
        QVERIFY(photo.save(path, format.constData()));
        // The file does record the resolution.
        QCOMPARE(qRound(QImageReader(path).read().dotsPerMeterX() * 0.0254), dotsPerInch);

        const auto item = LMImageItemDataItem::initWithPathFile(path);
        QVERIFY(item);
        // A size scaled to points would be 720 by 480 at 300 dpi, so those rows tell pixels from
        // points. At 72 dpi both agree.
        QCOMPARE(item->photoSize(), QSizeF(3000, 2000));
        QCOMPARE(item->pathFile(), path);
    }

    // Items made many at once (their headers read on several threads) keep the order of
    // the paths, each with its own size; an unreadable file gives 0 by 0.
    void itemsForManyPathsKeepTheirOrder()
    {
        QStringList paths;
        for (int i = 0; i < 70; ++i) {
            // The broken file sits amid good ones, so dropping it instead of keeping its slot
            // would shift the items after it.
            if (i == 33) {
                paths << writeFile(QStringLiteral("broken%1.jpg").arg(i), "not a photo");
                continue;
            }
            // The width differs for each index, so two swapped items can't pass. Index 34, for
            // example, is 44 by 11.
            QImage photo(10 + i, 5 + i % 7, QImage::Format_RGB32);
            photo.fill(Qt::darkGreen);
            paths << m_dir.filePath(QStringLiteral("many%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"));
            QVERIFY(photo.save(paths.last()));
        }
        const LMImageItemList items = LMImageItemDataItem::initWithPathFiles(paths);
        QCOMPARE(items.size(), paths.size());
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY(items[i]);
            QCOMPARE(items[i]->pathFile(), paths[i]);
            QCOMPARE(items[i]->photoSize(), i == 33 ? QSizeF(0, 0) : QSizeF(10 + i, 5 + i % 7));
        }
        QVERIFY(LMImageItemDataItem::initWithPathFiles({}).isEmpty());
    }

    void aNewItemHasItsStartValues()
    {
        const auto item = LMImageItemDataItem::initWithPathFile(QStringLiteral("/photos/Beach.JPG"));
        QCOMPARE(item->imageScaleValue(), 1.0);
        QVERIFY(item->isAdaptViewFrame());
        QVERIFY(item->arrWaterObj().isEmpty());
        QCOMPARE(item->imgID(), 0);
        QVERIFY(!item->delegate());
        QCOMPARE(item->imageRepresentation(), QStringLiteral("/photos/Beach.JPG"));
    }

    void everyIdentityIsNew()
    {
        const QString path = QStringLiteral("/photos/2026/Beach.JPG");
        const auto first = LMImageItemDataItem::initWithPathFile(path);
        const auto second = LMImageItemDataItem::initWithPathFile(path);
        // Each call of imageUID() raises the item's own counter, so the order of these lines
        // matters. The second item starts again at 1, even though the path is the same.
        QCOMPARE(first->imageUID(), path + QStringLiteral("_1"));
        QCOMPARE(first->imageUID(), path + QStringLiteral("_2"));
        QCOMPARE(first->imageUID(), path + QStringLiteral("_3"));
        QCOMPARE(second->imageUID(), path + QStringLiteral("_1"));
        QCOMPARE(second->imageUID(), path + QStringLiteral("_2"));
        // Reading imgID() gives the last number handed out and doesn't advance it.
        QCOMPARE(first->imgID(), 3);
    }

    void titleIsTheFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("folder") << QStringLiteral("/home/ana/Pictures/Beach.JPG") << QStringLiteral("Beach.JPG");
        QTest::newRow("other folder") << QStringLiteral("/media/card/DCIM/Beach.JPG") << QStringLiteral("Beach.JPG");
        QTest::newRow("dots and spaces") << QStringLiteral("/tmp/my trip.2026/Sea view.v2.png")
                                         << QStringLiteral("Sea view.v2.png");
        QTest::newRow("no extension") << QStringLiteral("/tmp/scan") << QStringLiteral("scan");
    }
    void titleIsTheFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(LMImageItemDataItem::initWithPathFile(path)->imageTitle(), title);
    }

    void unreadableFilesGiveAZeroSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("text named .jpg") << writeFile(QStringLiteral("notes.jpg"), "not a picture at all");
        QTest::newRow("text named .txt") << writeFile(QStringLiteral("notes.txt"), "not a picture at all");
        QTest::newRow("empty file") << writeFile(QStringLiteral("empty.png"), QByteArray());
        // Only the eight signature bytes, with no header after them. The type is recognisable but
        // there is no size to read.
        QTest::newRow("truncated PNG header") << writeFile(QStringLiteral("cut.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("absent.jpg"));
        QTest::newRow("folder") << m_dir.path();
    }
    void unreadableFilesGiveAZeroSize()
    {
        QFETCH(QString, path);
        // Empty if writeFile failed; without this check the item would be tested on a path that
        // was never written.
        QVERIFY(!path.isEmpty());
        const auto item = LMImageItemDataItem::initWithPathFile(path);
        QVERIFY(item);
        QCOMPARE(item->photoSize(), QSizeF(0, 0));
        QCOMPARE(item->pathFile(), path);
    }
};

LM_REGISTER_TEST(TestPhotoItem);
#include "tst_photoitem.moc"
