#pragma once

#include "LMEmbeddedMetadata.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <memory>

// Carries a photo's EXIF, IPTC and XMP metadata and its ICC colour profile over to a
// file written from it. The written pixels are upright and newly encoded, so the copy
// says orientation 1, gives the new pixel size and drops the embedded thumbnail and the
// tags that described the source's own encoding.
class LMMetadataCopier
{
public:
    // Reads the source's metadata; a file without any (or unreadable) copies nothing.
    explicit LMMetadataCopier(const QString &sourcePath);
    ~LMMetadataCopier();
    LMMetadataCopier(const LMMetadataCopier &) = delete;
    LMMetadataCopier &operator=(const LMMetadataCopier &) = delete;

    bool isEmpty() const;
    QByteArray iccProfile() const;

    // Whether files of this save type can carry the metadata we write into them.
    static bool formatHoldsMetadata(const QString &saveType);

    // Writes the metadata into target, an image file of saveType whose pixels are
    // pixelSize. A profile the encoder embedded already is kept. False on failure, the
    // file then being as it was.
    bool writeTo(const QString &targetPath, const QString &saveType, const QSize &pixelSize) const;

    // The same metadata, as writeTo() would leave it, in blocks for an encoder to write as it
    // encodes. False when a block cannot be encoded; writeTo() then serves. For pixels
    // written as the source stores them (not turned upright), StoredOrientation keeps the
    // source's orientation.
    enum class Orientation { Upright, StoredOrientation };
    bool embedded(const QSize &pixelSize, const QString &saveType, LMEmbeddedMetadata *metadata,
                  Orientation orientation = Orientation::Upright) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};
