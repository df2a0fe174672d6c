#pragma once

#include "TSShareHttp.h"
#include "TSShareSettings.h"
#include "TSShareTokens.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QNetworkAccessManager;

// Signs in to Facebook by Login for Devices: asks for a user code, waits while the user
// enters it on the verification page, polling no faster than the network allows, then
// finds the Pages the user may post to and takes the chosen one (or the first).
class TSShareFacebookSignIn : public QObject
{
    Q_OBJECT

public:
    TSShareFacebookSignIn(const TSShareSettings &settings, QString appId, QString scopes, QObject *parent = nullptr);

    void start();
    void cancel();

    const QList<TSShareFacebookPage> &pages() const { return m_pages; }

signals:
    void codeReady(const QString &userCode, const QUrl &verificationUrl);
    void finished(const QString &result, const TSShareFacebookTokens &tokens);

private:
    void receiveCode(const TSShareHttpResponse &response);
    void poll();
    void receiveStatus(const TSShareHttpResponse &response);
    void listPages(const QUrl &url, int pageCount);
    void receivePages(const TSShareHttpResponse &response, int pageCount);
    void choosePage();
    void post(const QString &path, const QList<std::pair<QString, QString>> &fields,
              void (TSShareFacebookSignIn::*receive)(const TSShareHttpResponse &));
    void finish(const QString &result, const TSShareFacebookTokens &tokens = {});

    TSShareSettings m_settings;
    QString m_appId;
    QString m_scopes;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_pollTimer;
    QString m_deviceCode;
    QDateTime m_deadline;
    QString m_userToken;
    QList<TSShareFacebookPage> m_pages;
    bool m_done = false;
};
