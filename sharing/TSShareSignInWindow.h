#pragma once

#include "TSShareNetwork.h"
#include "TSShareSettings.h"
#include "TSShareTokens.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TSShareFacebookSignIn;
class TSShareXSignIn;

// The component's sign-in window. Without application identifiers it asks for them, in
// plain words, with a link to the network's developer pages; then it runs the sign-in:
// X in the browser, Facebook by a code entered on the verification page. Cancel, Escape
// and closing the window give up.
class TSShareSignInWindow : public QDialog
{
    Q_OBJECT

public:
    TSShareSignInWindow(TSShareNetwork network, const TSShareSettings &settings, QString appIdOverride,
                        QString scopes, bool sessionOnly, std::function<void(const QUrl &)> openBrowser,
                        QWidget *parent = nullptr);
    ~TSShareSignInWindow() override;

    // Starts at once when the identifiers are set, else shows the set-up page.
    void begin();

    TSShareNetwork network() const { return m_network; }
    const TSShareSettings &settings() const { return m_settings; }
    const TSShareXTokens &xTokens() const { return m_xTokens; }
    const TSShareFacebookTokens &facebookTokens() const { return m_facebookTokens; }
    QList<TSShareFacebookPage> facebookPages() const;

    void reject() override;

signals:
    // The sign-in ended: vTSShareSocialErrorSucceed or the failure.
    void signInFinished(const QString &result);
    void accountsRequested();
    // The identifiers typed on the set-up page, to be kept.
    void identifiersEntered(const TSShareSettings &settings);

private:
    QWidget *makeSetupPage();
    QWidget *makeProgressPage();
    bool hasIdentifiers() const;
    void takeIdentifiers();
    void startSignIn();
    void startX();
    void startFacebook();
    void showCode(const QString &userCode, const QUrl &verificationUrl);
    void openAgain();
    void finish(const QString &result);

    TSShareNetwork m_network;
    TSShareSettings m_settings;
    QString m_appIdOverride;
    QString m_scopes;
    std::function<void(const QUrl &)> m_openBrowser;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_firstId = nullptr;
    QLineEdit *m_clientToken = nullptr;
    QPushButton *m_signIn = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_code = nullptr;
    QPushButton *m_openAgain = nullptr;
    QUrl m_verificationUrl;
    TSShareXSignIn *m_xSignIn = nullptr;
    TSShareFacebookSignIn *m_facebookSignIn = nullptr;
    TSShareXTokens m_xTokens;
    TSShareFacebookTokens m_facebookTokens;
    bool m_finished = false;
};
