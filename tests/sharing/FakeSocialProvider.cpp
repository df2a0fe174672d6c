#include "FakeSocialProvider.h"

#include "TSShareSettings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>

namespace {

const QString kX = QStringLiteral("x");

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    default: return "Status";
    }
}

// The parts of a multipart/form-data body by field name.
QHash<QByteArray, QByteArray> multipartFields(const QByteArray &contentType, const QByteArray &body, bool *wellFormed)
{
    QHash<QByteArray, QByteArray> fields;
    const QRegularExpression boundaryPattern(QStringLiteral("^multipart/form-data;\\s*boundary=\"?([^\";]+)\"?$"));
    const QRegularExpressionMatch match = boundaryPattern.match(QString::fromLatin1(contentType));
    *wellFormed = match.hasMatch();
    if (!*wellFormed)
        return fields;
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            return fields;
        const qsizetype next = body.indexOf("\r\n" + delimiter, start);
        if (next < 0)
            break;
        const QByteArray part = body.mid(start + 2, next - start - 2);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        const QByteArray headers = part.left(headerEnd);
        const QRegularExpressionMatch name = QRegularExpression(QStringLiteral("name=\"([^\"]+)\"")).match(QString::fromLatin1(headers));
        if (headerEnd < 0 || !name.hasMatch())
            break;
        fields.insert(name.captured(1).toLatin1(), part.mid(headerEnd + 4));
        at = next + 2;
    }
    *wellFormed = false;
    return fields;
}

} // namespace

QUrlQuery FakeSocialProvider::Request::form() const
{
    return QUrlQuery(QString::fromLatin1(body).replace(QLatin1Char('+'), QLatin1Char(' ')));
}

QString FakeSocialProvider::Request::bearer() const
{
    const QByteArray authorization = headers.value("authorization");
    return authorization.startsWith("Bearer ") ? QString::fromLatin1(authorization.mid(7)) : QString();
}

FakeSocialProvider::FakeSocialProvider(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeSocialProvider::accept);
}

FakeSocialProvider::~FakeSocialProvider()
{
    for (QTcpSocket *socket : m_buffers.keys()) {
        socket->disconnect(this);
        socket->abort();
    }
}

bool FakeSocialProvider::start()
{
    if (!m_server.listen(QHostAddress(QHostAddress::LocalHost), m_port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void FakeSocialProvider::stop()
{
    m_server.close();
    for (QTcpSocket *socket : m_buffers.keys())
        socket->abort();
}

QString FakeSocialProvider::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeSocialProvider::configure(TSShareSettings &settings) const
{
    settings.x.clientId = QString::fromLatin1(kClientId);
    settings.x.authorizeUrl = base() + QStringLiteral("/i/oauth2/authorize");
    settings.x.tokenUrl = base() + QStringLiteral("/2/oauth2/token");
    settings.x.mediaUploadUrl = base() + QStringLiteral("/2/media/upload");
    settings.x.postUrl = base() + QStringLiteral("/2/tweets");
    settings.facebook.appId = QString::fromLatin1(kAppId);
    settings.facebook.clientToken = QString::fromLatin1(kClientToken);
    settings.facebook.graphUrl = base();
    settings.facebook.graphVersion = QString::fromLatin1(kGraphVersion);
}

void FakeSocialProvider::expireAccessToken()
{
    m_xAccess.clear();
}

QString FakeSocialProvider::issue(const QString &prefix)
{
    QString token = prefix + QLatin1Char('-');
    for (int i = 0; i < 24; ++i)
        token += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)]);
    issuedTokens.append(token);
    return token;
}

void FakeSocialProvider::violation(const QString &what)
{
    violations.append(what);
}

FakeSocialProvider::Response FakeSocialProvider::json(int status, const QJsonObject &object)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), {{"Content-Type", "application/json"}}};
}

FakeSocialProvider::Response FakeSocialProvider::graphError(int code, int subcode)
{
    QJsonObject error{{QStringLiteral("message"), QStringLiteral("refused")},
                      {QStringLiteral("type"), QStringLiteral("OAuthException")},
                      {QStringLiteral("code"), code}};
    if (subcode)
        error.insert(QStringLiteral("error_subcode"), subcode);
    return json(400, {{QStringLiteral("error"), error}});
}

