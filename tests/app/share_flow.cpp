#include "LMShareFlowFixture.h"
#include "LMTestRegistry.h"
#include "LMTestSupport.h"
#include "SharingFixture.h"

#include <QApplication>
#include <QTest>

// The share flow through the real sharing component and the fake provider, and the
// component's accounts dialog from the Share submenu.
class TestShareFlowEndToEnd : public QObject, private SharingFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { LogCapture::install(); }
    void init()
    {
        QVERIFY(setUpTest());
        share()->setBrowserOpener([this](const QUrl &url) { m_browser->open(url); });
    }
    void cleanup() { tearDownTest(); }

    void xFromTheMainMenuSignsInAndUploadsEveryPhoto()
    {
        ShareFixture f(2, QSize(1200, 800));
        f.menuItem("m_shareToTwitterMenuItem")->trigger();
        QVERIFY(!f.menusEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(f.dialogs.notes.size() == 1, LMTestSupport::timeout(15000));
        LM_TRY_VERIFY(f.idle());
        QCOMPARE(f.dialogs.notes, QStringList{"Note\n2 photos have been uploaded,2 in total."});
        QCOMPARE(m_browser->opened.size(), 1);
        QCOMPARE(m_fake->posts, 2);
        QCOMPARE(m_fake->photoTargets, QStringList({"x", "x"}));
        for (const QImage &photo : std::as_const(m_fake->photos))
            QCOMPARE(photo.size(), QSize(1200, 800));
        QVERIFY(f.dialogs.modalAlerts.isEmpty());
    }

    void facebookSignInCancelledEndsSilently()
    {
        m_fake->deviceOutcome = FakeSocialProvider::DeviceOutcome::StayPending;
        ShareFixture f(1);
        f.choose(QStringLiteral("popup:0"));
        LM_TRY_VERIFY(share()->signInWindow() && share()->signInWindow()->isVisible());
        QVERIFY(!f.connecting()->isVisible());
        clickInSignInWindow("cancelButton");
        LM_TRY_VERIFY(f.idle());
        QVERIFY(f.dialogs.modalAlerts.isEmpty());
        QVERIFY(f.dialogs.notes.isEmpty());
        QCOMPARE(m_fake->photos.size(), 0);
    }

    void stoppedProviderShowsTheNetworkAlert()
    {
        ShareFixture f(1);
        m_fake->stopAfterAuthorize = true;
        f.menuItem("m_shareToTwitterMenuItem")->trigger();
        LM_TRY_VERIFY(f.idle());
        QCOMPARE(f.dialogs.modalAlerts.size(), 1);
        QCOMPARE(f.dialogs.modalAlerts.first().message, QString::fromLatin1(kNetworkAlert));
        QVERIFY(f.dialogs.notes.isEmpty());
    }

    void sharingAccountsReachableFromTheShareMenu()
    {
        ShareFixture f(1);
        f.menuItem("m_sharingAccountsMenuItem")->trigger();
        QWidget *dialog = nullptr;
        LM_TRY_VERIFY((dialog = [] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget->inherits("TSShareAccountsDialog"))
                    return widget;
            return static_cast<QWidget *>(nullptr);
        }()));
        dialog->close();
        // The network items keep their places before the accounts item.
        auto *submenu = f.app.mainWindow()->findChild<QMenu *>(QStringLiteral("m_mainMenuShare"));
        QVERIFY(submenu);
        const QList<QAction *> items = submenu->actions();
        QCOMPARE(items.indexOf(f.menuItem("m_shareToFacebookMenuItem")), 0);
        QCOMPARE(items.indexOf(f.menuItem("m_shareToTwitterMenuItem")), 1);
    }
};

LM_REGISTER_TEST(TestShareFlowEndToEnd);
#include "share_flow.moc"
