#include "LMBatchFixture.h"
#include "LMTestRegistry.h"

#include <QSet>
#include <QTest>

using namespace BatchFixture;

// A real single-node Slurm runs lumora-batch as a 4-task array job over 40 photos; one
// task is cancelled half way and submitted again with --resume: every photo is written
// exactly once, under the names one process gives.
class TestBatchSlurm : public QObject
{
    Q_OBJECT

private slots:
    void arrayJobWithCancelledTask()
    {
        QTemporaryDir photos;
        QTemporaryDir work;
        const QStringList paths = writeMixedPhotos(photos, 40, QSize(1600, 1200));
        const QString presetFile = work.filePath(QStringLiteral("mark.lumora-preset"));
        QVERIFY(preset().write(presetFile));
        const QString out = work.filePath(QStringLiteral("out"));
        const QString one = work.filePath(QStringLiteral("one"));

        QProcess slurm;
        slurm.setProcessEnvironment(batchEnvironment());
        slurm.setProcessChannelMode(QProcess::MergedChannels);
        slurm.start(QStringLiteral(LUMORA_SLURM_SCRIPT),
                    {batchProgram(), presetFile, photos.path(), out, work.filePath(QStringLiteral("slurm"))});
        QVERIFY(slurm.waitForFinished(280000));
        const QString log = QString::fromUtf8(slurm.readAll());
        if (slurm.exitCode() == 77)
            QSKIP(qPrintable(log.trimmed().split(QLatin1Char('\n')).last()));
        QVERIFY2(slurm.exitCode() == 0, qPrintable(log));
        qInfo("%s", qPrintable(log));
        // Cancelled half way: task 1 had not written its ten photos.
        const int cancelledAt = log.section(QStringLiteral("cancelled-with "), 1).section(QLatin1Char('\n'), 0, 0).toInt();
        QVERIFY2(cancelledAt >= 2 && cancelledAt < 10, qPrintable(log));

        QStringList recorded;
        for (int k = 0; k < 4; ++k)
            recorded += manifestSources(out + QStringLiteral("/.manifest-%1").arg(k));
        QCOMPARE(recorded.size(), 40);
        QCOMPARE(QSet<QString>(recorded.begin(), recorded.end()), QSet<QString>(paths.begin(), paths.end()));

        const Run single = runBatch({QStringLiteral("--preset"), presetFile, QStringLiteral("--out"), one,
                                     QStringLiteral("--format"), QStringLiteral("png"), photos.path()});
        QCOMPARE(single.status, 0);
        QCOMPARE(folderContents(out), folderContents(one));
        QCOMPARE(folderContents(out).size(), 40);
    }
};

LM_REGISTER_TEST(TestBatchSlurm);
#include "tst_batchslurm.moc"