void FakeSocialProvider::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeSocialProvider::read(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target.query(QUrl::FullyEncoded));
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    tokenRequests += request.path == QLatin1String("/2/oauth2/token");
    if (hang || (hangTokenEndpoint && request.path == QLatin1String("/2/oauth2/token")))
        return;
    const Response response = handle(request);
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        answer += name + ": " + value + "\r\n";
    answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n" + response.body;
    socket->write(answer);
    socket->disconnectFromHost();
    if (stopAfterAuthorize && request.path == QLatin1String("/i/oauth2/authorize"))
        m_server.close();
}

FakeSocialProvider::Response FakeSocialProvider::handle(const Request &request)
{
    const QString graph = QLatin1Char('/') + QString::fromLatin1(kGraphVersion) + QLatin1Char('/');
    if (request.path == QLatin1String("/i/oauth2/authorize") && request.method == "GET")
        return authorize(request);
    if (request.path == QLatin1String("/2/oauth2/token") && request.method == "POST")
        return token(request);
    if (request.path == QLatin1String("/2/media/upload") && request.method == "POST")
        return mediaUpload(request);
    if (request.path == QLatin1String("/2/tweets") && request.method == "POST")
        return tweet(request);
    if (request.path == graph + QLatin1String("device/login") && request.method == "POST")
        return deviceLogin(request);
    if (request.path == graph + QLatin1String("device/login_status") && request.method == "POST")
        return deviceStatus(request);
    if (request.path == graph + QLatin1String("me/accounts") && request.method == "GET")
        return accounts(request);
    const QRegularExpressionMatch photos = QRegularExpression(QStringLiteral("^%1([^/]+)/photos$").arg(QRegularExpression::escape(graph))).match(request.path);
    if (photos.hasMatch() && request.method == "POST")
        return pagePhotos(request, photos.captured(1));
    violation(QStringLiteral("unknown endpoint %1 %2").arg(QString::fromLatin1(request.method), request.path));
    return {404, "{}", {}};
}

