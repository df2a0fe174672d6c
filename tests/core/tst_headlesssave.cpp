#include "LMPhotoItemTestPeer.h"
#include "LMBatchSave.h"
#include "LMPhotoRun.h"
#include "LMComposeFixture.h"
#include "LMImageIO.h"
#include "LMPhotoSnapshot.h"
#include "LMTestRegistry.h"

#include <QCoreApplication>
#include <QFile>

using namespace ComposeFixture;

// A photo composed with a text and a picture watermark and saved through the batch save,
// in a process that holds no widget code: what a command-line mode runs.
class TestHeadlessSave : public QObject
{
    Q_OBJECT

private:
    static QByteArray loadedQtLibraries()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        QByteArray found;
        if (!maps.open(QIODevice::ReadOnly))
            return found;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            if (line.contains("libQt6"))
                found += line.mid(line.lastIndexOf(' ') + 1) + '\n';
        }
        return found;
    }

private slots:
    void saveFile_data()
    {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("png") << QStringLiteral("png") << 0;
        QTest::newRow("jpg") << QStringLiteral("jpg") << 40;
        QTest::newRow("gif") << QStringLiteral("gif") << 40;
        QTest::newRow("tiff") << QStringLiteral("tiff") << 0;
    }
    void saveFile()
    {
        QFETCH(QString, fileType);
        QFETCH(int, tolerance);
        QTemporaryDir sources;
        QTemporaryDir target;
        const QColor paper(250, 250, 250);
        const QString path = writePhoto(sources, QStringLiteral("Beach.png"), QSize(320, 200), paper);
        auto photo = LMImageItemDataItem::initWithPathFile(path);
        const QRectF textRect(20, 110, 280, 70);
        const QRectF pictureRect(200, 20, 80, 60);
        LMPhotoItemTestPeer::setArrWaterObj(*photo, {textMark(textRect, QStringLiteral("HHHH"), 48.0, Qt::black),
                               pictureMark(pictureRect, solidPicture(QSize(8, 6), Qt::red))});
        const LMPhotoSnapshot snapshot = photo->snapshotForSave();

        LMSaveOptions options;
        options.fileType = fileType;
        LMBatchSave save(target.path(), options);
        LMPhotoRun run({LMRunPhoto::fromSnapshot(snapshot)});
        const LMPhotoRun::Summary outcome = run.run(save, [](const LMPhotoRunEvent &) {});

        const QString written = target.filePath(QStringLiteral("Beach.") + options.fileType);
        QCOMPARE(outcome.outputs, QStringList{written});
        const QImage saved = LMImageIO::decode(written);
        QCOMPARE(saved.size(), QSize(320, 200));
        QVERIFY(near(photoPixel(saved, 240, 50), Qt::red, tolerance));
        QVERIFY(near(photoPixel(saved, 100, 50), paper, tolerance));
        const QRect ink = inkInPhoto(saved.copy(0, 0, 320, 100), paper, 100);
        QVERIFY2(!ink.isEmpty() && textRect.contains(QRectF(ink).translated(0, 100)),
                 qPrintable(LMTestSupport::saveForInspection(QStringLiteral("headless-") + options.fileType, saved,
                                                             snapshot.composeForSave())));

        // Nothing here made or loaded widget code.
        QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
        const QByteArray libraries = loadedQtLibraries();
        QVERIFY2(libraries.contains("libQt6Gui"), libraries.constData());
        QVERIFY2(!libraries.contains("libQt6Widgets"), libraries.constData());
    }
};

LM_REGISTER_TEST(TestHeadlessSave);
#include "tst_headlesssave.moc"
