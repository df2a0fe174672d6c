#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <mutex>

struct TSShareXTokens {
    QString accessToken;
    QString refreshToken; // rotates on every refresh
    QDateTime expiry;

    bool usable() const;
    // What the secret service keeps: the refresh token alone.
    QByteArray stored() const;
    static TSShareXTokens fromStored(const QByteArray &secret);
};

struct TSShareFacebookPage {
    QString id;
    QString name;
    QString accessToken;
};

struct TSShareFacebookTokens {
    QString userToken;
    TSShareFacebookPage page;

    bool usable() const { return !page.accessToken.isEmpty() && !page.id.isEmpty(); }
    QByteArray stored() const;
    static TSShareFacebookTokens fromStored(const QByteArray &secret);
};

// The tokens of the run, in memory only, shared by the main thread (sign-in) and the
// upload thread (uploads, refresh).
class TSShareTokens
{
public:
    TSShareXTokens x() const;
    void setX(const TSShareXTokens &tokens);
    TSShareFacebookTokens facebook() const;
    void setFacebook(const TSShareFacebookTokens &tokens);

private:
    mutable std::mutex m_mutex;
    TSShareXTokens m_x;
    TSShareFacebookTokens m_facebook;
};
