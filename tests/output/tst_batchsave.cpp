#include "LMBatchSaveFixture.h"
#include "LMImageIO.h"
#include "LMTestRegistry.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace LMBatchSaveFixture;

class TestBatchSave : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QList<qint64>>("selection");
        QTest::addColumn<QStringList>("written");

        const QStringList three{"a.png", "b.png", "c.png"};
        QTest::newRow("numbered") << three << false << "Trip" << "png" << QStringList() << QList<qint64>()
                                  << QStringList{"Trip1.png", "Trip2.png", "Trip3.png"};
        QTest::newRow("numbered name taken")
            << three << false << "Trip" << "png" << QStringList{"Trip2.png"} << QList<qint64>()
            << QStringList{"Trip1.png", "Trip_1.png", "Trip3.png"};
        QTest::newRow("first counter taken too")
            << three << false << "Trip" << "png" << QStringList{"Trip2.png", "Trip_1.png"} << QList<qint64>()
            << QStringList{"Trip1.png", "Trip_2.png", "Trip3.png"};
        QTest::newRow("folder takes a name")
            << three << false << "Trip" << "png" << QStringList{"Trip1.png/"} << QList<qint64>()
            << QStringList{"Trip_1.png", "Trip2.png", "Trip3.png"};
        QTest::newRow("one photo, no number")
            << QStringList{"x.png"} << false << "B" << "bmp" << QStringList() << QList<qint64>() << QStringList{"B.bmp"};
        QTest::newRow("kept names collide")
            << QStringList{"a/IMG.jpg", "b/IMG.jpg"} << true << "" << "jpg" << QStringList() << QList<qint64>()
            << QStringList{"IMG.jpg", "IMG_1.jpg"};
        QTest::newRow("extension replaced")
            << QStringList{"Beach.JPG"} << true << "" << "jpeg" << QStringList() << QList<qint64>() << QStringList{"Beach.jpeg"};
        QTest::newRow("inner dots kept")
            << QStringList{"my.trip.png"} << true << "" << "png" << QStringList() << QList<qint64>() << QStringList{"my.trip.png"};
        QTest::newRow("selection keeps list positions")
            << QStringList{"1.png", "2.png", "3.png", "4.png", "5.png"} << false << "P" << "png" << QStringList()
            << QList<qint64>{3, 1} << QStringList{"P2.png", "P4.png"};
        QTest::newRow("a typed path stays in the folder")
            << QStringList{"a.png"} << false << "../up/x" << "png" << QStringList() << QList<qint64>()
            << QStringList{".._up_x.png"};
        QTest::newRow("percent signs are plain text")
            << QStringList{"a.png", "b.png"} << false << "%1%2" << "png" << QStringList() << QList<qint64>()
            << QStringList{"%1%21.png", "%1%22.png"};
        QTest::newRow("tokens, not numbered by place")
            << QStringList{"a.png", "b.png", "c.png"} << false << "{name}-{width}-{counter:2}" << "png" << QStringList()
            << QList<qint64>{2, 0} << QStringList{"a-48-01.png", "c-48-03.png"};
        QTest::newRow("tokens that give one name never overwrite")
            << QStringList{"a/IMG.png", "b/IMG.png"} << false << "{name}" << "png" << QStringList{"IMG.png"}
            << QList<qint64>() << QStringList{"IMG_1.png", "IMG_2.png"};
        QTest::newRow("a token's separator is replaced")
            << QStringList{"a.png"} << false << "{date:yyyy/MM}x{unknown}" << "png" << QStringList() << QList<qint64>()
            << QStringList{QDate::currentDate().toString(QStringLiteral("yyyy_MM")) + "x{unknown}.png"};
    }

    void names()
    {
        QFETCH(QStringList, photos);
        QFETCH(bool, keep);
        QFETCH(QString, name);
        QFETCH(QString, format);
        QFETCH(QStringList, existing);
        QFETCH(QList<qint64>, selection);
        QFETCH(QStringList, written);

        PhotoFolder folder;
        QStringList paths;
        for (const QString &photo : photos)
            paths << folder.addPhoto(photo);
        for (const QString &entry : existing) {
            if (entry.endsWith('/'))
                QVERIFY(QDir(folder.target.path()).mkdir(entry.chopped(1)));
            else
                folder.occupy(entry);
        }

        SaveRun save(folder.target.path(), options(keep, name, format), photosFor(paths), selection);
        save.collect();

        QCOMPARE(fileNames(save.summary.outputs), written);
        QVERIFY(save.summary.failedNames.isEmpty());
        QStringList expectedEntries = written;
        for (const QString &entry : existing)
            expectedEntries << (entry.endsWith('/') ? entry.chopped(1) : entry);
        expectedEntries.sort();
        QCOMPARE(folder.targetEntries(), expectedEntries);
        for (const QString &entry : existing) {
            if (!entry.endsWith('/')) {
                QFile kept(folder.target.filePath(entry));
                QVERIFY(kept.open(QIODevice::ReadOnly));
                QCOMPARE(kept.readAll(), QByteArray("occupied"));
            }
        }
    }

    // Runs over shares of one list into one folder, later shares first, with names planned
    // from the whole list: the names one run gives, a file already there moving its photo on.
    void plannedNames_data()
    {
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QList<QList<qint64>>>("shares");
        QTest::addColumn<QStringList>("written"); // by photo, in list order

        const QStringList three{"a/IMG.jpg", "b/IMG.jpg", "c/IMG.jpg"};
        QTest::newRow("kept names collide, last share first")
            << three << QStringList() << QList<QList<qint64>>{{2}, {1}, {0}}
            << QStringList{"IMG.jpg", "IMG_1.jpg", "IMG_2.jpg"};
        QTest::newRow("a file already there")
            << three << QStringList{"IMG_1.jpg"} << QList<QList<qint64>>{{2}, {0, 1}}
            << QStringList{"IMG.jpg", "IMG_3.jpg", "IMG_2.jpg"};
        QTest::newRow("a photo's own name looks numbered")
            << QStringList{"a/IMG.jpg", "b/IMG.jpg", "c/IMG_1.jpg"} << QStringList() << QList<QList<qint64>>{{2}, {1}, {0}}
            << QStringList{"IMG.jpg", "IMG_1.jpg", "IMG_1_1.jpg"};
    }
    void plannedNames()
    {
        QFETCH(QStringList, photos);
        QFETCH(QStringList, existing);
        QFETCH(QList<QList<qint64>>, shares);
        QFETCH(QStringList, written);
        PhotoFolder folder;
        QStringList paths;
        for (const QString &photo : photos)
            paths << folder.addPhoto(photo);
        for (const QString &entry : existing)
            folder.occupy(entry);
        QMap<QString, QString> byPhoto;
        for (const QList<qint64> &share : shares) {
            SaveRun save(folder.target.path(), options(true, {}, "jpg"), photosFor(paths), share);
            save.save.setPlannedNames(true);
            save.collect();
            QCOMPARE(save.summary.outputs.size(), share.size());
            QList<qint64> sorted = share;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < sorted.size(); ++i)
                byPhoto.insert(paths.at(sorted.at(i)), QFileInfo(save.summary.outputs.at(i)).fileName());
        }
        QCOMPARE(byPhoto.values(), written);
    }

    void phasesOfASelection()
    {
        PhotoFolder folder;
        QStringList paths;
        for (int i = 1; i <= 5; ++i)
            paths << folder.addPhoto(QStringLiteral("DSC_000%1.png").arg(i));
        SaveRun save(folder.target.path(), options(false, "P", "png"), photosFor(paths), {1, 3});
        const QList<QVariantList> messages = save.collect();

        const QList<QVariantList> expected{
            {"LMBeginUpload", "DSC_0002.png", " being saved,5 in total."},
            {"LMProcessUpload", "DSC_0002.png", " successfully saved,5 in total.", 20.0},
            {"LMBeginUpload", "DSC_0004.png", " being saved,5 in total."},
            {"LMProcessUpload", "DSC_0004.png", " successfully saved,5 in total.", 40.0},
        };
        QCOMPARE(messages, expected);
        QCOMPARE(messages.last().at(3).metaType(), QMetaType::fromType<double>());
        QCOMPARE(fileNames(save.summary.outputs), (QStringList{"P2.png", "P4.png"}));
    }

    void everyFormatDecodesToTheComposedSize_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("decodedAs");
        QTest::newRow("jpg") << QStringLiteral("jpg") << QByteArray("jpeg");
        QTest::newRow("jpeg") << QStringLiteral("jpeg") << QByteArray("jpeg");
        QTest::newRow("bmp") << QStringLiteral("bmp") << QByteArray("bmp");
        QTest::newRow("png") << QStringLiteral("png") << QByteArray("png");
        QTest::newRow("gif") << QStringLiteral("gif") << QByteArray("gif");
        QTest::newRow("tiff") << QStringLiteral("tiff") << QByteArray("tiff");
    }

    void everyFormatDecodesToTheComposedSize()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, decodedAs);
        PhotoFolder folder;
        const QString path = folder.addPhoto("photo.png", QSize(64, 40), QColor(200, 40, 40));
        // The composed image differs from the file, as a watermarked photo does.
        const QSize composedSize(80, 50);
        QList<LMRunPhoto> photos{{path, [composedSize] {
            QImage image(composedSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(20, 120, 220));
            return image;
        }, QSize()}};
        SaveRun save(folder.target.path(), options(true, "", format), photos, {});
        save.collect();

        QCOMPARE(save.summary.outputs.size(), 1);
        const QString written = save.summary.outputs.first();
        QCOMPARE(QFileInfo(written).suffix(), format);
        QImageReader reader(written);
        QCOMPARE(reader.format(), decodedAs);
        const QImage decoded = reader.read();
        QCOMPARE(decoded.size(), composedSize);
        const QColor centre = decoded.pixelColor(40, 25);
        QVERIFY2(qAbs(centre.red() - 20) < 12 && qAbs(centre.green() - 120) < 12 && qAbs(centre.blue() - 220) < 12,
                 qPrintable(centre.name()));
    }

    void aNameTakenDuringEncodingIsLeftAlone()
    {
        PhotoFolder folder;
        const QStringList paths{folder.addPhoto("a.png"), folder.addPhoto("b.png")};
        SaveRun save(folder.target.path(), options(false, "Trip", "png"), photosFor(paths), {});
        const QByteArray intruder("someone else's file, written meanwhile");
        save.save.setBeforePlaceHook([&](const QString &finalPath) {
            if (QFileInfo(finalPath).fileName() == "Trip2.png")
                folder.occupy("Trip2.png", intruder);
        });
        save.collect();

        QCOMPARE(fileNames(save.summary.outputs), (QStringList{"Trip1.png", "Trip_1.png"}));
        QFile kept(folder.target.filePath("Trip2.png"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), intruder);
        QCOMPARE(QImage(folder.target.filePath("Trip_1.png")).size(), QSize(48, 32));
        QCOMPARE(folder.targetEntries(), (QStringList{"Trip1.png", "Trip2.png", "Trip_1.png"}));
    }

    void failedPhotosLeaveNothingAndTheRunGoesOn_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("undecodable photo") << "undecodable";
        QTest::newRow("encoder fails half way (disk full)") << "encoder";
        QTest::newRow("folder not writable") << "readonly";
    }

    void failedPhotosLeaveNothingAndTheRunGoesOn()
    {
        QFETCH(QString, fault);
        PhotoFolder folder;
        // The second photo has a colour of its own, by which the encoder knows it.
        const QColor secondColor(Qt::darkRed);
        QStringList paths{folder.addPhoto("one.png"), folder.addPhoto("two.png", QSize(48, 32), secondColor),
                          folder.addPhoto("three.png")};
        if (fault == "undecodable")
            paths[1] = folder.addGarbage("broken.png");
        if (fault == "readonly" && ::geteuid() == 0)
            QSKIP("root writes into read-only folders; the failing encoder row covers a write that fails");
        SaveRun save(folder.target.path(), options(true, "", "png"), photosFor(paths), {});
        if (fault == "encoder") {
            // A device that stops taking data half way, as on a full disk.
            save.save.setEncoder([secondColor](const QImage &image, QIODevice *device, const QString &type,
                                 const LMEmbeddedMetadata &metadata) {
                if (image.pixelColor(0, 0) == secondColor) {
                    device->write(QByteArray(4096, 'x'));
                    return false;
                }
                return LMBatchSave::encode(image, device, type, metadata);
            });
        } else if (fault == "readonly") {
            QVERIFY(QFile::setPermissions(folder.target.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        const QList<QVariantList> messages = save.collect();
        QFile::setPermissions(folder.target.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const bool allFail = fault == "readonly";
        const QString failedName = QFileInfo(paths[1]).fileName();
        QCOMPARE(messages.size(), 6);
        QCOMPARE(messages[3], (QVariantList{"LMProcessUpload", failedName, " could not be saved,3 in total.", 200.0 / 3}));
        if (allFail) {
            QVERIFY(save.summary.outputs.isEmpty());
            QCOMPARE(save.summary.failedNames.size(), 3);
            QVERIFY(folder.targetEntries().isEmpty());
            return;
        }
        QCOMPARE(save.summary.failedNames, QStringList{failedName});
        QCOMPARE(messages[5].at(2).toString(), QStringLiteral(" successfully saved,3 in total."));
        QCOMPARE(messages[5].at(3).toDouble(), 100.0);
        // No partial file under any name, no temporary file left behind.
        QCOMPARE(folder.targetEntries(), (QStringList{"one.png", "three.png"}));
    }

    void aTargetThatIsAFileFailsEveryPhoto()
    {
        PhotoFolder folder;
        folder.occupy("not-a-folder");
        const QStringList paths{folder.addPhoto("one.png"), folder.addPhoto("two.png")};
        SaveRun save(folder.target.filePath("not-a-folder"), options(true, "", "png"), photosFor(paths), {});
        save.collect();
        QVERIFY(save.summary.outputs.isEmpty());
        QCOMPARE(save.summary.failedNames, (QStringList{"one.png", "two.png"}));
        QCOMPARE(folder.targetEntries(), QStringList{"not-a-folder"});
    }

    void cancelFinishesThePhotoInHand()
    {
        PhotoFolder folder;
        QStringList paths;
        for (int i = 1; i <= 5; ++i)
            paths << folder.addPhoto(QStringLiteral("p%1.png").arg(i), QSize(300, 200));
        SaveRun save(folder.target.path(), options(false, "C", "png"), photosFor(paths), {});
        save.run.setLimits({1, qint64(1) << 30});
        save.save.setBeforePlaceHook([&](const QString &finalPath) {
            if (finalPath.endsWith("C3.png"))
                save.run.cancel();
        });
        const QList<QVariantList> messages = save.collect();

        QVERIFY(save.summary.cancelled);
        QCOMPARE(fileNames(save.summary.outputs), (QStringList{"C1.png", "C2.png", "C3.png"}));
        QCOMPARE(QImage(folder.target.filePath("C3.png")).size(), QSize(300, 200));
        QCOMPARE(folder.targetEntries(), (QStringList{"C1.png", "C2.png", "C3.png"}));
        QCOMPARE(messages.size(), 6);
        QCOMPARE(messages.last().at(3).toDouble(), 60.0);
    }
};

LM_REGISTER_TEST(TestBatchSave);
#include "tst_batchsave.moc"
