#include "LMHelpService.h"

#include "LMUserDefaults.h"
#include "LMWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

QString LMHelpService::helpCopyPath()
{
    const QStringList caches = QStandardPaths::standardLocations(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty())
        return QString();
    return QDir(caches.first()).filePath(QStringLiteral("%1/%2").arg(QLatin1String(kLMHelpFolderName),
                                                                      QLatin1String(kLMHelpFileName)));
}

QString LMHelpService::prepareHelpCopy(const QString &document)
{
    const QString copy = helpCopyPath();
    if (copy.isEmpty())
        return QString();
    if (QFileInfo::exists(document) && !sameContent(document, copy) && QDir().mkpath(QFileInfo(copy).absolutePath()))
        writeCopy(document, copy);
    return QFileInfo(copy).isFile() ? copy : QString();
}

bool LMHelpService::writeCopy(const QString &document, const QString &copy)
{
    QFile source(document);
    QSaveFile target(copy);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    qint64 read = 0;
    while ((read = source.read(buffer, sizeof buffer)) > 0) {
        if (target.write(buffer, read) != read) {
            target.cancelWriting();
            return false;
        }
    }
    if (read < 0) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

bool LMHelpService::openHelp(const QString &document)
{
    const QString copy = prepareHelpCopy(document);
    return !copy.isEmpty() && LMWorkspace::instance().openFile(copy);
}

QUrl LMHelpService::supportPage()
{
    return pageSetting(kLMSupportPageKey, kLMDefaultSupportPage);
}

QUrl LMHelpService::productPage()
{
    return pageSetting(kLMProductPageKey, kLMDefaultProductPage);
}

bool LMHelpService::openSupportPage()
{
    return LMWorkspace::instance().openUrl(supportPage());
}

bool LMHelpService::openProductPage()
{
    return LMWorkspace::instance().openUrl(productPage());
}

QUrl LMHelpService::pageSetting(const char *key, const char *fallback)
{
    const QUrl stored(LMUserDefaults::standardUserDefaults().stringForKey(QLatin1String(key)), QUrl::StrictMode);
    const bool webAddress = stored.isValid() && !stored.host().isEmpty()
                            && (stored.scheme() == QLatin1String("https") || stored.scheme() == QLatin1String("http"));
    return webAddress ? stored : QUrl(QLatin1String(fallback));
}

bool LMHelpService::sameContent(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    while (!a.atEnd()) {
        if (a.read(64 * 1024) != b.read(64 * 1024))
            return false;
    }
    return true;
}
