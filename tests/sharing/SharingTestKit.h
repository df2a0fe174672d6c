#pragma once

#include "TSShareSocialDelegate.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <mutex>

class QWidget;

// The delegate of the tests: records each callback with its result, in order.
class RecordingDelegate : public TSShareSocialDelegate
{
public:
    struct Call {
        QString name; // "token", "window" or "authentication"
        QVariantMap result;
    };

    void shareSocialGetAccessTokenComplete(TSShareSocial *, const QVariantMap &result) override;
    void shareSocialWillShowAuthenticationWnd(TSShareSocial *) override;
    void shareSocialAuthenticationComplete(TSShareSocial *, const QVariantMap &result) override;

    // The last callback, once a request has ended ("token" or "authentication").
    bool ended() const;
    QList<Call> calls;
};

// Stands in for the user's browser: asks the authorize address and follows its redirect
// to the callback, which it may send to another loopback address instead.
class TestBrowser
{
public:
    void open(const QUrl &url);

    bool followRedirects = true;
    QString callbackHost = QStringLiteral("127.0.0.1");
    QList<QUrl> opened;
    bool callbackFailed = false;
    QByteArray callbackPage;

private:
    QNetworkAccessManager m_network;
};

// Every message of the process, for the search for tokens.
class LogCapture
{
public:
    static void install();
    static QStringList lines();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static std::mutex s_mutex;
    static QStringList s_lines;
    static QtMessageHandler s_previous;
};

namespace SharingTestKit {

// A composed photo: a gradient with an opaque red watermark at watermarkRect().
QImage composedPhoto(const QSize &size = QSize(640, 480));
QRect watermarkRect();
// Noise that JPEG cannot squeeze.
QImage noisePhoto(const QSize &size);

// Runs an upload on a thread of its own, as the application does, while this thread
// keeps serving the fake provider.
QString uploadOnWorker(const QImage &photo, int toSocial);

// Every file under folder whose bytes contain text.
QStringList filesContaining(const QString &folder, const QString &text);

// The visible top-level window with that object name.
QWidget *visibleWindow(const QString &objectName);

} // namespace SharingTestKit
