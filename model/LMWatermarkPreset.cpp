#include "LMWatermarkPreset.h"

#include "LMImageIO.h"
#include "LMImageWatermarkItem.h"
#include "LMInsertWatermarkCommand.h"
#include "LMKeyedArchive.h"
#include "LMPhotoDocument.h"
#include "LMRemoveWatermarkCommand.h"
#include "LMTextWatermarkItem.h"
#include "LMWatermarkVisitor.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("LMWatermarkPreset", text);
}

// Thrown inside reading only; read() turns it into its error text.
struct Refusal {
    QString reason;
};

[[noreturn]] void refuse(const QString &reason)
{
    throw Refusal{reason};
}

double finiteNumber(const QJsonValue &value, double limit, const char *what)
{
    if (!value.isDouble())
        refuse(tr("%1 is missing or not a number.").arg(QLatin1String(what)));
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::abs(number) > limit)
        refuse(tr("%1 is out of range.").arg(QLatin1String(what)));
    return number;
}

QJsonArray rectToJson(const QRectF &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

QRectF rectFromJson(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 4)
        refuse(tr("A watermark's rectangle is damaged."));
    const double limit = LMWatermarkPreset::kMaxCoordinate;
    const QRectF rect(finiteNumber(array[0], limit, "A rectangle's x"), finiteNumber(array[1], limit, "A rectangle's y"),
                      finiteNumber(array[2], limit, "A rectangle's width"),
                      finiteNumber(array[3], limit, "A rectangle's height"));
    if (rect.width() < 0.0 || rect.height() < 0.0)
        refuse(tr("A watermark's rectangle has a negative size."));
    return rect;
}

QJsonObject shadowToJson(const LMShadow &shadow)
{
    return {{QStringLiteral("color"), shadow.color.name(QColor::HexArgb)},
            {QStringLiteral("offsetWidth"), shadow.offset.width()},
            {QStringLiteral("offsetHeight"), shadow.offset.height()},
            {QStringLiteral("blurRadius"), shadow.blurRadius}};
}

LMShadow shadowFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        refuse(tr("A watermark's shadow is damaged."));
    const QJsonObject object = value.toObject();
    LMShadow shadow;
    shadow.color = QColor::fromString(object.value(QStringLiteral("color")).toString());
    if (!shadow.color.isValid())
        refuse(tr("A shadow's colour is damaged."));
    const double limit = LMWatermarkPreset::kMaxCoordinate;
    shadow.offset = QSizeF(finiteNumber(object.value(QStringLiteral("offsetWidth")), limit, "A shadow's offset"),
                           finiteNumber(object.value(QStringLiteral("offsetHeight")), limit, "A shadow's offset"));
    shadow.blurRadius = finiteNumber(object.value(QStringLiteral("blurRadius")), limit, "A shadow's blur");
    if (shadow.blurRadius < 0.0)
        refuse(tr("A shadow's blur is negative."));
    return shadow;
}

QJsonObject placementToJson(const LMPlacement &placement)
{
    return {{QStringLiteral("mode"), placement.isAnchored() ? QStringLiteral("anchored") : QStringLiteral("scaled")},
            {QStringLiteral("cell"), placement.cell},
            {QStringLiteral("marginPercent"), placement.marginPercent},
            {QStringLiteral("sizePercent"), placement.sizePercent}};
}

// Optional: a preset without it places by the kinds' rules.
LMPlacement placementFromJson(const QJsonValue &value)
{
    if (value.isUndefined())
        return {};
    const QJsonObject object = value.toObject();
    const QString mode = object.value(QStringLiteral("mode")).toString();
    if (!value.isObject() || (mode != QLatin1String("anchored") && mode != QLatin1String("scaled")))
        refuse(tr("A watermark's placement is damaged."));
    LMPlacement placement;
    placement.mode = mode == QLatin1String("anchored") ? LMPlacement::Mode::Anchored : LMPlacement::Mode::Scaled;
    const double cell = finiteNumber(object.value(QStringLiteral("cell")), LMPlacement::kCellCount - 1, "A placement's cell");
    if (cell < 0 || cell != std::floor(cell))
        refuse(tr("A placement's cell is out of range."));
    placement.cell = int(cell);
    placement.marginPercent = finiteNumber(object.value(QStringLiteral("marginPercent")), LMPlacement::kMaxPercent,
                                           "A placement's margin");
    placement.sizePercent = finiteNumber(object.value(QStringLiteral("sizePercent")), LMPlacement::kMaxPercent,
                                         "A placement's size");
    if (placement.marginPercent < 0.0 || placement.sizePercent <= 0.0)
        refuse(tr("A placement's margin or size is out of range."));
    return placement;
}

QByteArray base64FromJson(const QJsonValue &value, const char *what)
{
    if (!value.isString())
        refuse(tr("%1 is missing.").arg(QLatin1String(what)));
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        refuse(tr("%1 is damaged.").arg(QLatin1String(what)));
    return *decoded;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!image.isNull())
        writer.write(image);
    return bytes;
}

