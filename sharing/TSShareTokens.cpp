#include "TSShareTokens.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// An access token this close to its end is refreshed before it is used.
constexpr int kExpiryMarginSeconds = 60;
} // namespace

bool TSShareXTokens::usable() const
{
    return !accessToken.isEmpty() && expiry.isValid()
        && QDateTime::currentDateTimeUtc().addSecs(kExpiryMarginSeconds) < expiry;
}

QByteArray TSShareXTokens::stored() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), refreshToken}}).toJson(QJsonDocument::Compact);
}

TSShareXTokens TSShareXTokens::fromStored(const QByteArray &secret)
{
    TSShareXTokens tokens;
    tokens.refreshToken = QJsonDocument::fromJson(secret).object().value(QStringLiteral("refresh_token")).toString();
    return tokens;
}

QByteArray TSShareFacebookTokens::stored() const
{
    const QJsonObject object{{QStringLiteral("user_token"), userToken},
                             {QStringLiteral("page_id"), page.id},
                             {QStringLiteral("page_name"), page.name},
                             {QStringLiteral("page_token"), page.accessToken}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

TSShareFacebookTokens TSShareFacebookTokens::fromStored(const QByteArray &secret)
{
    const QJsonObject object = QJsonDocument::fromJson(secret).object();
    TSShareFacebookTokens tokens;
    tokens.userToken = object.value(QStringLiteral("user_token")).toString();
    tokens.page.id = object.value(QStringLiteral("page_id")).toString();
    tokens.page.name = object.value(QStringLiteral("page_name")).toString();
    tokens.page.accessToken = object.value(QStringLiteral("page_token")).toString();
    return tokens;
}

TSShareXTokens TSShareTokens::x() const
{
    std::lock_guard lock(m_mutex);
    return m_x;
}

void TSShareTokens::setX(const TSShareXTokens &tokens)
{
    std::lock_guard lock(m_mutex);
    m_x = tokens;
}

TSShareFacebookTokens TSShareTokens::facebook() const
{
    std::lock_guard lock(m_mutex);
    return m_facebook;
}

void TSShareTokens::setFacebook(const TSShareFacebookTokens &tokens)
{
    std::lock_guard lock(m_mutex);
    m_facebook = tokens;
}
