#include "LMImageHandlers.h"

#include <QCborArray>
#include <QCborMap>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImageIOPlugin>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <mutex>

namespace {

constexpr char kImagePluginIid[] = "org.qt-project.Qt.QImageIOHandlerFactoryInterface";

QStringList formatKeys(const QJsonObject &metaData)
{
    if (metaData.value(QLatin1String("IID")).toString() != QLatin1String(kImagePluginIid))
        return {};
    QStringList keys;
    for (const QJsonValue &key : metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray())
        keys.append(key.toString());
    return keys;
}

// Which plugin reads which format. Plugin files are only loaded when a format of theirs
// is first asked for; the first plugin found for a key wins, as in Qt's own search.
class PluginIndex
{
public:
    static PluginIndex &instance()
    {
        static PluginIndex *index = new PluginIndex;
        return *index;
    }

    QImageIOPlugin *pluginFor(const QByteArray &format)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto loaded = m_loaded.constFind(format);
        if (loaded != m_loaded.cend())
            return *loaded;
        QImageIOPlugin *plugin = nullptr;
        if (const auto file = m_files.constFind(format); file != m_files.cend())
            plugin = qobject_cast<QImageIOPlugin *>(QPluginLoader(*file).instance());
        // Qt's own loader, which shares the instance, moves it to the main thread and can
        // only do so from the thread it lives in: this one, now.
        if (plugin && !plugin->parent() && QCoreApplication::instance())
            plugin->moveToThread(QCoreApplication::instance()->thread());
        m_loaded.insert(format, plugin);
        return plugin;
    }

private:
    PluginIndex()
    {
        for (const QStaticPlugin &plugin : QPluginLoader::staticPlugins()) {
            const QStringList keys = formatKeys(plugin.metaData());
            if (keys.isEmpty())
                continue;
            auto *instance = qobject_cast<QImageIOPlugin *>(plugin.instance());
            for (const QString &key : keys)
                m_loaded.insert(key.toLatin1(), instance);
        }
        for (const QString &folder : QCoreApplication::libraryPaths()) {
            const QDir dir(folder + QLatin1String("/imageformats"));
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                const QString path = dir.filePath(name);
                if (!QLibrary::isLibrary(path))
                    continue;
                for (const QString &key : formatKeys(QPluginLoader(path).metaData())) {
                    const QByteArray format = key.toLatin1();
                    if (!m_loaded.contains(format) && !m_files.contains(format))
                        m_files.insert(format, path);
                }
            }
        }
    }

    std::mutex m_mutex;
    QHash<QByteArray, QString> m_files;
    QHash<QByteArray, QImageIOPlugin *> m_loaded;  // null: no plugin reads the format
};

} // namespace

std::unique_ptr<QImageIOHandler> LMImageHandlers::create(QIODevice *device, const QByteArray &format)
{
    QImageIOPlugin *plugin = PluginIndex::instance().pluginFor(format);
    if (!plugin || !device || !(plugin->capabilities(device, format) & QImageIOPlugin::CanRead))
        return nullptr;
    std::unique_ptr<QImageIOHandler> handler(plugin->create(device, format));
    if (handler)
        handler->setFormat(format);
    return handler;
}
