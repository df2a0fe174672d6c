#pragma once

#include "TSSharePkce.h"
#include "TSShareSettings.h"
#include "TSShareTokens.h"
#include "TSShareLoopbackListener.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Signs in to X in the user's browser: the authorization code flow with PKCE (S256) and a
// fresh state, its redirect received on 127.0.0.1 by a listener opened for it alone.
class TSShareXSignIn : public QObject
{
    Q_OBJECT

public:
    TSShareXSignIn(const TSShareSettings &settings, QString clientId, QString scopes,
                   std::function<void(const QUrl &)> openBrowser, QObject *parent = nullptr);

    // Opens the browser; finished follows, once.
    void start();
    void openBrowserAgain();
    void cancel();

signals:
    void finished(const QString &result, const TSShareXTokens &tokens);

private:
    void receiveCallback(const QUrlQuery &query);
    void exchangeCode(const QString &code);
    void finish(const QString &result, const TSShareXTokens &tokens = {});

    TSShareSettings m_settings;
    QString m_clientId;
    QString m_scopes;
    std::function<void(const QUrl &)> m_openBrowser;
    TSSharePkce m_pkce;
    TSShareLoopbackListener m_listener;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    bool m_done = false;
};
