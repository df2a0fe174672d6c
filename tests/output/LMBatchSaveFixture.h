#pragma once

#include "LMBatchSave.h"
#include "LMImageIO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Source photos and a target folder for batch save tests, and the run collecting its lines.
namespace LMBatchSaveFixture {

// Photos made in a temporary folder, each a flat colour of its own size.
struct PhotoFolder {
    QTemporaryDir sources;
    QTemporaryDir target;

    QString addPhoto(const QString &relativePath, QSize size = QSize(48, 32), QColor color = Qt::darkCyan)
    {
        const QString path = sources.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QByteArray format = QFileInfo(path).suffix().toLower() == "png" ? "png" : "jpeg";
        if (!image.save(path, format.constData()))
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

    QString addGarbage(const QString &name)
    {
        const QString path = sources.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("not a picture at all") < 0)
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

    void occupy(const QString &name, const QByteArray &bytes = "occupied")
    {
        QFile file(target.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
            qFatal("cannot write %s", qPrintable(name));
    }

    QStringList targetEntries() const
    {
        return QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

inline QList<LMBatchSave::Photo> photosFor(const QStringList &paths)
{
    QList<LMBatchSave::Photo> photos;
    for (const QString &path : paths)
        photos.append({path, [path] { return LMImageIO::decode(path); }, QSize()});
    return photos;
}

inline LMSaveOptions options(bool keep, const QString &name, int formatIndex)
{
    LMSaveOptions o;
    o.keepFileName = keep;
    o.commonName = name;
    o.formatIndex = formatIndex;
    return o;
}

inline QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

inline QList<QVariantList> runCollecting(LMBatchSave &save, LMBatchSave::Outcome *outcome,
                                  const std::atomic<bool> &cancel = std::atomic<bool>(false))
{
    QList<QVariantList> messages;
    *outcome = save.saveData(cancel, [&](const QVariantList &m) { messages << m; });
    return messages;
}

} // namespace LMBatchSaveFixture
