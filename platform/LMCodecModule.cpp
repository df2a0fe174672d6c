#include "LMCodecModule.h"

#include "LMCodecInterface.h"
#include "LMJpegCodec.h"
#include "LMVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QThread>

namespace {

QImage decodeJpeg(QIODevice *device, const QSize &atLeast)
{
    return LMJpegCodec::decode(device, atLeast);
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// Whether path is folder or lies below it, symbolic links resolved; false when either
// does not exist.
bool isWithin(const QString &path, const QString &folder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !canonical.isEmpty() && !root.isEmpty() && (canonical == root || canonical.startsWith(root + QLatin1Char('/')));
}

} // namespace

QString LMCodecModule::location(const QString &applicationDir)
{
    if (isWithin(applicationDir, QStringLiteral(LUMORA_BUILD_DIR)))
        return QStringLiteral(LUMORA_BUILT_CODECS);
    return QDir::cleanPath(applicationDir + QLatin1Char('/') + QStringLiteral(LUMORA_INSTALLED_CODECS));
}

LMCodecInterface *LMCodecModule::load(const QString &path, QString *error)
{
    // A relative name would be searched for along the library paths.
    if (QFileInfo(path).isRelative() || !QFileInfo(path).isFile()) {
        *error = QStringLiteral("no such file");
        return nullptr;
    }
    QPluginLoader loader(path);
    const QJsonObject metaData = loader.metaData();
    if (metaData.value(QLatin1String("IID")).toString() != QLatin1String(LMCodecInterface_iid)
        || metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Version")).toString()
            != QLatin1String(kLMVersion)) {
        *error = QStringLiteral("not the codecs module of version %1").arg(QLatin1String(kLMVersion));
        return nullptr;
    }
    QObject *root = loader.instance();
    auto *codecs = qobject_cast<LMCodecInterface *>(root);
    if (!codecs) {
        *error = loader.errorString();
        return nullptr;
    }
    // Made in this thread, which may be a worker's that ends before the process does.
    if (QCoreApplication::instance() && root->thread() != QCoreApplication::instance()->thread())
        root->moveToThread(QCoreApplication::instance()->thread());
    codecs->setJpegDecoder(&decodeJpeg);
    return codecs;
}

LMCodecInterface *LMCodecModule::codecs()
{
    static LMCodecInterface *const loaded = [] {
        const QString path = location(executableFolder());
        QString error;
        LMCodecInterface *codecs = load(path, &error);
        if (!codecs)
            qWarning("The codecs module %s cannot be loaded: %s", qPrintable(path), qPrintable(error));
        return codecs;
    }();
    return loaded;
}
