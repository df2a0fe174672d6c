#pragma once

#include "LMImageBrowserItem.h"

#include <QList>
#include <QString>
#include <memory>

inline constexpr char kLMImagePath[] = "LMImagePath";

// One image template: the path of its picture file, shown by the template browser.
class LMImageWaterTemplateItem : public LMImageBrowserItem
{
public:
    LMImageWaterTemplateItem() = default;
    explicit LMImageWaterTemplateItem(const QString &path) : m_watermarkPath(path) {}

    const QString &watermarkPath() const { return m_watermarkPath; }
    void setWatermarkPath(const QString &path) { m_watermarkPath = path; }

    QString imageRepresentation() const override { return m_watermarkPath; }
    // A new identity on every call: the path, "_" and a counter starting at 1.
    QString imageUID() override;
    // The file name with its extension.
    QString imageTitle() const override;

private:
    QString m_watermarkPath;
    qint64 imgID = 0;
};

using LMImageWaterTemplateList = QList<std::shared_ptr<LMImageWaterTemplateItem>>;
