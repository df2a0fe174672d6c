#include "LMBatchSaveFixture.h"
#include "LMParallelBands.h"
#include "LMPhotoRun.h"
#include "LMRunPhaseText.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <vector>

using namespace LMBatchSaveFixture;

namespace {

using Phase = LMPhotoRunEvent::Phase;
using State = LMPhotoRunEvent::State;

// Every field of an event, so that a comparison shows what differs.
QString describe(const LMPhotoRunEvent &event)
{
    static const char *const phases[] = {"Init", "Begin", "Process", "End"};
    static const char *const states[] = {"pending", "succeeded", "failed"};
    return QStringLiteral("%1 %2 %3 [%4] %5% n=%6 ok=%7")
        .arg(QLatin1String(phases[int(event.phase)]),
             event.activity == LMPhotoRunEvent::Activity::Saving ? QStringLiteral("saving") : QStringLiteral("uploading"),
             QLatin1String(states[int(event.state)]), event.fileName, QString::number(event.percentDone))
        .arg(event.photoCount)
        .arg(event.succeeded);
}

QStringList describe(const QList<LMPhotoRunEvent> &events)
{
    QStringList lines;
    for (const LMPhotoRunEvent &event : events)
        lines << describe(event);
    return lines;
}

// A second kind of run, as an upload is: each photo composed on a worker, then sent one
// at a time in list order. The peer refuses one photo; another stops the run.
class FakeUpload : public LMPhotoRunKind
{
public:
    FakeUpload(qint64 refused, qint64 cancelsAfter, LMPhotoRun &run)
        : m_refused(refused)
        , m_cancelsAfter(cancelsAfter)
        , m_run(run)
    {
    }

    LMPhotoRunEvent::Activity activity() const override { return LMPhotoRunEvent::Activity::Uploading; }
    void runStarts(const QList<LMRunPhoto> &photos) override { m_composed.assign(size_t(photos.size()), QSize()); }
    void prepare(qint64 index, const LMRunPhoto &photo) override
    {
        m_composed[size_t(index)] = photo.compose().size();
        const std::lock_guard<std::mutex> guard(m_lock);
        m_prepareThreads.insert(QThread::currentThread());
    }
    Result complete(qint64 index, const LMRunPhoto &photo) override
    {
        m_completeThreads.insert(QThread::currentThread());
        m_sent << photo.fileName();
        if (index == m_cancelsAfter)
            m_run.cancel();
        if (index == m_refused || m_composed[size_t(index)].isEmpty())
            return {};
        return {true, QStringLiteral("post/%1").arg(index), {}};
    }

    QStringList sent() const { return m_sent; }
    std::set<QThread *> prepareThreads() const { return m_prepareThreads; }
    std::set<QThread *> completeThreads() const { return m_completeThreads; }

private:
    const qint64 m_refused;
    const qint64 m_cancelsAfter;
    LMPhotoRun &m_run;
    std::vector<QSize> m_composed;
    std::mutex m_lock;
    std::set<QThread *> m_prepareThreads;
    std::set<QThread *> m_completeThreads;
    QStringList m_sent;
};

} // namespace

// One run object carries a save and then an upload-like kind over the same photos: the
// save with a photo that cannot be written, the upload with a refused photo and a cancel.
// Whether each photo's pieces could go to the helper threads when its work began.
class SharingProbe : public LMPhotoRunKind
{
public:
    explicit SharingProbe(int count)
        : m_shared(size_t(count))
    {
    }
    LMPhotoRunEvent::Activity activity() const override { return LMPhotoRunEvent::Activity::Saving; }
    void prepare(qint64 index, const LMRunPhoto &) override { m_shared[size_t(index)] = LMParallelBands::sharesWork(); }
    Result complete(qint64, const LMRunPhoto &) override { return {true, {}, {}}; }
    bool shared(qint64 index) const { return m_shared[size_t(index)]; }

private:
    std::vector<std::atomic<bool>> m_shared;
};

