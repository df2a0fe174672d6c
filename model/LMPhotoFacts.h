#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>

// What a photo tells about itself for the tokens of texts and names: its file, its pixel
// size and the EXIF fields that photographers put into captions. A field the file does
// not have is empty.
struct LMPhotoFacts {
    QString filePath;
    QSize pixelSize;
    // Date taken from EXIF, else the file's modification time.
    QDateTime date;
    QString camera;
    QString lens;
    QString iso;
    QString exposure;
    QString aperture;
    QString focal;
    QString artist;
    QString copyright;

    // Reads the file's EXIF (nothing on a file without it or one that cannot be read).
    static LMPhotoFacts read(const QString &path, const QSize &pixelSize);
};