QImage pictureFromPng(const QByteArray &png)
{
    if (png.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Read as PNG alone: guessing would load and ask every image plugin installed first.
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > LMWatermarkPreset::kMaxPictureSide
        || size.height() > LMWatermarkPreset::kMaxPictureSide)
        refuse(tr("A picture is damaged or larger than %1 pixels a side.").arg(LMWatermarkPreset::kMaxPictureSide));
    QImage image = reader.read();
    if (image.isNull())
        refuse(tr("A picture cannot be decoded: %1").arg(reader.errorString()));
    return image;
}

// Each kind's own fields; a kind a preset cannot hold leaves the object without a kind.
class PresetFieldsWriter : public LMWatermarkVisitor
{
public:
    explicit PresetFieldsWriter(QJsonObject &object)
        : m_object(object)
    {
    }
    void visit(const LMTextWatermarkItem &text) override
    {
        m_object.insert(QStringLiteral("kind"), QStringLiteral("text"));
        m_object.insert(QStringLiteral("text"),
                        QString::fromLatin1(LMKeyedArchiver::archivedDataWithRootObject(text).toBase64()));
    }
    void visit(const LMImageWatermarkItem &picture) override
    {
        m_object.insert(QStringLiteral("kind"), QStringLiteral("image"));
        m_object.insert(QStringLiteral("opacity"), picture.transparency());
        m_object.insert(QStringLiteral("path"), picture.imagePath());
        m_object.insert(QStringLiteral("png"), QString::fromLatin1(pngOf(picture.image()).toBase64()));
    }
    void visitOther(const LMWatermarkBaseItem &) override {}

private:
    QJsonObject &m_object;
};

QJsonObject watermarkToJson(const LMWatermarkBaseItem &watermark)
{
    QJsonObject object{{QStringLiteral("rect"), rectToJson(watermark.waterInPhotoRect())},
                       {QStringLiteral("angle"), watermark.photoRotDegree()},
                       {QStringLiteral("shadow"), shadowToJson(watermark.photoShadow())},
                       {QStringLiteral("placement"), placementToJson(watermark.placement())}};
    PresetFieldsWriter writer(object);
    watermark.accept(writer);
    return object;
}

// Whether every watermark is of a kind a preset holds.
bool presetHoldsEvery(const LMWatermarkList &watermarks)
{
    struct Check : LMWatermarkVisitor {
        bool held = true;
        void visit(const LMTextWatermarkItem &) override {}
        void visit(const LMImageWatermarkItem &) override {}
        void visitOther(const LMWatermarkBaseItem &) override { held = false; }
    } check;
    for (const std::shared_ptr<LMWatermarkBaseItem> &watermark : watermarks)
        watermark->accept(check);
    return check.held;
}

std::shared_ptr<LMWatermarkBaseItem> watermarkFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        refuse(tr("A watermark is damaged."));
    const QJsonObject object = value.toObject();
    const QString kind = object.value(QStringLiteral("kind")).toString();
    std::shared_ptr<LMWatermarkBaseItem> watermark;
    if (kind == QLatin1String("text")) {
        watermark = LMKeyedUnarchiver::unarchiveObjectOfClassWithData<LMTextWatermarkItem>(
            base64FromJson(object.value(QStringLiteral("text")), "A text"));
        if (!watermark)
            refuse(tr("A text cannot be read."));
    } else if (kind == QLatin1String("image")) {
        auto picture = std::make_shared<LMImageWatermarkItem>();
        const double opacity = finiteNumber(object.value(QStringLiteral("opacity")), 1.0, "A picture's opacity");
        if (opacity < 0.0)
            refuse(tr("A picture's opacity is negative."));
        picture->setTransparency(opacity);
        picture->setImagePath(object.value(QStringLiteral("path")).toString());
        picture->setImage(pictureFromPng(base64FromJson(object.value(QStringLiteral("png")), "A picture")));
        watermark = picture;
    } else {
        refuse(tr("A watermark is of an unknown kind \"%1\".").arg(kind.left(40)));
    }
    watermark->setWaterInPhotoRect(rectFromJson(object.value(QStringLiteral("rect"))));
    watermark->setPhotoRotDegree(finiteNumber(object.value(QStringLiteral("angle")), 1.0e6, "An angle"));
    watermark->setPhotoShadow(shadowFromJson(object.value(QStringLiteral("shadow"))));
    watermark->setPlacement(placementFromJson(object.value(QStringLiteral("placement"))));
    return watermark;
}

} // namespace

LMWatermarkPreset::LMWatermarkPreset(const LMWatermarkList &watermarks, const QSizeF &referenceSize)
    : m_referenceSize(referenceSize)
{
    for (const std::shared_ptr<LMWatermarkBaseItem> &watermark : watermarks) {
        if (watermark)
            m_watermarks.append(watermark->clone());
    }
}

std::optional<LMWatermarkPreset> LMWatermarkPreset::fromPhoto(const LMImageItemDataItem &photo, QString *error)
{
    const QSizeF size = LMImageIO::nominalSize(photo.pathFile());
    if (!(size.width() > 0.0 && size.height() > 0.0)) {
        if (error)
            *error = tr("The photo \"%1\" can no longer be read.").arg(photo.pathFile());
        return std::nullopt;
    }
    if (!presetHoldsEvery(photo.arrWaterObj())) {
        if (error)
            *error = tr("The photo \"%1\" has a watermark of a kind a preset cannot keep.").arg(photo.pathFile());
        return std::nullopt;
    }
    return LMWatermarkPreset(photo.arrWaterObj(), size);
}

