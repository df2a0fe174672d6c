#pragma once

#include "LMImageItemDataItem.h"

#include <QSizeF>
#include <QString>
#include <QUndoCommand>
#include <memory>
#include <optional>

class LMPhotoDocument;

// A set of watermarks kept in a file (".lumora-preset") for later photos: the watermarks
// of one photo with the nominal size of the photo they were made on, placed on another
// photo by each watermark's own placement. The file is JSON with a format name and a
// version; text keeps its formats (its keyed archive, base64), pictures are embedded as
// PNG. Reading checks everything before anything is made, so a damaged file gives no
// preset at all.
class LMWatermarkPreset
{
public:
    static constexpr QLatin1StringView kFileSuffix{"lumora-preset"};
    static constexpr QLatin1StringView kFormatName{"lumora-watermark-preset"};
    static constexpr int kVersion = 1;
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr int kMaxWatermarks = 256;
    static constexpr int kMaxPictureSide = 16384;
    static constexpr double kMaxCoordinate = 1.0e7;

    LMWatermarkPreset() = default;
    // Clones of the photo's watermarks with the nominal size of its file; none when that
    // size cannot be read (there would be nothing to place by).
    static std::optional<LMWatermarkPreset> fromPhoto(const LMImageItemDataItem &photo, QString *error = nullptr);
    LMWatermarkPreset(const LMWatermarkList &watermarks, const QSizeF &referenceSize);

    // None, with the reason in error, for a file that is missing, too large, not a preset,
    // of a later version or damaged in any part.
    static std::optional<LMWatermarkPreset> read(const QString &path, QString *error = nullptr);
    static std::optional<LMWatermarkPreset> fromJson(const QByteArray &json, QString *error = nullptr);
    // Written through a temporary file, so a failed write leaves what was there.
    bool write(const QString &path, QString *error = nullptr) const;
    QByteArray toJson() const;

    const LMWatermarkList &watermarks() const { return m_watermarks; }
    QSizeF referenceSize() const { return m_referenceSize; }

    // New watermarks for photo, in their order, each placed for the photo's pixel size;
    // those that cannot be placed there are left off.
    LMWatermarkList placedOn(const LMImageItemDataItem &photo) const;
    // One undo step that replaces each target's watermarks by placedOn(target); nullptr
    // when no target is in the document.
    std::unique_ptr<QUndoCommand> command(LMPhotoDocument &document, const LMImageItemList &targets) const;
    bool applyTo(LMPhotoDocument &document, const LMImageItemList &targets) const;

private:
    LMWatermarkList m_watermarks;
    QSizeF m_referenceSize;
};
