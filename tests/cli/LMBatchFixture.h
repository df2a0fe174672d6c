#pragma once

#include "LMComposeFixture.h"
#include "LMTextTemplateStore.h"
#include "LMUserDefaults.h"
#include "LMWatermarkPreset.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Photos of mixed types and sizes, the watermarks stored as the window stores them (a
// text template in the user defaults, a preset file), and lumora-batch run as a process.
namespace BatchFixture {

using namespace ComposeFixture;

inline const QString kTemplateText = QStringLiteral("Studio HH");

struct Run {
    int status = -1;
    QString out;
    QString err;
};

inline QString batchProgram()
{
    return QStringLiteral(LUMORA_BATCH_EXE);
}

// The program reads the settings and data this test process writes (the test's own
// folders under its fresh HOME).
inline QProcessEnvironment batchEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return environment;
}

// Runs lumora-batch (or a copy of it) to its end (or a minute).
inline Run runBatch(const QStringList &arguments, const QString &program = batchProgram())
{
    QProcess process;
    process.setProcessEnvironment(batchEnvironment());
    process.start(program, arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// count photos named p00 .. in dir, of four types and three shapes, a few with a
// recorded resolution.
inline QStringList writeMixedPhotos(const QTemporaryDir &dir, int count, const QSize &base = QSize(240, 160))
{
    const char *formats[] = {"PNG", "JPEG", "TIFF", "BMP"};
    const char *extensions[] = {"png", "jpg", "tiff", "bmp"};
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QSize size = i % 3 == 0 ? base : i % 3 == 1 ? base.transposed() : QSize(base.width(), base.width());
        const QString name = QStringLiteral("p%1.%2").arg(i, 2, 10, QLatin1Char('0')).arg(extensions[i % 4]);
        paths << writePhoto(dir, name, size, Qt::white, true, formats[i % 4], i % 5 == 0 ? 11811 : 0);
    }
    return paths;
}

// The text template the window would store from a mark on a photo of 400 x 300.
inline void storeTextTemplate(const QTemporaryDir &dir)
{
    const QString reference = writePhoto(dir, QStringLiteral(".reference.png"), QSize(400, 300));
    LMUserDefaults &defaults = LMUserDefaults::standardUserDefaults();
    LMTextTemplateStore store(defaults);
    store.load();
    if (store.count() == 0) {
        store.addTemplate(*textMark(QRectF(30, 200, 300, 60), kTemplateText, 28.0, QColor(200, 20, 20),
                                    shadow(Qt::black, QSizeF(2, -2), 3)),
                          reference);
        store.save();
        defaults.sync();
    }
}

// A preset of a text and a picture made on a photo of 400 x 300.
inline LMWatermarkPreset preset()
{
    return LMWatermarkPreset({textMark(QRectF(20, 20, 200, 50), QStringLiteral("(c) HH"), 22.0, Qt::blue, noShadow(), 12.0),
                              pictureMark(QRectF(300, 200, 80, 60), solidPicture(QSize(16, 12), Qt::green), 0.6)},
                             QSizeF(400, 300));
}

// The preset with its text outlined, on a plate, in a colour chosen per photo.
inline LMWatermarkPreset legiblePreset()
{
    auto text = textMark(QRectF(30, 120, 260, 70), QStringLiteral("Legible"), 34.0, Qt::blue, noShadow(), -8.0);
    LMTextReadability readability;
    readability.outlined = true;
    readability.outlineWidth = 4.0;
    readability.outlineColor = QColor(250, 250, 0);
    readability.plated = true;
    readability.plateOpacity = 0.6;
    readability.platePadding = 6.0;
    readability.plateRadius = 8.0;
    readability.automaticColor = true;
    text->setReadability(readability);
    return LMWatermarkPreset({text, pictureMark(QRectF(300, 200, 80, 60), solidPicture(QSize(16, 12), Qt::green), 0.6)},
                             QSizeF(400, 300));
}

// The files in folder (not the hidden ones) with the SHA-256 of their bytes.
inline QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> contents;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            contents.insert(name, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
    }
    return contents;
}

inline QStringList hiddenFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

// The manifest's lines in their order, those of one state ("written" or "placing").
inline QList<QJsonObject> manifestLines(const QString &path, const QString &state)
{
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value(QLatin1String("state")).toString() == state)
            lines << object;
    }
    return lines;
}

// The sources the manifest records as written, in their order.
inline QStringList manifestSources(const QString &path)
{
    QStringList sources;
    for (const QJsonObject &line : manifestLines(path, QStringLiteral("written")))
        sources << line.value(QLatin1String("source")).toString();
    return sources;
}

} // namespace BatchFixture
