#include "LMMetadataCopier.h"

#include "LMExiv2Setup.h"
#include "LMFileTypes.h"

#include <QFile>
#include <exiv2/exiv2.hpp>

namespace {

std::string nativePath(const QString &path) { return QFile::encodeName(path).toStdString(); }

// Tags of the source's own encoding, which would describe the new file wrongly.
const char *const kEncodingTags[] = {
    "Exif.Image.NewSubfileType", "Exif.Image.SubfileType", "Exif.Image.ImageWidth",
    "Exif.Image.ImageLength", "Exif.Image.BitsPerSample", "Exif.Image.Compression",
    "Exif.Image.PhotometricInterpretation", "Exif.Image.FillOrder", "Exif.Image.StripOffsets",
    "Exif.Image.SamplesPerPixel", "Exif.Image.RowsPerStrip", "Exif.Image.StripByteCounts",
    "Exif.Image.PlanarConfiguration", "Exif.Image.Predictor", "Exif.Image.TileWidth",
    "Exif.Image.TileLength", "Exif.Image.TileOffsets", "Exif.Image.TileByteCounts",
    "Exif.Image.SubIFDs", "Exif.Image.ExtraSamples", "Exif.Image.SampleFormat",
    "Exif.Image.JPEGInterchangeFormat", "Exif.Image.JPEGInterchangeFormatLength",
    "Exif.Image.YCbCrCoefficients", "Exif.Image.YCbCrSubSampling", "Exif.Image.YCbCrPositioning",
    "Exif.Image.InterColorProfile", "Exif.Photo.InteroperabilityTag",
};

void eraseKey(Exiv2::ExifData &exif, const char *key)
{
    auto pos = exif.findKey(Exiv2::ExifKey(key));
    if (pos != exif.end())
        exif.erase(pos);
}

void setIfPresent(Exiv2::ExifData &exif, const char *key, uint32_t value)
{
    auto pos = exif.findKey(Exiv2::ExifKey(key));
    if (pos != exif.end())
        pos->setValue(std::to_string(value));
}

// Tags that describe compressed data only, wrong in an uncompressed file.
const char *const kCompressedOnlyTags[] = {"Exif.Photo.ComponentsConfiguration", "Exif.Photo.CompressedBitsPerPixel"};

bool isUncompressed(const QString &saveType)
{
    return saveType.compare(QLatin1String("tiff"), Qt::CaseInsensitive) == 0;
}

Exiv2::ExifData cleanedExif(Exiv2::ExifData exif, const QSize &pixelSize, const QString &saveType,
                            bool upright = true)
{
    Exiv2::ExifThumb(exif).erase();
    for (const char *key : kEncodingTags)
        eraseKey(exif, key);
    if (isUncompressed(saveType))
        for (const char *key : kCompressedOnlyTags)
            eraseKey(exif, key);
    if (!exif.empty() && upright)
        exif["Exif.Image.Orientation"] = uint16_t(1);
    setIfPresent(exif, "Exif.Photo.PixelXDimension", uint32_t(pixelSize.width()));
    setIfPresent(exif, "Exif.Photo.PixelYDimension", uint32_t(pixelSize.height()));
    return exif;
}

Exiv2::XmpData cleanedXmp(Exiv2::XmpData xmp, bool upright = true)
{
    auto pos = xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"));
    if (pos != xmp.end() && upright)
        pos->setValue("1");
    for (const char *key : {"Xmp.tiff.ImageWidth", "Xmp.tiff.ImageLength", "Xmp.exif.PixelXDimension",
                            "Xmp.exif.PixelYDimension"}) {
        auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end())
            xmp.erase(it);
    }
    return xmp;
}

} // namespace

struct LMMetadataCopier::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    QByteArray icc;
    QByteArray comment;
};

LMMetadataCopier::LMMetadataCopier(const QString &sourcePath)
    : d(std::make_unique<Data>())
{
    if (sourcePath.isEmpty())
        return;
    lmSetUpExiv2();
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(nativePath(sourcePath));
        image->readMetadata();
        d->exif = image->exifData();
        d->iptc = image->iptcData();
        d->xmp = image->xmpData();
        d->comment = QByteArray::fromStdString(image->comment());
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf *icc = image->iccProfile();
            d->icc = QByteArray(reinterpret_cast<const char *>(icc->pData_), int(icc->size_));
        }
    } catch (const std::exception &) {
        // An unreadable source simply has nothing to copy.
    }
}

LMMetadataCopier::~LMMetadataCopier() = default;

bool LMMetadataCopier::isEmpty() const
{
    return d->exif.empty() && d->iptc.empty() && d->xmp.empty() && d->icc.isEmpty() && d->comment.isEmpty();
}

QByteArray LMMetadataCopier::iccProfile() const
{
    return d->icc;
}

bool LMMetadataCopier::formatHoldsMetadata(const QString &saveType)
{
    const LMFileTypes::SaveFormat *format = LMFileTypes::saveFormatForExtension(saveType);
    return format && format->carriesMetadata;
}

bool LMMetadataCopier::writeTo(const QString &targetPath, const QString &saveType, const QSize &pixelSize) const
{
    if (isEmpty() || !formatHoldsMetadata(saveType))
        return true;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(nativePath(targetPath));
        image->readMetadata();
        image->setExifData(cleanedExif(d->exif, pixelSize, saveType));
        image->setIptcData(d->iptc);
        image->setXmpData(cleanedXmp(d->xmp));
        if (!d->comment.isEmpty() && (image->checkMode(Exiv2::mdComment) & Exiv2::amWrite))
            image->setComment(d->comment.toStdString());
        // This exiv2 writes a PNG profile under an empty name, which readers drop; PNG
        // profiles come from the encoder only.
        const bool png = saveType.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
        if (!png && !image->iccProfileDefined() && !d->icc.isEmpty()) {
            Exiv2::DataBuf icc(reinterpret_cast<const Exiv2::byte *>(d->icc.constData()), long(d->icc.size()));
            image->setIccProfile(icc, false);
        }
        image->writeMetadata();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool LMMetadataCopier::embedded(const QSize &pixelSize, const QString &saveType, LMEmbeddedMetadata *metadata,
                                Orientation orientation) const
{
    const bool upright = orientation == Orientation::Upright;
    *metadata = {};
    const auto bytes = [](const auto *data, size_t size) {
        return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    };
    try {
        if (!d->exif.empty()) {
            Exiv2::Blob blob;
            Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, cleanedExif(d->exif, pixelSize, saveType, upright));
            metadata->exif = bytes(blob.data(), blob.size());
        }
        if (!d->xmp.empty()) {
            std::string packet;
            if (Exiv2::XmpParser::encode(packet, cleanedXmp(d->xmp, upright), Exiv2::XmpParser::useCompactFormat) > 1)
                return false;
            metadata->xmp = QByteArray::fromStdString(packet);
        }
        if (!d->iptc.empty()) {
            const Exiv2::DataBuf records = Exiv2::IptcParser::encode(d->iptc);
            metadata->iptc = bytes(records.pData_, size_t(records.size_));
            const Exiv2::DataBuf irb = Exiv2::Photoshop::setIptcIrb(nullptr, 0, d->iptc);
            metadata->photoshop = bytes(irb.pData_, size_t(irb.size_));
        }
    } catch (const std::exception &) {
        return false;
    }
    metadata->comment = d->comment;
    metadata->icc = d->icc;
    return true;
}