class TestPhotoRun : public QObject
{
    Q_OBJECT

private slots:
    void aSaveAndAnotherKindThroughOneRun()
    {
        PhotoFolder folder;
        const QColor unwritable(Qt::darkRed);
        const QStringList paths{folder.addPhoto("p1.png"), folder.addPhoto("p2.png", QSize(48, 32), unwritable),
                                folder.addPhoto("p3.png"), folder.addPhoto("p4.png")};
        LMPhotoRun run(photosFor(paths));

        // The save, on this thread, on two workers: the second photo's encoder fails.
        LMBatchSave save(folder.target.path(), options(false, "R", "png"));
        save.setEncoder([unwritable](const QImage &image, QIODevice *device, const QString &type,
                                     const LMEmbeddedMetadata &metadata) {
            return image.pixelColor(0, 0) != unwritable && LMBatchSave::encode(image, device, type, metadata);
        });
        run.setLimits({2, qint64(1) << 30});
        QList<LMPhotoRunEvent> saved;
        QList<double> barMoves;
        const LMPhotoRun::Summary saveSummary = run.run(save, [&](const LMPhotoRunEvent &event) {
            if (event.phase == Phase::Progress)
                barMoves << event.percentDone;
            else
                saved << event;
        });
        // The bar follows the photos worked on, forward only, in whole photos (two may finish
        // between reports), up to all four.
        QVERIFY(!barMoves.isEmpty());
        QCOMPARE(barMoves.last(), 100.0);
        for (qsizetype i = 0; i < barMoves.size(); ++i) {
            QCOMPARE(std::fmod(barMoves.at(i), 25.0), 0.0);
            QVERIFY(i == 0 || barMoves.at(i) > barMoves.at(i - 1));
        }

        QCOMPARE(describe(saved), (QStringList{
                                      "Init saving pending [] 0% n=4 ok=0",
                                      "Begin saving pending [p1.png] 0% n=4 ok=0",
                                      "Process saving succeeded [p1.png] 25% n=4 ok=1",
                                      "Begin saving pending [p2.png] 25% n=4 ok=1",
                                      "Process saving failed [p2.png] 50% n=4 ok=1",
                                      "Begin saving pending [p3.png] 50% n=4 ok=1",
                                      "Process saving succeeded [p3.png] 75% n=4 ok=2",
                                      "Begin saving pending [p4.png] 75% n=4 ok=2",
                                      "Process saving succeeded [p4.png] 100% n=4 ok=3",
                                      "End saving pending [] 100% n=4 ok=3",
                                  }));
        QCOMPARE(saveSummary.photoCount, 4);
        QCOMPARE(saveSummary.taken, 4);
        QCOMPARE(saveSummary.succeeded, 3);
        QVERIFY(!saveSummary.cancelled);
        QCOMPARE(saveSummary.failedNames, QStringList{"p2.png"});
        QCOMPARE(fileNames(saveSummary.outputs), (QStringList{"R1.png", "R3.png", "R4.png"}));
        QCOMPARE(folder.targetEntries(), (QStringList{"R1.png", "R3.png", "R4.png"}));
        // The sheet's words for them.
        QCOMPARE(LMRunPhaseText::text(saved[0]), QStringLiteral("Ready to save photos..."));
        QCOMPARE(LMRunPhaseText::text(saved[3]), QStringLiteral(" being saved,4 in total."));
        QCOMPARE(LMRunPhaseText::text(saved[4]), QStringLiteral(" could not be saved,4 in total."));
        QCOMPARE(LMRunPhaseText::text(saved[8]), QStringLiteral(" successfully saved,4 in total."));
        QCOMPARE(LMRunPhaseText::text(saved[9]), QString());

        // The upload, on a thread of the run, its events on this thread: the first photo is
        // refused, and cancel comes while the second is sent (one photo in hand at a time, so
        // no later one has begun).
        auto upload = std::make_shared<FakeUpload>(0, 1, run);
        run.setLimits({1, qint64(1) << 30});
        QList<LMPhotoRunEvent> uploaded;
        std::optional<LMPhotoRun::Summary> uploadSummary;
        run.start(upload, this, [&](const LMPhotoRunEvent &event) {
                      if (event.phase != Phase::Progress)
                          uploaded << event;
                  },
                  [&](const LMPhotoRun::Summary &summary) {
                      // End has been handled when the summary comes.
                      QCOMPARE(uploaded.size(), 6);
                      uploadSummary = summary;
                  });
        // The sheet is open before the run's thread sends anything.
        QCOMPARE(describe(uploaded), QStringList{"Init uploading pending [] 0% n=4 ok=0"});
        LM_TRY_VERIFY(uploadSummary.has_value());

        QCOMPARE(describe(uploaded), (QStringList{
                                         "Init uploading pending [] 0% n=4 ok=0",
                                         "Begin uploading pending [p1.png] 0% n=4 ok=0",
                                         "Process uploading failed [p1.png] 25% n=4 ok=0",
                                         "Begin uploading pending [p2.png] 25% n=4 ok=0",
                                         "Process uploading succeeded [p2.png] 50% n=4 ok=1",
                                         "End uploading pending [] 50% n=4 ok=1",
                                     }));
        QCOMPARE(upload->sent(), (QStringList{"p1.png", "p2.png"}));
        QCOMPARE(uploadSummary->photoCount, 4);
        QCOMPARE(uploadSummary->taken, 2);
        QCOMPARE(uploadSummary->succeeded, 1);
        QVERIFY(uploadSummary->cancelled);
        QCOMPARE(uploadSummary->failedNames, QStringList{"p1.png"});
        QCOMPARE(uploadSummary->outputs, QStringList{"post/1"});
        QCOMPARE(LMRunPhaseText::text(uploaded[0]), QStringLiteral("Ready to start uploading photos..."));
        QCOMPARE(LMRunPhaseText::text(uploaded[1]), QStringLiteral(" is being uploaded,4 in total."));
        QCOMPARE(LMRunPhaseText::text(uploaded[2]), QStringLiteral(" failed to be uploaded,4 in total."));
        QCOMPARE(LMRunPhaseText::text(uploaded[4]), QStringLiteral(" is successfully uploaded,4 in total."));
        QCOMPARE(LMRunPhaseText::text(uploaded[5]), QStringLiteral("1 photo have been uploaded,4 in total."));
        // Photos were composed on workers and sent from one thread, none of them this one.
        QVERIFY(!upload->prepareThreads().contains(QThread::currentThread()));
        QCOMPARE(upload->completeThreads().size(), size_t(1));
        QVERIFY(!upload->completeThreads().contains(QThread::currentThread()));
    }

