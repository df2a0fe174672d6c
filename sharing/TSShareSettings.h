#pragma once

#include <QString>
#include <QUrl>

// Every endpoint, version, identifier and limit the component uses, with its default, kept
// in the user settings (group "Sharing"). No identifier is built in: the application
// identifiers are empty until the user sets them in the Sharing Accounts dialog.
struct TSShareSettings {
    struct X {
        QString clientId;
        int callbackPort = 48123;
        QString authorizeUrl = QStringLiteral("https://x.com/i/oauth2/authorize");
        QString tokenUrl = QStringLiteral("https://api.x.com/2/oauth2/token");
        QString mediaUploadUrl = QStringLiteral("https://api.x.com/2/media/upload");
        QString postUrl = QStringLiteral("https://api.x.com/2/tweets");
        QString scopes = QStringLiteral("tweet.read tweet.write users.read media.write offline.access");
        QString developerUrl = QStringLiteral("https://developer.x.com/en/portal/dashboard");
        qint64 maxPhotoBytes = 5'000'000;
        // http://127.0.0.1:PORT/callback, which must be registered with the app exactly.
        QUrl callbackUrl() const;
    };
    struct Facebook {
        QString appId;
        QString clientToken;
        QString graphUrl = QStringLiteral("https://graph.facebook.com");
        QString graphVersion = QStringLiteral("v24.0");
        QString scopes = QStringLiteral("pages_show_list pages_read_engagement pages_manage_posts");
        QString developerUrl = QStringLiteral("https://developers.facebook.com/apps/");
        QString pageId;   // the chosen Page
        QString pageName;
        qint64 maxPhotoBytes = 4'000'000;
        // graphUrl/graphVersion/path
        QUrl graph(const QString &path) const;
    };

    X x;
    Facebook facebook;
    int timeoutMs = 30'000;             // of one request without progress
    int longestRateLimitWaitSeconds = 60;

    static TSShareSettings load();
    void save() const;

    // An endpoint the component may call: https, or plain http to a loopback host only.
    static bool isAllowedEndpoint(const QUrl &url);
};