std::optional<LMWatermarkPreset> LMWatermarkPreset::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = tr("The preset cannot be opened: %1").arg(file.errorString());
        return std::nullopt;
    }
    if (file.size() > kMaxFileBytes) {
        if (error)
            *error = tr("The preset is larger than %1 MB.").arg(kMaxFileBytes / (1024 * 1024));
        return std::nullopt;
    }
    return fromJson(file.read(kMaxFileBytes + 1), error);
}

std::optional<LMWatermarkPreset> LMWatermarkPreset::fromJson(const QByteArray &json, QString *error)
{
    try {
        if (json.size() > kMaxFileBytes)
            refuse(tr("The preset is larger than %1 MB.").arg(kMaxFileBytes / (1024 * 1024)));
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
        if (document.isNull() || !document.isObject())
            refuse(tr("The file is not a watermark preset (%1).").arg(parseError.errorString()));
        const QJsonObject root = document.object();
        if (root.value(QStringLiteral("format")).toString() != kFormatName)
            refuse(tr("The file is not a watermark preset."));
        const double version = finiteNumber(root.value(QStringLiteral("version")), 1.0e6, "The version");
        if (version < 1.0 || version > kVersion)
            refuse(tr("The preset was written by a later version of Lumora (%1).").arg(version));
        const QJsonArray size = root.value(QStringLiteral("photoSize")).toArray();
        if (size.size() != 2)
            refuse(tr("The preset's photo size is damaged."));
        const QSizeF referenceSize(finiteNumber(size[0], kMaxCoordinate, "The photo width"),
                                   finiteNumber(size[1], kMaxCoordinate, "The photo height"));
        if (!(referenceSize.width() > 0.0 && referenceSize.height() > 0.0))
            refuse(tr("The preset's photo size is not positive."));
        const QJsonValue list = root.value(QStringLiteral("watermarks"));
        if (!list.isArray())
            refuse(tr("The preset's watermark list is damaged."));
        if (list.toArray().size() > kMaxWatermarks)
            refuse(tr("The preset holds more than %1 watermarks.").arg(kMaxWatermarks));
        LMWatermarkPreset preset;
        preset.m_referenceSize = referenceSize;
        for (const QJsonValue &entry : list.toArray())
            preset.m_watermarks.append(watermarkFromJson(entry));
        return preset;
    } catch (const Refusal &refusal) {
        if (error)
            *error = refusal.reason;
        return std::nullopt;
    }
}

QByteArray LMWatermarkPreset::toJson() const
{
    QJsonArray list;
    for (const std::shared_ptr<LMWatermarkBaseItem> &watermark : m_watermarks) {
        const QJsonObject object = watermarkToJson(*watermark);
        if (object.contains(QStringLiteral("kind")))
            list.append(object);
    }
    const QJsonObject root{{QStringLiteral("format"), QString(kFormatName)},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("photoSize"), QJsonArray{m_referenceSize.width(), m_referenceSize.height()}},
                           {QStringLiteral("watermarks"), list}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool LMWatermarkPreset::write(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson()) < 0 || !file.commit()) {
        if (error)
            *error = tr("The preset cannot be written: %1").arg(file.errorString());
        return false;
    }
    return true;
}

LMWatermarkList LMWatermarkPreset::placedOn(const LMImageItemDataItem &photo) const
{
    LMWatermarkList placed;
    for (const std::shared_ptr<LMWatermarkBaseItem> &watermark : m_watermarks) {
        if (std::shared_ptr<LMWatermarkBaseItem> copy = watermark->placedCopy(m_referenceSize, photo.photoSize()))
            placed.append(copy);
    }
    return placed;
}

std::unique_ptr<QUndoCommand> LMWatermarkPreset::command(LMPhotoDocument &document,
                                                         const LMImageItemList &targets) const
{
    auto all = std::make_unique<QUndoCommand>(tr("Apply Preset"));
    bool any = false;
    for (const std::shared_ptr<LMImageItemDataItem> &target : targets) {
        if (!target || !document.contains(target))
            continue;
        any = true;
        // Made before any runs: each removal records the watermark now at its index.
        for (qint64 i = target->arrWaterObj().size() - 1; i >= 0; --i)
            new LMRemoveWatermarkCommand(document, target, i, all.get());
        qint64 index = 0;
        for (const std::shared_ptr<LMWatermarkBaseItem> &copy : placedOn(*target))
            new LMInsertWatermarkCommand(document, target, index++, copy, all.get());
    }
    return any ? std::move(all) : nullptr;
}

bool LMWatermarkPreset::applyTo(LMPhotoDocument &document, const LMImageItemList &targets) const
{
    std::unique_ptr<QUndoCommand> all = command(document, targets);
    if (!all)
        return false;
    document.undoStack()->push(all.release());
    return true;
}
