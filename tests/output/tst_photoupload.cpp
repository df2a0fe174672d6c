#include "LMBatchSaveFixture.h"
#include "LMPhotoRun.h"
#include "LMPhotoUpload.h"
#include "LMTestRegistry.h"

#include <QFile>
#include <QTest>

using namespace LMBatchSaveFixture;

// The upload kind: every photo of the list, composed at its full size, to the sender one
// at a time in list order; the sender's answer is the photo's outcome.
class TestPhotoUpload : public QObject
{
    Q_OBJECT

private slots:
    void everyPhotoSentInOrderAtFullSize()
    {
        PhotoFolder folder;
        const QStringList paths{folder.addPhoto("p1.png", QSize(640, 400), Qt::red),
                                folder.addPhoto("p2.png", QSize(320, 200), Qt::green),
                                folder.addPhoto("p3.png", QSize(500, 300), Qt::blue)};
        QList<QSize> sizes;
        QList<QColor> colours;
        auto upload = LMPhotoUpload([&](const QImage &photo) {
            sizes << photo.size();
            colours << photo.pixelColor(0, 0);
            return colours.size() != 2; // the second is refused
        });
        LMPhotoRun run(photosFor(paths));
        run.setLimits({3, qint64(1) << 30});
        const LMPhotoRun::Summary summary = run.run(upload, [](const LMPhotoRunEvent &) {});
        QCOMPARE(sizes, QList<QSize>({QSize(640, 400), QSize(320, 200), QSize(500, 300)}));
        QCOMPARE(colours, QList<QColor>({QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}));
        QCOMPARE(summary.taken, 3);
        QCOMPARE(summary.succeeded, 2);
        QCOMPARE(summary.failedNames, QStringList{"p2.png"});
    }

    // A photo that can no longer be read fails without reaching the sender.
    void unreadablePhotoFailsUnsent()
    {
        PhotoFolder folder;
        const QString broken = folder.sources.filePath(QStringLiteral("broken.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        int sent = 0;
        auto upload = LMPhotoUpload([&](const QImage &) { return ++sent > 0; });
        LMPhotoRun run(photosFor({folder.addPhoto("p1.png"), broken}));
        const LMPhotoRun::Summary summary = run.run(upload, [](const LMPhotoRunEvent &) {});
        QCOMPARE(sent, 1);
        QCOMPARE(summary.succeeded, 1);
        QCOMPARE(summary.failedNames, QStringList{"broken.png"});
    }
};

LM_REGISTER_TEST(TestPhotoUpload);
#include "tst_photoupload.moc"
