#include "LMDisplayPhotoCache.h"
#include "LMParallelBands.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>

namespace {

QString currentThreadName()
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return QString::fromLatin1(name);
}

// The names of the threads that ran the pieces of one run() call.
QSet<QString> threadsOfOneRun()
{
    std::mutex mutex;
    QSet<QString> names;
    LMParallelBands::run(LMParallelBands::kMaxBands, [&](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const QString name = currentThreadName();
        std::lock_guard<std::mutex> lock(mutex);
        names.insert(name);
    });
    return names;
}

// The name of the thread that ran started work. With helper threads, the caller gives
// them a few seconds to take the work before it would run it itself.
QString threadOfStartedWork(bool leaveItToTheHelper)
{
    QString name;
    std::atomic<bool> ran{false};
    const std::unique_ptr<LMParallelBands::Started> started = LMParallelBands::start([&] {
        name = currentThreadName();
        ran = true;
    });
    if (leaveItToTheHelper)
        (void)QTest::qWaitFor([&ran] { return ran.load(); }, LMTestSupport::timeout());
    started->wait();
    return name;
}

} // namespace

// Every thread of ours belongs to an object that joins it when it goes.
class TestThreadOwners : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LM_TRY_COMPARE(LMTestSupport::lumoraThreads(), QStringList()); }

    void helperThreadsGoWithTheirLastOwner()
    {
        const QString caller = currentThreadName();
        {
            LMParallelBands::Threads outer;
            {
                LMParallelBands::Threads inner;
                QVERIFY(LMTestSupport::lumoraThreads().contains(QStringLiteral("LMStartedWork")));
            }
            // The outer owner keeps them.
            QCOMPARE(threadOfStartedWork(true), QStringLiteral("LMStartedWork"));
            if (std::thread::hardware_concurrency() > 1)
                QVERIFY(threadsOfOneRun().contains(QStringLiteral("LMBands")));
        }
        LM_TRY_COMPARE(LMTestSupport::lumoraThreads(), QStringList());

        // Without an owner the work is still done, on the caller's thread.
        QCOMPARE(threadsOfOneRun(), QSet<QString>{caller});
        QCOMPARE(threadOfStartedWork(false), caller);
        // Work started while the threads ran and waited for after they are gone.
        std::unique_ptr<LMParallelBands::Started> late;
        bool ran = false;
        {
            LMParallelBands::Threads owner;
            late = LMParallelBands::start([&ran] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ran = true;
            });
        }
        late->wait();
        QVERIFY(ran);
    }

    void displayDecoderGoesWithItsCache()
    {
        QTemporaryDir dir;
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(image.save(path));
        {
            LMDisplayPhotoCache cache;
            QVERIFY(!cache.lookup(path, QSize(200, 150)).ready);
            LM_TRY_VERIFY(cache.lookup(path, QSize(200, 150)).ready);
            QVERIFY(!LMTestSupport::lumoraThreads().isEmpty());
        }
        LM_TRY_COMPARE(LMTestSupport::lumoraThreads(), QStringList());
    }
};

LM_REGISTER_TEST(TestThreadOwners);
#include "thr_threadowners.moc"
