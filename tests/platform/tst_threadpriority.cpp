#include "LMTestRegistry.h"
#include "LMThreadPriority.h"

#include <QTest>
#include <algorithm>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

int niceOfThisThread()
{
    return getpriority(PRIO_PROCESS, id_t(gettid()));
}

} // namespace

// Background threads are lowered once each, and only they are.
class TestThreadPriority : public QObject
{
    Q_OBJECT

private slots:
    void lowersTheCallingThreadOnce()
    {
        const int mine = niceOfThisThread();
        int before = 0;
        int once = 0;
        int twice = 0;
        std::thread([&] {
            before = niceOfThisThread();
            LMThreadPriority::lowerForBackgroundWork();
            once = niceOfThisThread();
            LMThreadPriority::lowerForBackgroundWork();
            twice = niceOfThisThread();
        }).join();
        QCOMPARE(once, std::min(before + LMThreadPriority::kNiceSteps, 19));
        QCOMPARE(twice, once);
        QCOMPARE(niceOfThisThread(), mine);
    }
};

LM_REGISTER_TEST(TestThreadPriority);
#include "tst_threadpriority.moc"