    // Two workers on a machine of more cores share their pieces with the helpers, unless the
    // run is to keep to its workers (a process given its share of the machine).
    void aRunKeepsToItsWorkersWhenTold_data()
    {
        QTest::addColumn<bool>("keeps");
        QTest::newRow("all the machine's") << false;
        QTest::newRow("its share") << true;
    }

    void aRunKeepsToItsWorkersWhenTold()
    {
        QFETCH(bool, keeps);
        if (QThread::idealThreadCount() < 3)
            QSKIP("needs more cores than workers");
        const LMParallelBands::Threads helpers;
        QList<LMRunPhoto> photos;
        for (int i = 0; i < 6; ++i)
            photos.append(LMRunPhoto{QStringLiteral("p%1.png").arg(i), [] { return QImage(); }, QSize(10, 10)});
        LMPhotoRun run(photos);
        run.setLimits({2, qint64(1) << 30});
        run.setKeepsToItsWorkers(keeps);
        SharingProbe probe(int(photos.size()));
        run.run(probe, [](const LMPhotoRunEvent &) {});
        // The first two photos begin before either worker can run out of photos.
        QCOMPARE(probe.shared(0), !keeps);
        QCOMPARE(probe.shared(1), !keeps);
    }

    void theUploadNote_data()
    {
        QTest::addColumn<qint64>("succeeded");
        QTest::addColumn<QString>("note");
        QTest::newRow("none") << qint64(0) << "0 photo have been uploaded,5 in total.";
        QTest::newRow("one") << qint64(1) << "1 photo have been uploaded,5 in total.";
        QTest::newRow("three") << qint64(3) << "3 photos have been uploaded,5 in total.";
    }

    void theUploadNote()
    {
        QFETCH(qint64, succeeded);
        QFETCH(QString, note);
        LMPhotoRunEvent end;
        end.phase = Phase::End;
        end.activity = LMPhotoRunEvent::Activity::Uploading;
        end.photoCount = 5;
        end.succeeded = succeeded;
        QCOMPARE(LMRunPhaseText::text(end), note);
    }
};

LM_REGISTER_TEST(TestPhotoRun);
#include "thr_photorun.moc"
