#pragma once

#include "LMBatchSave.h"
#include "LMImageIO.h"
#include "LMPhotoRun.h"
#include "LMRunPhaseText.h"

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

inline QList<LMRunPhoto> photosFor(const QStringList &paths)
{
    QList<LMRunPhoto> photos;
    for (const QString &path : paths)
        photos.append({path, [path] { return LMImageIO::decode(path); }, QSize()});
    return photos;
}

inline LMSaveOptions options(bool keep, const QString &name, const QString &fileType)
{
    LMSaveOptions o;
    o.keepFileName = keep;
    o.commonName = name;
    o.fileType = fileType;
    return o;
}

inline QStringList fileNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

// A photo's event as the sheet's phase message: the phase's name, the file name, the text
// and, once the photo is done, the progress.
inline QVariantList phaseMessage(const LMPhotoRunEvent &event)
{
    using Phase = LMPhotoRunEvent::Phase;
    static const char *const names[] = {"LMInitUpload", "LMBeginUpload", "LMProcessUpload", "LMEndUpload"};
    QVariantList message{QString::fromLatin1(names[int(event.phase)])};
    if (event.phase == Phase::Begin || event.phase == Phase::Process)
        message << event.fileName;
    message << LMRunPhaseText::text(event);
    if (event.phase == Phase::Process)
        message << event.percentDone;
    return message;
}

// A save over photos, run on the calling thread.
struct SaveRun {
    LMBatchSave save;
    LMPhotoRun run;
    LMPhotoRun::Summary summary;

    SaveRun(const QString &folder, const LMSaveOptions &options, QList<LMRunPhoto> photos,
            QList<qint64> selection = {})
        : save(folder, options, std::move(selection))
        , run(std::move(photos))
    {
    }
    // Runs the save; the photos' lines as the sheet's phase messages.
    QList<QVariantList> collect()
    {
        QList<QVariantList> messages;
        summary = run.run(save, [&](const LMPhotoRunEvent &event) {
            if (event.phase == LMPhotoRunEvent::Phase::Begin || event.phase == LMPhotoRunEvent::Phase::Process)
                messages << phaseMessage(event);
        });
        return messages;
    }
};

} // namespace LMBatchSaveFixture
