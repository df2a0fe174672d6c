#pragma once

#include "FakeSocialProvider.h"
#include "LMTestSupport.h"
#include "SharingTestKit.h"
#include "TSShareSettings.h"
#include "TSShareSignInWindow.h"
#include "TSShareSocial.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <memory>

// What the sharing tests share: the component pointed at a fresh fake provider for each
// test, a recording delegate, a stand-in browser, and the tokens handed out so far.
class SharingFixture
{
protected:
    TSShareSocial *share() { return TSShareSocial::shareSocial(); }

    void setUpRun()
    {
        LogCapture::install();
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.sharing.debug=true"));
        share()->setDelegate(&m_delegate);
        share()->setBrowserOpener([this](const QUrl &url) { m_browser->open(url); });
    }

    bool setUpTest()
    {
        m_fake = std::make_unique<FakeSocialProvider>();
        if (!m_fake->start())
            return false;
        m_browser = std::make_unique<TestBrowser>();
        TSShareSettings settings;
        m_fake->configure(settings);
        QTcpServer probe;
        probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
        settings.x.callbackPort = probe.serverPort();
        settings.timeoutMs = LMTestSupport::timeout(5000);
        settings.save();
        m_delegate.calls.clear();
        return true;
    }

    // Closes what a test left open, signs out, and keeps the tokens for the final search.
    void tearDownTest()
    {
        if (TSShareSignInWindow *window = share()->signInWindow())
            window->reject();
        LM_TRY_VERIFY(!share()->signInWindow());
        share()->signOut(TSShareNetwork::X);
        share()->signOut(TSShareNetwork::Facebook);
        m_tokens += m_fake->issuedTokens;
        for (const RecordingDelegate::Call &call : std::as_const(m_delegate.calls))
            m_results.append(call.result.value(kTSShareSocialErrorDescription).toString());
        QVERIFY2(m_fake->violations.isEmpty(), qPrintable(m_fake->violations.join(QStringLiteral("; "))));
    }

    // No token the fake provider handed out reaches a file under the test's HOME
    // (settings included), a log line or a result text.
    void searchForTokens()
    {
        if (m_tokens.isEmpty())
            QSKIP("no test of this run was handed a token");
        const QString home = QDir::homePath();
        QVERIFY(home.contains(QLatin1String("lumora-test-home")));
        const QStringList log = LogCapture::lines();
        for (const QString &token : std::as_const(m_tokens)) {
            const QStringList files = SharingTestKit::filesContaining(home, token);
            QVERIFY2(files.isEmpty(), qPrintable(files.join(QLatin1Char(' '))));
            QVERIFY2(log.filter(token).isEmpty(), qPrintable(log.filter(token).join(QLatin1Char('\n'))));
            QVERIFY(m_results.filter(token).isEmpty());
        }
    }

    bool request(TSShareNetwork network)
    {
        return share()->getAccessTokenWithParameter({{kTSAccessTokenParameterSocialType, int(network)},
                                                     {kTSAccessTokenParameterAppID, vTSAccessTokenDefaultAppID},
                                                     {kTSAccessTokenParameterScape, vTSAccessTokenScapePublishStream}});
    }
    QVariantMap ending() const { return m_delegate.calls.isEmpty() ? QVariantMap() : m_delegate.calls.last().result; }
    QStringList callNames() const
    {
        QStringList names;
        for (const RecordingDelegate::Call &call : m_delegate.calls)
            names.append(call.name);
        return names;
    }
    void clickInSignInWindow(const char *objectName)
    {
        TSShareSignInWindow *window = share()->signInWindow();
        QVERIFY(window);
        auto *button = window->findChild<QPushButton *>(QLatin1String(objectName));
        QVERIFY(button);
        button->click();
    }
    // Signs in through the window and the fake provider.
    void signIn(TSShareNetwork network)
    {
        QVERIFY(!request(network));
        LM_TRY_VERIFY(m_delegate.ended());
        QCOMPARE(callNames(), QStringList({QStringLiteral("window"), QStringLiteral("authentication")}));
        QVERIFY2(ending().value(kTSAccessTokenValid).toBool(), qPrintable(ending().value(kTSShareSocialErrorDescription).toString()));
        m_delegate.calls.clear();
    }
    QString upload(const QImage &photo, int toSocial)
    {
        const QString result = SharingTestKit::uploadOnWorker(photo, toSocial);
        m_results.append(result);
        return result;
    }

    std::unique_ptr<FakeSocialProvider> m_fake;
    std::unique_ptr<TestBrowser> m_browser;
    RecordingDelegate m_delegate;
    QStringList m_tokens;
    QStringList m_results;
};
