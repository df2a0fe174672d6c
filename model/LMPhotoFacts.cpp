#include "LMPhotoFacts.h"

#include "LMExiv2Setup.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <exiv2/exiv2.hpp>

namespace {

QString exifString(const Exiv2::ExifData &exif, const char *key)
{
    const auto pos = exif.findKey(Exiv2::ExifKey(key));
    if (pos == exif.end())
        return {};
    return QString::fromStdString(pos->toString()).trimmed();
}

std::optional<double> exifRational(const Exiv2::ExifData &exif, const char *key)
{
    const auto pos = exif.findKey(Exiv2::ExifKey(key));
    if (pos == exif.end() || pos->count() < 1)
        return std::nullopt;
    const Exiv2::Rational value = pos->toRational(0);
    if (value.second == 0)
        return std::nullopt;
    return double(value.first) / double(value.second);
}

QString exposureText(double seconds)
{
    if (!(seconds > 0.0))
        return {};
    if (seconds < 1.0)
        return QStringLiteral("1/%1 s").arg(std::lround(1.0 / seconds));
    return QStringLiteral("%1 s").arg(seconds, 0, 'g', 3);
}

void readExif(LMPhotoFacts &facts, const Exiv2::ExifData &exif)
{
    const QString make = exifString(exif, "Exif.Image.Make");
    const QString model = exifString(exif, "Exif.Image.Model");
    facts.camera = model.startsWith(make, Qt::CaseInsensitive) || make.isEmpty() ? model : make + QLatin1Char(' ') + model;
    facts.lens = exifString(exif, "Exif.Photo.LensModel");
    facts.iso = exifString(exif, "Exif.Photo.ISOSpeedRatings");
    facts.artist = exifString(exif, "Exif.Image.Artist");
    facts.copyright = exifString(exif, "Exif.Image.Copyright");
    if (const auto seconds = exifRational(exif, "Exif.Photo.ExposureTime"))
        facts.exposure = exposureText(*seconds);
    if (const auto fNumber = exifRational(exif, "Exif.Photo.FNumber"))
        facts.aperture = QStringLiteral("f/%1").arg(*fNumber, 0, 'g', 3);
    if (const auto focal = exifRational(exif, "Exif.Photo.FocalLength"))
        facts.focal = QStringLiteral("%1 mm").arg(*focal, 0, 'g', 4);
    const QDateTime taken = QDateTime::fromString(exifString(exif, "Exif.Photo.DateTimeOriginal"),
                                                  QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (taken.isValid())
        facts.date = taken;
}

} // namespace

LMPhotoFacts LMPhotoFacts::read(const QString &path, const QSize &pixelSize)
{
    LMPhotoFacts facts;
    facts.filePath = path;
    facts.pixelSize = pixelSize;
    facts.date = QFileInfo(path).lastModified();
    lmSetUpExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        readExif(facts, image->exifData());
    } catch (const std::exception &) {
        // No EXIF to tell: the file's own facts stay.
    }
    return facts;
}
