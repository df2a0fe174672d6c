#include "TSShareSettings.h"

#include <QHostAddress>
#include <QSettings>

namespace {

QSettings sharingSettings()
{
    return QSettings(QStringLiteral("Tessivo"), QStringLiteral("Lumora"));
}

template <typename T>
void read(const QSettings &settings, const char *key, T &value)
{
    const QVariant stored = settings.value(QLatin1String(key));
    if (stored.isValid())
        value = stored.value<T>();
}

} // namespace

QUrl TSShareSettings::X::callbackUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/callback").arg(callbackPort));
}

QUrl TSShareSettings::Facebook::graph(const QString &path) const
{
    QString base = graphUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QLatin1Char('/') + graphVersion + QLatin1Char('/') + path);
}

TSShareSettings TSShareSettings::load()
{
    TSShareSettings s;
    QSettings settings = sharingSettings();
    settings.beginGroup(QStringLiteral("Sharing"));
    read(settings, "x/clientId", s.x.clientId);
    read(settings, "x/callbackPort", s.x.callbackPort);
    read(settings, "x/authorizeUrl", s.x.authorizeUrl);
    read(settings, "x/tokenUrl", s.x.tokenUrl);
    read(settings, "x/mediaUploadUrl", s.x.mediaUploadUrl);
    read(settings, "x/postUrl", s.x.postUrl);
    read(settings, "x/scopes", s.x.scopes);
    read(settings, "x/developerUrl", s.x.developerUrl);
    read(settings, "x/maxPhotoBytes", s.x.maxPhotoBytes);
    read(settings, "facebook/appId", s.facebook.appId);
    read(settings, "facebook/clientToken", s.facebook.clientToken);
    read(settings, "facebook/graphUrl", s.facebook.graphUrl);
    read(settings, "facebook/graphVersion", s.facebook.graphVersion);
    read(settings, "facebook/scopes", s.facebook.scopes);
    read(settings, "facebook/developerUrl", s.facebook.developerUrl);
    read(settings, "facebook/pageId", s.facebook.pageId);
    read(settings, "facebook/pageName", s.facebook.pageName);
    read(settings, "facebook/maxPhotoBytes", s.facebook.maxPhotoBytes);
    read(settings, "timeoutMs", s.timeoutMs);
    read(settings, "longestRateLimitWaitSeconds", s.longestRateLimitWaitSeconds);
    return s;
}

void TSShareSettings::save() const
{
    QSettings settings = sharingSettings();
    settings.beginGroup(QStringLiteral("Sharing"));
    settings.setValue(QStringLiteral("x/clientId"), x.clientId);
    settings.setValue(QStringLiteral("x/callbackPort"), x.callbackPort);
    settings.setValue(QStringLiteral("x/authorizeUrl"), x.authorizeUrl);
    settings.setValue(QStringLiteral("x/tokenUrl"), x.tokenUrl);
    settings.setValue(QStringLiteral("x/mediaUploadUrl"), x.mediaUploadUrl);
    settings.setValue(QStringLiteral("x/postUrl"), x.postUrl);
    settings.setValue(QStringLiteral("x/scopes"), x.scopes);
    settings.setValue(QStringLiteral("x/developerUrl"), x.developerUrl);
    settings.setValue(QStringLiteral("x/maxPhotoBytes"), x.maxPhotoBytes);
    settings.setValue(QStringLiteral("facebook/appId"), facebook.appId);
    settings.setValue(QStringLiteral("facebook/clientToken"), facebook.clientToken);
    settings.setValue(QStringLiteral("facebook/graphUrl"), facebook.graphUrl);
    settings.setValue(QStringLiteral("facebook/graphVersion"), facebook.graphVersion);
    settings.setValue(QStringLiteral("facebook/scopes"), facebook.scopes);
    settings.setValue(QStringLiteral("facebook/developerUrl"), facebook.developerUrl);
    settings.setValue(QStringLiteral("facebook/pageId"), facebook.pageId);
    settings.setValue(QStringLiteral("facebook/pageName"), facebook.pageName);
    settings.setValue(QStringLiteral("facebook/maxPhotoBytes"), facebook.maxPhotoBytes);
    settings.setValue(QStringLiteral("timeoutMs"), timeoutMs);
    settings.setValue(QStringLiteral("longestRateLimitWaitSeconds"), longestRateLimitWaitSeconds);
}

bool TSShareSettings::isAllowedEndpoint(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QHostAddress host(url.host());
    return !host.isNull() && host.isLoopback();
}