FakeSocialProvider::Response FakeSocialProvider::authorize(const Request &request)
{
    const QUrlQuery &query = request.query;
    const auto value = [&query](const char *name) { return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    m_redirectUri = value("redirect_uri");
    m_challenge = value("code_challenge");
    const QString state = value("state");
    if (value("response_type") != QLatin1String("code") || value("client_id") != QLatin1String(kClientId)
        || value("code_challenge_method") != QLatin1String("S256") || m_challenge.size() < 43 || state.size() < 16
        || !value("scope").contains(QLatin1String("media.write")) || !m_redirectUri.startsWith(QLatin1String("http://127.0.0.1:"))) {
        violation(QStringLiteral("authorize request incomplete"));
        return {400, "bad request", {}};
    }
    m_code = issue(QStringLiteral("code"));
    QUrl redirect(m_redirectUri);
    QUrlQuery answer;
    answer.addQueryItem(QStringLiteral("state"), forgeState ? QStringLiteral("forged-state-value") : state);
    answer.addQueryItem(QStringLiteral("code"), m_code);
    redirect.setQuery(answer);
    return {302, {}, {{"Location", redirect.toEncoded()}}};
}

FakeSocialProvider::Response FakeSocialProvider::token(const Request &request)
{
    const QUrlQuery form = request.form();
    const auto value = [&form](const char *name) { return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    if (form.hasQueryItem(QStringLiteral("client_secret")))
        violation(QStringLiteral("a public client sent a client secret"));
    if (!request.headers.value("content-type").startsWith("application/x-www-form-urlencoded"))
        violation(QStringLiteral("token request not form-encoded"));
    if (tokenEndpointError)
        return json(400, {{QStringLiteral("error"), QStringLiteral("invalid_request")}});
    if (value("client_id") != QLatin1String(kClientId))
        return json(401, {{QStringLiteral("error"), QStringLiteral("unauthorized_client")}});
    const QString grant = value("grant_type");
    if (grant == QLatin1String("authorization_code")) {
        const QByteArray expected = QCryptographicHash::hash(value("code_verifier").toLatin1(), QCryptographicHash::Sha256)
                                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (m_code.isEmpty() || value("code") != m_code || value("redirect_uri") != m_redirectUri) {
            violation(QStringLiteral("code exchange with another code or redirect"));
            return json(400, {{QStringLiteral("error"), QStringLiteral("invalid_grant")}});
        }
        if (QString::fromLatin1(expected) != m_challenge) {
            violation(QStringLiteral("PKCE verifier does not match the challenge"));
            return json(400, {{QStringLiteral("error"), QStringLiteral("invalid_grant")}});
        }
        m_code.clear();
    } else if (grant == QLatin1String("refresh_token")) {
        if (form.hasQueryItem(QStringLiteral("redirect_uri")))
            violation(QStringLiteral("refresh sent a redirect_uri"));
        if (refreshRefused || m_xRefresh.isEmpty() || value("refresh_token") != m_xRefresh)
            return json(400, {{QStringLiteral("error"), QStringLiteral("invalid_grant")}});
        ++refreshes;
    } else {
        return json(400, {{QStringLiteral("error"), QStringLiteral("unsupported_grant_type")}});
    }
    m_xAccess = issue(QStringLiteral("xat"));
    m_xRefresh = issue(QStringLiteral("xrt"));
    return json(200, {{QStringLiteral("token_type"), QStringLiteral("bearer")},
                      {QStringLiteral("expires_in"), accessLifetimeSeconds},
                      {QStringLiteral("access_token"), m_xAccess},
                      {QStringLiteral("refresh_token"), m_xRefresh},
                      {QStringLiteral("scope"), QStringLiteral("tweet.read tweet.write users.read media.write offline.access")}});
}

bool FakeSocialProvider::takePhoto(const Request &request, const QByteArray &fileField, const QString &target, Response *refusal)
{
    bool wellFormed = false;
    const QHash<QByteArray, QByteArray> fields = multipartFields(request.headers.value("content-type"), request.body, &wellFormed);
    const QByteArray jpeg = fields.value(fileField);
    if (!wellFormed || jpeg.isEmpty()) {
        violation(QStringLiteral("upload without a well-formed multipart body"));
        *refusal = {400, "{}", {}};
        return false;
    }
    if (target == kX ? fields.value("media_category") != "tweet_image" : fields.value("published") != "true") {
        violation(QStringLiteral("upload without its fields"));
        *refusal = {400, "{}", {}};
        return false;
    }
    if (jpeg.size() > photoLimitBytes) {
        violation(QStringLiteral("photo over the limit"));
        *refusal = {413, "{}", {}};
        return false;
    }
    const QImage photo = QImage::fromData(jpeg, "JPEG");
    if (photo.isNull()) {
        violation(QStringLiteral("photo is no JPEG"));
        *refusal = {400, "{}", {}};
        return false;
    }
    photos.append(photo);
    photoSizes.append(jpeg.size());
    photoTargets.append(target);
    return true;
}

FakeSocialProvider::Response FakeSocialProvider::mediaUpload(const Request &request)
{
    if (request.bearer().isEmpty() || request.bearer() != m_xAccess) {
        ++unauthorizedAnswers;
        if (!issuedTokens.contains(request.bearer()))
            violation(QStringLiteral("media upload without a token of ours"));
        return json(401, {{QStringLiteral("title"), QStringLiteral("Unauthorized")}, {QStringLiteral("status"), 401}});
    }
    if (rateLimitedUploads > 0) {
        --rateLimitedUploads;
        ++rateLimitedAnswers;
        const QByteArray reset = QByteArray::number(QDateTime::currentSecsSinceEpoch() + rateLimitResetSeconds);
        return {429, R"({"title":"Too Many Requests","status":429})", {{"Content-Type", "application/problem+json"}, {"x-rate-limit-reset", reset}}};
    }
    Response refusal;
    if (!takePhoto(request, "media", kX, &refusal))
        return refusal;
    const QString id = QString::number(1000 + photos.size());
    m_mediaIds.append(id);
    return json(200, {{QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("media_key"), QStringLiteral("3_") + id}}}});
}

FakeSocialProvider::Response FakeSocialProvider::tweet(const Request &request)
{
    if (request.bearer().isEmpty() || request.bearer() != m_xAccess) {
        ++unauthorizedAnswers;
        violation(QStringLiteral("post without the current token"));
        return json(401, {{QStringLiteral("title"), QStringLiteral("Unauthorized")}});
    }
    const QJsonObject post = QJsonDocument::fromJson(request.body).object();
    const QJsonArray ids = post.value(QStringLiteral("media")).toObject().value(QStringLiteral("media_ids")).toArray();
    if (ids.size() != 1 || !m_mediaIds.contains(ids.first().toString())) {
        violation(QStringLiteral("post without the uploaded media"));
        return json(400, {{QStringLiteral("title"), QStringLiteral("Invalid Request")}});
    }
    ++posts;
    return json(201, {{QStringLiteral("data"), QJsonObject{{QStringLiteral("id"), QString::number(posts)}, {QStringLiteral("text"), QString()}}}});
}

