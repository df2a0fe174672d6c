#pragma once

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrlQuery>

class QTcpSocket;
struct TSShareSettings;

// A stand-in for both networks on 127.0.0.1 (a free port), speaking plain HTTP/1.1: X's
// authorize, token (code and refresh) and media upload and post endpoints, Facebook's
// device login and its status, the Pages list (two result pages) and Page photos. It
// checks what a real provider checks (PKCE, state, client, bearer token on every call,
// the multipart fields) and keeps the photos it received, decoded.
class FakeSocialProvider : public QObject
{
    Q_OBJECT

public:
    enum class DeviceOutcome { Approve, Decline, Expire, StayPending };

    static constexpr const char *kClientId = "lumora-test-client";
    static constexpr const char *kAppId = "424242";
    static constexpr const char *kClientToken = "fake-client-token";
    static constexpr const char *kGraphVersion = "v99.0";

    explicit FakeSocialProvider(QObject *parent = nullptr);
    ~FakeSocialProvider() override;

    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString base() const;
    // Points every endpoint of settings here and sets the test identifiers.
    void configure(TSShareSettings &settings) const;

    // Behaviour.
    bool forgeState = false;         // the redirect carries another state
    bool tokenEndpointError = false; // the token endpoint refuses every request
    bool stopAfterAuthorize = false; // the provider goes away after the redirect
    bool hang = false;               // requests are never answered
    bool hangTokenEndpoint = false;  // token requests are never answered
    bool refreshRefused = false;
    int accessLifetimeSeconds = 7200;
    int rateLimitedUploads = 0;      // so many uploads answered 429 first
    int rateLimitResetSeconds = 1;
    DeviceOutcome deviceOutcome = DeviceOutcome::Approve;
    int pendingPolls = 1;            // polls answered "pending" before the outcome
    bool pageTokenExpired = false;
    qint64 photoLimitBytes = 5'000'000;
    void expireAccessToken();        // the current X access token stops working

    // What happened.
    QStringList issuedTokens;        // every token, code and secret handed out
    QStringList violations;          // checks a request failed that a client must pass
    QList<QImage> photos;            // decoded, in arrival order
    QList<qint64> photoSizes;
    QStringList photoTargets;        // "x" or the Page id
    int posts = 0;
    int refreshes = 0;
    int rateLimitedAnswers = 0;
    int unauthorizedAnswers = 0;
    int pageListings = 0;
    int devicePolls = 0;
    int tokenRequests = 0;
    QString currentXRefreshToken() const { return m_xRefresh; }
    QString facebookPageToken(const QString &pageId) const { return m_pageTokens.value(pageId); }
    QString facebookUserToken() const { return m_userToken; }

private:
    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
        QUrlQuery form() const;
        QString bearer() const;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    void accept();
    void read(QTcpSocket *socket);
    Response handle(const Request &request);
    Response authorize(const Request &request);
    Response token(const Request &request);
    Response mediaUpload(const Request &request);
    Response tweet(const Request &request);
    Response deviceLogin(const Request &request);
    Response deviceStatus(const Request &request);
    Response accounts(const Request &request);
    Response pagePhotos(const Request &request, const QString &pageId);
    bool takePhoto(const Request &request, const QByteArray &fileField, const QString &target, Response *refusal);
    QString issue(const QString &prefix);
    void violation(const QString &what);
    static Response json(int status, const QJsonObject &object);
    static Response graphError(int code, int subcode = 0);

    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    // X
    QString m_challenge;
    QString m_redirectUri;
    QString m_code;
    QString m_xAccess;
    QString m_xRefresh;
    QStringList m_mediaIds;
    // Facebook
    QString m_deviceCode;
    QString m_userToken;
    QHash<QString, QString> m_pageTokens;
};
