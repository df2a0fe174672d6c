#include "LMTestRegistry.h"
#include "SharingFixture.h"

#include <atomic>
#include <thread>

// Uploads on their own thread while the main thread uses the component: the tokens that a
// refresh on the upload thread renews are read on the main thread at the same time.
class TSShareUploadThreadTest : public QObject, private SharingFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpRun(); }
    void init() { QVERIFY(setUpTest()); }
    void cleanup() { tearDownTest(); }

    void refreshOnTheUploadThreadWhileTheMainThreadAsks()
    {
        signIn(TSShareNetwork::X);
        signIn(TSShareNetwork::Facebook);
        m_fake->expireAccessToken();
        std::atomic<bool> done = false;
        QString xResult, facebookResult;
        std::thread worker([&] {
            xResult = share()->uploadNSImage(SharingTestKit::composedPhoto(), 1);
            facebookResult = share()->uploadNSImage(SharingTestKit::composedPhoto(), 0);
            done = true;
        });
        // No early return before the join: failures are noted and checked after it.
        int asked = 0;
        bool signedInThroughout = true;
        bool answeredAtOnce = true;
        while (!done) {
            signedInThroughout = signedInThroughout && share()->isSignedIn(TSShareNetwork::X);
            if (asked < 20 && (asked == 0 || m_delegate.ended())) {
                m_delegate.calls.clear();
                answeredAtOnce = request(asked % 2 ? TSShareNetwork::X : TSShareNetwork::Facebook) && answeredAtOnce;
                ++asked;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        worker.join();
        QVERIFY(asked > 0);
        QVERIFY(signedInThroughout);
        QVERIFY(answeredAtOnce);
        QCOMPARE(xResult, vTSShareSocialErrorSucceed);
        QCOMPARE(facebookResult, vTSShareSocialErrorSucceed);
        QCOMPARE(m_fake->refreshes, 1);
        QCOMPARE(m_fake->photoTargets, QStringList({QStringLiteral("x"), QStringLiteral("201")}));
        LM_TRY_VERIFY(m_delegate.ended());
    }

    void cleanupTestCase() { searchForTokens(); }
};

LM_REGISTER_TEST(TSShareUploadThreadTest);
#include "thr_upload.moc"