FakeSocialProvider::Response FakeSocialProvider::deviceLogin(const Request &request)
{
    const QUrlQuery form = request.form();
    if (form.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded) != QLatin1String(kAppId) + QLatin1Char('|') + QLatin1String(kClientToken)) {
        violation(QStringLiteral("device login without the app's client token"));
        return graphError(190);
    }
    if (!form.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded).contains(QLatin1String("pages_manage_posts")))
        violation(QStringLiteral("device login without the posting scope"));
    m_deviceCode = issue(QStringLiteral("device"));
    return json(200, {{QStringLiteral("code"), m_deviceCode},
                      {QStringLiteral("user_code"), QStringLiteral("LUMO-1234")},
                      {QStringLiteral("verification_uri"), base() + QStringLiteral("/device")},
                      {QStringLiteral("expires_in"), deviceOutcome == DeviceOutcome::Expire ? 1 : 420},
                      {QStringLiteral("interval"), 1}});
}

FakeSocialProvider::Response FakeSocialProvider::deviceStatus(const Request &request)
{
    const QUrlQuery form = request.form();
    if (form.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded) != QLatin1String(kAppId) + QLatin1Char('|') + QLatin1String(kClientToken)
        || form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded) != m_deviceCode) {
        violation(QStringLiteral("login status without the app token or the device code"));
        return graphError(190);
    }
    ++devicePolls;
    if (devicePolls <= pendingPolls || deviceOutcome == DeviceOutcome::StayPending)
        return graphError(31, 1349174);
    if (deviceOutcome == DeviceOutcome::Decline)
        return graphError(31, 1349173);
    if (deviceOutcome == DeviceOutcome::Expire)
        return graphError(31, 1349152);
    m_userToken = issue(QStringLiteral("fbu"));
    return json(200, {{QStringLiteral("access_token"), m_userToken}, {QStringLiteral("expires_in"), 5183944}});
}

FakeSocialProvider::Response FakeSocialProvider::accounts(const Request &request)
{
    if (request.bearer().isEmpty() || request.bearer() != m_userToken) {
        ++unauthorizedAnswers;
        violation(QStringLiteral("Pages list without the user token"));
        return graphError(190);
    }
    if (request.query.hasQueryItem(QStringLiteral("access_token")))
        violation(QStringLiteral("token in the address"));
    ++pageListings;
    const auto page = [this](const QString &id, const QString &name, const QStringList &tasks) {
        const QString token = m_pageTokens.contains(id) ? m_pageTokens.value(id) : issue(QStringLiteral("fbp"));
        m_pageTokens.insert(id, token);
        return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
                           {QStringLiteral("access_token"), token}, {QStringLiteral("tasks"), QJsonArray::fromStringList(tasks)}};
    };
    if (request.query.queryItemValue(QStringLiteral("after")) == QLatin1String("c1")) {
        return json(200, {{QStringLiteral("data"), QJsonArray{page(QStringLiteral("201"), QStringLiteral("Second Page"), {QStringLiteral("CREATE_CONTENT"), QStringLiteral("MANAGE")}),
                                                              page(QStringLiteral("301"), QStringLiteral("Third Page"), {QStringLiteral("CREATE_CONTENT")})}}});
    }
    const QString next = base() + QLatin1Char('/') + QLatin1String(kGraphVersion) + QStringLiteral("/me/accounts?fields=id,name,access_token,tasks&after=c1");
    return json(200, {{QStringLiteral("data"), QJsonArray{page(QStringLiteral("101"), QStringLiteral("Read-only Page"), {QStringLiteral("ANALYZE")})}},
                      {QStringLiteral("paging"), QJsonObject{{QStringLiteral("next"), next}}}});
}

FakeSocialProvider::Response FakeSocialProvider::pagePhotos(const Request &request, const QString &pageId)
{
    if (request.bearer().isEmpty() || request.bearer() != m_pageTokens.value(pageId)) {
        ++unauthorizedAnswers;
        violation(QStringLiteral("Page photo without that Page's token"));
        return graphError(190);
    }
    if (pageTokenExpired)
        return graphError(190, 463);
    Response refusal;
    if (!takePhoto(request, "source", pageId, &refusal))
        return refusal;
    ++posts;
    return json(200, {{QStringLiteral("id"), QString::number(posts)}, {QStringLiteral("post_id"), pageId + QStringLiteral("_") + QString::number(posts)}});
}
