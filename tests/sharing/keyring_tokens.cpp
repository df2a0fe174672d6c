#include "LMTestRegistry.h"
#include "SharingFixture.h"
#include "TSShareTokenStore.h"

#include <QLabel>

// Tokens across runs through a real secret service: this run is wrapped in a D-Bus session
// of its own with an unlocked gnome-keyring (with-keyring.sh).
class TSShareKeyringTest : public QObject, private SharingFixture
{
    Q_OBJECT

    struct Stored {
        bool done = false;
        TSShareTokenStore::Outcome outcome = TSShareTokenStore::Outcome::Failed;
        QByteArray secret;
    };

    // What the secret service holds for account, read as a later run would.
    Stored readStored(const QString &account)
    {
        auto stored = std::make_shared<Stored>();
        m_store.read(account, [stored](TSShareTokenStore::Outcome outcome, const QByteArray &secret) {
            *stored = {true, outcome, secret};
        });
        [&] { LM_TRY_VERIFY(stored->done); }();
        return *stored;
    }

    void writeStored(const QString &account, const QByteArray &secret)
    {
        bool done = false;
        m_store.write(account, secret, [&done](TSShareTokenStore::Outcome outcome) {
            QCOMPARE(outcome, TSShareTokenStore::Outcome::Done);
            done = true;
        });
        LM_TRY_VERIFY(done);
    }

    TSShareTokenStore m_store;

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run through with-keyring.sh");
        setUpRun();
    }
    void init() { QVERIFY(setUpTest()); }
    void cleanup() { tearDownTest(); }

    // The refresh token is kept after the sign-in and again after every refresh; a later
    // run signs in with it silently.
    void xRefreshTokenKeptAcrossRuns()
    {
        signIn(TSShareNetwork::X);
        LM_TRY_COMPARE(TSShareXTokens::fromStored(readStored(QStringLiteral("x")).secret).refreshToken,
                       m_fake->currentXRefreshToken());
        m_fake->expireAccessToken();
        QCOMPARE(upload(SharingTestKit::composedPhoto(), 1), vTSShareSocialErrorSucceed);
        QCOMPARE(m_fake->refreshes, 1);
        LM_TRY_COMPARE(TSShareXTokens::fromStored(readStored(QStringLiteral("x")).secret).refreshToken,
                       m_fake->currentXRefreshToken());

        // A later run: nothing in memory, the refresh token in the secret service.
        const QByteArray kept = readStored(QStringLiteral("x")).secret;
        share()->signOut(TSShareNetwork::X);
        LM_TRY_COMPARE(int(readStored(QStringLiteral("x")).outcome), int(TSShareTokenStore::Outcome::NotFound));
        writeStored(QStringLiteral("x"), kept);
        QVERIFY(!request(TSShareNetwork::X));
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(callNames(), QStringList{QStringLiteral("token")});
        QVERIFY(ending().value(kTSAccessTokenValid).toBool());
        QCOMPARE(m_fake->refreshes, 2);
        LM_TRY_COMPARE(TSShareXTokens::fromStored(readStored(QStringLiteral("x")).secret).refreshToken,
                       m_fake->currentXRefreshToken());
        QCOMPARE(upload(SharingTestKit::composedPhoto(), 1), vTSShareSocialErrorSucceed);
    }

    void facebookPageTokenKeptAcrossRuns()
    {
        signIn(TSShareNetwork::Facebook);
        LM_TRY_COMPARE(TSShareFacebookTokens::fromStored(readStored(QStringLiteral("facebook")).secret).page.accessToken,
                       m_fake->facebookPageToken(QStringLiteral("201")));
        const QByteArray kept = readStored(QStringLiteral("facebook")).secret;
        share()->signOut(TSShareNetwork::Facebook);
        LM_TRY_COMPARE(int(readStored(QStringLiteral("facebook")).outcome), int(TSShareTokenStore::Outcome::NotFound));
        writeStored(QStringLiteral("facebook"), kept);
        QVERIFY(!request(TSShareNetwork::Facebook));
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(callNames(), QStringList{QStringLiteral("token")});
        QCOMPARE(upload(SharingTestKit::composedPhoto(), 0), vTSShareSocialErrorSucceed);
        QCOMPARE(m_fake->photoTargets, QStringList{QStringLiteral("201")});
    }

    // With a secret service the window does not warn that the sign-in lasts for the run only.
    void noSessionOnlyNote()
    {
        m_fake->deviceOutcome = FakeSocialProvider::DeviceOutcome::StayPending;
        QVERIFY(!request(TSShareNetwork::Facebook));
        LM_TRY_VERIFY(share()->signInWindow() && share()->signInWindow()->isVisible());
        QVERIFY(!share()->signInWindow()->findChild<QLabel *>(QStringLiteral("sessionOnlyNote")));
    }

    void cleanupTestCase() { searchForTokens(); }
};

LM_REGISTER_TEST(TSShareKeyringTest);
#include "keyring_tokens.moc"
