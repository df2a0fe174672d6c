#pragma once

#include "LMWatermarkBaseItem.h"

#include <QImage>
#include <QString>

// A picture stretched into the rectangle and drawn at the given opacity.
class LMImageWatermarkItem : public LMWatermarkBaseItem
{
public:
    static constexpr QLatin1StringView kArchiveClassName{"LMImageWatermarkItem"};

    LMImageWatermarkItem() = default;
    ~LMImageWatermarkItem() override;

    // QImage is implicitly shared and copied on write: storing keeps a copy in effect.
    const QImage &image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }

    const QString &imagePath() const { return m_imagePath; }
    void setImagePath(const QString &path) { m_imagePath = path; }

    // Opacity fraction, 0.0 to 1.0; 1.0 is fully opaque.
    double transparency() const { return m_transparency; }
    void setTransparency(double transparency) { m_transparency = transparency; }

    std::shared_ptr<LMWatermarkBaseItem> clone() const override;
    // The picture rule: scaled by the smaller ratio, the centre kept along the other axis;
    // none without ratios (a photo of no size).
    std::optional<QRectF> placedRect(const QSizeF &referenceSize, const QSizeF &targetSize) const override;
    LMComposeMark composeMark() const override;
    void accept(LMWatermarkVisitor &visitor) const override;
    // Adds the transparency.
    bool hasProperty(LMWatermarkProperty property) const override;
    std::optional<LMWatermarkValue> value(LMWatermarkProperty property) const override;
    bool setValue(LMWatermarkProperty property, const LMWatermarkValue &value) override;

    // The archive form is the base's alone: picture, path and transparency are not
    // kept, and a decoded item has their defaults.
    QString archiveClassName() const override { return kArchiveClassName; }
    static std::shared_ptr<LMImageWatermarkItem> initWithCoder(LMKeyedUnarchiver &coder);
    explicit LMImageWatermarkItem(LMKeyedUnarchiver &coder);

private:
    QImage m_image;
    QString m_imagePath;
    double m_transparency = 1.0;
};
