#include "LMWorkspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <atomic>

namespace {

std::atomic<LMWorkspace *> g_replacement{nullptr};

constexpr int kShowItemsTimeoutMs = 3000;

// A session someone sits at: a real windowing platform and a display to show things on.
bool hasDesktopSession()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

QStringList parentFolders(const QStringList &paths)
{
    QStringList folders;
    QSet<QString> seen;
    for (const QString &path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << folder;
        }
    }
    return folders;
}

void openFolders(const QStringList &folders)
{
    for (const QString &folder : folders)
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

LMWorkspace::~LMWorkspace() = default;

LMWorkspace &LMWorkspace::instance()
{
    static LMWorkspace desktop;
    LMWorkspace *replacement = g_replacement.load();
    return replacement ? *replacement : desktop;
}

void LMWorkspace::setInstance(LMWorkspace *workspace)
{
    g_replacement.store(workspace);
}

bool LMWorkspace::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool LMWorkspace::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void LMWorkspace::showFiles(const QStringList &paths)
{
    if (paths.isEmpty() || !hasDesktopSession())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QStringList folders = parentFolders(paths);
    if (!bus.isConnected()) {
        openFolders(folders);
        return;
    }
    QStringList uris;
    for (const QString &path : paths)
        uris << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folders](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openFolders(folders);
        done->deleteLater();
    });
}
