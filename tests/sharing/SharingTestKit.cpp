#include "SharingTestKit.h"

#include "TSShareSocial.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>
#include <atomic>
#include <thread>

void RecordingDelegate::shareSocialGetAccessTokenComplete(TSShareSocial *, const QVariantMap &result)
{
    calls.append({QStringLiteral("token"), result});
}

void RecordingDelegate::shareSocialWillShowAuthenticationWnd(TSShareSocial *)
{
    calls.append({QStringLiteral("window"), {}});
}

void RecordingDelegate::shareSocialAuthenticationComplete(TSShareSocial *, const QVariantMap &result)
{
    calls.append({QStringLiteral("authentication"), result});
}

bool RecordingDelegate::ended() const
{
    return !calls.isEmpty() && calls.last().name != QLatin1String("window");
}

void TestBrowser::open(const QUrl &url)
{
    opened.append(url);
    if (!followRedirects || !url.path().endsWith(QLatin1String("/authorize")))
        return;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        reply->deleteLater();
        QUrl callback = QUrl::fromEncoded(reply->rawHeader("Location"));
        if (!callback.isValid() || callback.isEmpty())
            return;
        callback.setHost(callbackHost);
        QNetworkReply *answer = m_network.get(QNetworkRequest(callback));
        QObject::connect(answer, &QNetworkReply::finished, answer, [this, answer] {
            answer->deleteLater();
            callbackFailed = answer->error() != QNetworkReply::NoError;
            callbackPage = answer->readAll();
        });
    });
}

std::mutex LogCapture::s_mutex;
QStringList LogCapture::s_lines;
QtMessageHandler LogCapture::s_previous = nullptr;

void LogCapture::install()
{
    s_previous = qInstallMessageHandler(&LogCapture::handler);
}

QStringList LogCapture::lines()
{
    std::lock_guard lock(s_mutex);
    return s_lines;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        std::lock_guard lock(s_mutex);
        s_lines.append(QString::fromLatin1(context.category ? context.category : "") + QLatin1String(": ") + message);
    }
    if (s_previous)
        s_previous(type, context, message);
}

namespace SharingTestKit {

QRect watermarkRect()
{
    return QRect(400, 300, 160, 100);
}

QImage composedPhoto(const QSize &size)
{
    QImage photo(size, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(200, 220, 120));
    painter.fillRect(photo.rect(), gradient);
    painter.fillRect(watermarkRect(), QColor(230, 20, 20));
    painter.end();
    return photo;
}

QImage noisePhoto(const QSize &size)
{
    QImage photo(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return photo;
}

QString uploadOnWorker(const QImage &photo, int toSocial)
{
    QString result;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        result = TSShareSocial::shareSocial()->uploadNSImage(photo, toSocial);
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    return result;
}

QStringList filesContaining(const QString &folder, const QString &text)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            found.append(file.fileName());
    }
    return found;
}

QWidget *visibleWindow(const QString &objectName)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == objectName)
            return widget;
    }
    return nullptr;
}

} // namespace SharingTestKit
