#include "LMTestRegistry.h"
#include "SharingFixture.h"
#include "TSShareAccountsDialog.h"
#include "TSShareXSignIn.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

using namespace SharingTestKit;

namespace {

bool accepts(const QString &address, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(address, port);
    return socket.waitForConnected(1000);
}

// Mean colour of the inner part of rect, to see the watermark where it belongs.
QColor meanColour(const QImage &image, const QRect &rect)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    const QRect inner = rect.adjusted(8, 8, -8, -8);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            r += qRed(pixel), g += qGreen(pixel), b += qBlue(pixel), ++n;
        }
    }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

} // namespace

// The sharing component against the fake provider: sign-in and upload for both networks,
// the ways a sign-in fails, throttling, token refresh, size limits and time-outs. This
// run has no secret service, so nothing may be kept anywhere but in memory.
class TSShareSocialTest : public QObject, private SharingFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpRun(); }

    void init() { QVERIFY(setUpTest()); }

    void cleanup() { tearDownTest(); }

    // Runs first: the first sign-in window of a run without a secret service says that
    // the sign-in lasts for this run only; later windows do not repeat it.
    void sessionOnlyNoteShownOnce()
    {
        m_fake->deviceOutcome = FakeSocialProvider::DeviceOutcome::StayPending;
        for (bool first : {true, false}) {
            m_delegate.calls.clear();
            QVERIFY(!request(TSShareNetwork::Facebook));
            LM_TRY_VERIFY(share()->signInWindow() && share()->signInWindow()->isVisible());
            QCOMPARE(share()->signInWindow()->findChild<QLabel *>(QStringLiteral("sessionOnlyNote")) != nullptr, first);
            clickInSignInWindow("cancelButton");
            LM_TRY_VERIFY(m_delegate.ended());
            QCOMPARE(ending().value(kTSShareSocialErrorDescription).toString(), vTSShareSocialErrorCancelled);
        }
    }

    void xSignInAndUpload()
    {
        signIn(TSShareNetwork::X);
        QCOMPARE(m_browser->opened.size(), 1);
        QVERIFY(m_browser->callbackPage.contains("You can close this page"));
        const quint16 callbackPort = quint16(TSShareSettings::load().x.callbackPort);
        QVERIFY2(!accepts(QStringLiteral("127.0.0.1"), callbackPort), "the listener stays open after its redirect");

        const QImage photo = composedPhoto();
        const QString result = upload(photo, 1);
        QCOMPARE(result, vTSShareSocialErrorSucceed);
        QCOMPARE(m_fake->posts, 1);
        QCOMPARE(m_fake->photoTargets, QStringList{QStringLiteral("x")});
        const QImage received = m_fake->photos.value(0).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(received.size(), photo.size());
        QVERIFY2(LMTestSupport::psnr(received, photo) > 35, "the uploaded photo is not the composed one");
        const QColor watermark = meanColour(received, watermarkRect());
        QVERIFY2(watermark.red() > 200 && watermark.green() < 50 && watermark.blue() < 50, "no watermark where it belongs");

        // Signed in: the next request needs no waiting.
        QVERIFY(request(TSShareNetwork::X));
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(callNames(), QStringList{QStringLiteral("token")});
        QVERIFY(ending().value(kTSAccessTokenValid).toBool());
    }

    void facebookSignInAndUpload_data()
    {
        QTest::addColumn<QString>("chosenPage");
        QTest::addColumn<QString>("expectedPage");
        QTest::newRow("first Page that can take posts") << QString() << QStringLiteral("201");
        QTest::newRow("chosen Page") << QStringLiteral("301") << QStringLiteral("301");
    }

    void facebookSignInAndUpload()
    {
        QFETCH(QString, chosenPage);
        QFETCH(QString, expectedPage);
        TSShareSettings settings = TSShareSettings::load();
        settings.facebook.pageId = chosenPage;
        settings.save();

        QVERIFY(!request(TSShareNetwork::Facebook));
        LM_TRY_VERIFY(share()->signInWindow()
                      && share()->signInWindow()->findChild<QLabel *>(QStringLiteral("userCodeLabel"))->text() == QLatin1String("LUMO-1234"));
        clickInSignInWindow("openPageButton");
        QCOMPARE(m_browser->opened.value(0), QUrl(m_fake->base() + QStringLiteral("/device")));
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(callNames(), QStringList({QStringLiteral("window"), QStringLiteral("authentication")}));
        QVERIFY(ending().value(kTSAccessTokenValid).toBool());
        QCOMPARE(m_fake->pageListings, 2);
        QVERIFY(m_fake->devicePolls >= 2);
        QCOMPARE(TSShareSettings::load().facebook.pageId, expectedPage);

        const QImage photo = composedPhoto(QSize(800, 600));
        const QString result = upload(photo, 0);
                QCOMPARE(result, vTSShareSocialErrorSucceed);
        QCOMPARE(m_fake->photoTargets, QStringList{expectedPage});
        const QImage received = m_fake->photos.value(0).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(received.size(), photo.size());
        QVERIFY(LMTestSupport::psnr(received, photo) > 35);
        QVERIFY(meanColour(received, watermarkRect()).red() > 200);
    }

    // A Page chosen in Sharing Accounts among those listed at this run's sign-in takes the
    // next upload without signing in again.
    void pageChosenInAccountsTakesTheNextUpload()
    {
        signIn(TSShareNetwork::Facebook);
        TSShareAccountsDialog *dialog = share()->showAccountsDialog();
        auto *page = dialog->findChild<QComboBox *>(QStringLiteral("facebookPage"));
        QVERIFY(page);
        QCOMPARE(page->currentData().toString(), QStringLiteral("201"));
        QCOMPARE(page->findData(QStringLiteral("101")), -1);
        page->setCurrentIndex(page->findData(QStringLiteral("301")));
        dialog->accept();
        QCOMPARE(TSShareSettings::load().facebook.pageId, QStringLiteral("301"));
        QVERIFY(share()->isSignedIn(TSShareNetwork::Facebook));
        QCOMPARE(upload(composedPhoto(), 0), vTSShareSocialErrorSucceed);
        QCOMPARE(m_fake->photoTargets, QStringList{QStringLiteral("301")});
    }

    void signInFailsCleanly_data()
    {
        QTest::addColumn<int>("network");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected");
        const int x = int(TSShareNetwork::X), facebook = int(TSShareNetwork::Facebook);
        QTest::newRow("X: another state") << x << "forgeState" << vTSShareSocialErrorSignInFailed;
        QTest::newRow("X: token endpoint error") << x << "tokenError" << vTSShareSocialErrorSignInFailed;
        QTest::newRow("X: provider gone after the redirect") << x << "stopAfterAuthorize" << vTSShareSocialErrorNotConnectedToInternet;
        QTest::newRow("X: plain http to a remote host") << x << "remoteHttp" << vTSShareSocialErrorNotConfigured;
        QTest::newRow("Facebook: code declined") << facebook << "decline" << vTSShareSocialErrorSignInFailed;
        QTest::newRow("Facebook: code expired") << facebook << "expire" << vTSShareSocialErrorSignInExpired;
        QTest::newRow("Facebook: provider stopped") << facebook << "stop" << vTSShareSocialErrorNotConnectedToInternet;
    }

    void signInFailsCleanly()
    {
        QFETCH(int, network);
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        m_fake->forgeState = fault == QLatin1String("forgeState");
        m_fake->tokenEndpointError = fault == QLatin1String("tokenError");
        m_fake->stopAfterAuthorize = fault == QLatin1String("stopAfterAuthorize");
        if (fault == QLatin1String("decline"))
            m_fake->deviceOutcome = FakeSocialProvider::DeviceOutcome::Decline;
        if (fault == QLatin1String("expire"))
            m_fake->deviceOutcome = FakeSocialProvider::DeviceOutcome::Expire;
        if (fault == QLatin1String("stop"))
            m_fake->stop();
        if (fault == QLatin1String("remoteHttp")) {
            TSShareSettings settings = TSShareSettings::load();
            settings.x.tokenUrl = QStringLiteral("http://sharing.example.invalid/2/oauth2/token");
            settings.save();
        }
        QVERIFY(!request(TSShareNetwork(network)));
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(callNames(), QStringList({QStringLiteral("window"), QStringLiteral("authentication")}));
        QCOMPARE(ending().value(kTSAccessTokenValid).toBool(), false);
        QCOMPARE(ending().value(kTSShareSocialErrorDescription).toString(), expected);
        QVERIFY(!share()->isSignedIn(TSShareNetwork(network)));
        LM_TRY_VERIFY(!share()->signInWindow());
        QVERIFY(m_fake->photos.isEmpty());
    }

    void cancelGivesCancelled_data()
    {
        QTest::addColumn<int>("network");
        QTest::newRow("X, waiting for the browser") << int(TSShareNetwork::X);
        QTest::newRow("Facebook, code shown") << int(TSShareNetwork::Facebook);
    }

    void cancelGivesCancelled()
    {
        QFETCH(int, network);
        m_browser->followRedirects = false;
        m_fake->deviceOutcome = FakeSocialProvider::DeviceOutcome::StayPending;
        QVERIFY(!request(TSShareNetwork(network)));
        LM_TRY_VERIFY(!m_browser->opened.isEmpty() || m_fake->devicePolls > 0);
        clickInSignInWindow("cancelButton");
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(ending().value(kTSAccessTokenValid).toBool(), false);
        QCOMPARE(ending().value(kTSShareSocialErrorDescription).toString(), vTSShareSocialErrorCancelled);
        // The very constant object: its text is the constant's own, not a copy.
        QVERIFY(ending().value(kTSShareSocialErrorDescription).toString().constData() == vTSShareSocialErrorCancelled.constData());
        if (TSShareNetwork(network) == TSShareNetwork::X)
            QVERIFY(!accepts(QStringLiteral("127.0.0.1"), quint16(TSShareSettings::load().x.callbackPort)));
    }

    // The redirect listener is bound to 127.0.0.1 alone: a browser reaching it at another
    // address finds nothing, and the sign-in goes on waiting for the real redirect.
    // The sign-in window is modal to the main window; taken away with it, it reports a
    // given-up sign-in, so that the caller is never left waiting.
    void signInWindowGoneWithTheMainWindow()
    {
        auto mainWindow = std::make_unique<QMainWindow>();
        mainWindow->show();
        m_fake->deviceOutcome = FakeSocialProvider::DeviceOutcome::StayPending;
        QVERIFY(!request(TSShareNetwork::Facebook));
        LM_TRY_VERIFY(share()->signInWindow());
        QCOMPARE(share()->signInWindow()->parentWidget(), mainWindow.get());
        QCOMPARE(share()->signInWindow()->windowModality(), Qt::WindowModal);
        mainWindow.reset();
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(callNames(), QStringList({QStringLiteral("window"), QStringLiteral("authentication")}));
        QCOMPARE(ending().value(kTSShareSocialErrorDescription).toString(), vTSShareSocialErrorCancelled);
    }

    void listenerOnlyOnLoopbackAddress()
    {
        m_browser->callbackHost = QStringLiteral("127.0.0.2");
        QVERIFY(!request(TSShareNetwork::X));
        LM_TRY_VERIFY(m_browser->callbackFailed);
        const quint16 port = quint16(TSShareSettings::load().x.callbackPort);
        QVERIFY(accepts(QStringLiteral("127.0.0.1"), port));
        QVERIFY(!accepts(QStringLiteral("127.0.0.2"), port));
        QVERIFY(!m_delegate.ended());
        clickInSignInWindow("cancelButton");
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(ending().value(kTSShareSocialErrorDescription).toString(), vTSShareSocialErrorCancelled);
    }

    // A sign-in that goes away (the application quits) while its token request is out
    // reports nothing afterwards.
    void signInGoneWhileItsRequestIsOut()
    {
        m_fake->hangTokenEndpoint = true;
        const TSShareSettings settings = TSShareSettings::load();
        auto signIn = std::make_unique<TSShareXSignIn>(settings, settings.x.clientId, settings.x.scopes,
                                                       [this](const QUrl &url) { m_browser->open(url); });
        QSignalSpy finished(signIn.get(), &TSShareXSignIn::finished);
        signIn->start();
        LM_TRY_COMPARE(m_fake->tokenRequests, 1);
        signIn.reset();
        QCOMPARE(finished.count(), 0);
    }

    void missingIdentifiersAreAskedFor()
    {
        TSShareSettings settings = TSShareSettings::load();
        settings.x.clientId.clear();
        settings.save();
        QVERIFY(!request(TSShareNetwork::X));
        LM_TRY_VERIFY(share()->signInWindow() && share()->signInWindow()->isVisible());
        QVERIFY(m_browser->opened.isEmpty());
        auto *field = share()->signInWindow()->findChild<QLineEdit *>(QStringLiteral("appIdField"));
        QVERIFY(field && field->isVisible());
        QTest::keyClicks(field, QLatin1String(FakeSocialProvider::kClientId));
        clickInSignInWindow("signInButton");
        LM_TRY_VERIFY(m_delegate.ended());
        QVERIFY(ending().value(kTSAccessTokenValid).toBool());
        QCOMPARE(TSShareSettings::load().x.clientId, QLatin1String(FakeSocialProvider::kClientId));
    }

    void unknownSocialTypeIsRefused()
    {
        QVERIFY(share()->getAccessTokenWithParameter({{kTSAccessTokenParameterSocialType, 7}}));
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(callNames(), QStringList{QStringLiteral("authentication")});
        QCOMPARE(ending().value(kTSShareSocialErrorDescription).toString(), vTSShareSocialErrorInvalidParameter);
        // The reason reaches the log under the component's category (and the capture that
        // the search for tokens reads).
        QVERIFY(!LogCapture::lines().filter(QStringLiteral("lumora.sharing: access-token request for an unknown social type")).isEmpty());
        QCOMPARE(upload(composedPhoto(), 5), vTSShareSocialErrorInvalidParameter);
    }

    void uploadWithoutSignInFails()
    {
        QCOMPARE(upload(composedPhoto(), 1), vTSShareSocialErrorNotSignedIn);
        QCOMPARE(upload(composedPhoto(), 0), vTSShareSocialErrorNotSignedIn);
        QCOMPARE(upload(QImage(), 1), vTSShareSocialErrorUploadFailed);
        QVERIFY(m_fake->photos.isEmpty());
    }

    void throttledUploadWaitsForANearReset_data()
    {
        QTest::addColumn<int>("resetSeconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("reset in a second: waits") << 1 << vTSShareSocialErrorSucceed;
        QTest::newRow("reset in two minutes: fails") << 120 << vTSShareSocialErrorRateLimited;
    }

    void throttledUploadWaitsForANearReset()
    {
        QFETCH(int, resetSeconds);
        QFETCH(QString, expected);
        signIn(TSShareNetwork::X);
        m_fake->rateLimitedUploads = 1;
        m_fake->rateLimitResetSeconds = resetSeconds;
        QElapsedTimer clock;
        clock.start();
        const QString result = upload(composedPhoto(), 1);
                QCOMPARE(result, expected);
        QCOMPARE(m_fake->rateLimitedAnswers, 1);
        QCOMPARE(m_fake->posts, expected == vTSShareSocialErrorSucceed ? 1 : 0);
        if (expected == vTSShareSocialErrorSucceed)
            QVERIFY(clock.elapsed() >= 900);
        else
            QVERIFY(clock.elapsed() < 30'000);
    }

    void expiredXTokenIsRefreshedOnce_data()
    {
        QTest::addColumn<bool>("refreshRefused");
        QTest::newRow("refresh works") << false;
        QTest::newRow("refresh refused") << true;
    }

    void expiredXTokenIsRefreshedOnce()
    {
        QFETCH(bool, refreshRefused);
        signIn(TSShareNetwork::X);
        const QString firstRefresh = m_fake->currentXRefreshToken();
        m_fake->expireAccessToken();
        m_fake->refreshRefused = refreshRefused;
        const QString result = upload(composedPhoto(), 1);
                QCOMPARE(m_fake->unauthorizedAnswers, 1);
        if (refreshRefused) {
            QCOMPARE(result, vTSShareSocialErrorTokenExpired);
            QCOMPARE(m_fake->posts, 0);
        } else {
            QCOMPARE(result, vTSShareSocialErrorSucceed);
            QCOMPARE(m_fake->refreshes, 1);
            QVERIFY(m_fake->currentXRefreshToken() != firstRefresh);
            QCOMPARE(m_fake->posts, 1);
        }
    }

    // A request once X's access token is about to run out renews it, without a window.
    void xAccessRenewedOnRequest()
    {
        m_fake->accessLifetimeSeconds = 30;
        signIn(TSShareNetwork::X);
        QVERIFY(!request(TSShareNetwork::X));
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(callNames(), QStringList{QStringLiteral("token")});
        QCOMPARE(m_fake->refreshes, 1);
        QCOMPARE(upload(composedPhoto(), 1), vTSShareSocialErrorSucceed);
    }

    void expiredFacebookTokenMeansSigningInAgain()
    {
        signIn(TSShareNetwork::Facebook);
        m_fake->pageTokenExpired = true;
        const QString result = upload(composedPhoto(), 0);
                QCOMPARE(result, vTSShareSocialErrorTokenExpired);
        LM_TRY_VERIFY(!share()->isSignedIn(TSShareNetwork::Facebook));
        m_fake->deviceOutcome = FakeSocialProvider::DeviceOutcome::StayPending;
        QVERIFY(!request(TSShareNetwork::Facebook));
        LM_TRY_VERIFY(share()->signInWindow());
        QCOMPARE(callNames(), QStringList{QStringLiteral("window")});
    }

    void photoOverTheLimitIsReencodedToFit()
    {
        TSShareSettings settings = TSShareSettings::load();
        settings.x.maxPhotoBytes = 150'000;
        settings.save();
        m_fake->photoLimitBytes = 150'000;
        signIn(TSShareNetwork::X);
        const QImage photo = noisePhoto(QSize(1200, 900));
        const QString result = upload(photo, 1);
        QCOMPARE(result, vTSShareSocialErrorSucceed);
        QVERIFY(m_fake->photoSizes.value(0) <= 150'000);
        const QSize received = m_fake->photos.value(0).size();
        QVERIFY(received.width() < 1200);
        QVERIFY(qAbs(received.width() * 900 - received.height() * 1200) <= 1200);
    }

    void uploadWithoutAnAnswerFails_data()
    {
        QTest::addColumn<bool>("providerGone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no answer: time-out") << false << vTSShareSocialErrorTimedOut;
        QTest::newRow("provider gone: not connected") << true << vTSShareSocialErrorNotConnectedToInternet;
    }

    void uploadWithoutAnAnswerFails()
    {
        QFETCH(bool, providerGone);
        QFETCH(QString, expected);
        signIn(TSShareNetwork::X);
        TSShareSettings settings = TSShareSettings::load();
        settings.timeoutMs = 400;
        settings.save();
        if (providerGone)
            m_fake->stop();
        else
            m_fake->hang = true;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(upload(composedPhoto(), 1), expected);
        QVERIFY(clock.elapsed() < 20'000);
    }

    void endpointsTakePlainHttpOnlyOnLoopback_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://api.x.com/2/tweets" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080/2/tweets" << true;
        QTest::newRow("http 127.0.0.2") << "http://127.0.0.2:8080/x" << true;
        QTest::newRow("http ::1") << "http://[::1]:8080/x" << true;
        QTest::newRow("http remote host") << "http://api.x.com/2/tweets" << false;
        QTest::newRow("http private address") << "http://10.0.0.1/x" << false;
        QTest::newRow("http localhost by name") << "http://localhost:8080/x" << false;
        QTest::newRow("https with user info") << "https://user:pw@api.x.com/" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void endpointsTakePlainHttpOnlyOnLoopback()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(TSShareSettings::isAllowedEndpoint(QUrl(url)), allowed);
    }

    void accountsDialogKeepsIdentifiersAndSignsOut()
    {
        signIn(TSShareNetwork::X);
        TSShareAccountsDialog *dialog = share()->showAccountsDialog();
        QVERIFY(dialog->isVisible());
        auto *clientId = dialog->findChild<QLineEdit *>(QStringLiteral("xClientId"));
        auto *port = dialog->findChild<QSpinBox *>(QStringLiteral("xCallbackPort"));
        auto *xSignOut = dialog->findChild<QPushButton *>(QStringLiteral("xSignOut"));
        auto *facebookSignOut = dialog->findChild<QPushButton *>(QStringLiteral("facebookSignOut"));
        QVERIFY(clientId && port && xSignOut && facebookSignOut);
        QCOMPARE(clientId->text(), QLatin1String(FakeSocialProvider::kClientId));
        QVERIFY(xSignOut->isEnabled());
        QVERIFY(!facebookSignOut->isEnabled());
        for (QWidget *control : dialog->findChildren<QWidget *>()) {
            const bool inner = qobject_cast<QAbstractSpinBox *>(control->parentWidget()) || qobject_cast<QComboBox *>(control->parentWidget());
            if ((control->focusPolicy() & Qt::TabFocus) && !inner)
                QVERIFY2(!control->accessibleName().isEmpty() && !control->toolTip().isEmpty(), qPrintable(control->objectName()));
        }
        xSignOut->click();
        QVERIFY(!share()->isSignedIn(TSShareNetwork::X));
        clientId->setText(QStringLiteral("another-client"));
        port->setValue(50123);
        dialog->accept();
        QCOMPARE(TSShareSettings::load().x.clientId, QStringLiteral("another-client"));
        QCOMPARE(TSShareSettings::load().x.callbackPort, 50123);
    }

    void cleanupTestCase() { searchForTokens(); }
};

LM_REGISTER_TEST(TSShareSocialTest);
#include "tst_sharing.moc"
