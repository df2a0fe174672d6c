#include "LMImageItemDataItem.h"

#include "LMImageIO.h"
#include "LMParallelBands.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

std::shared_ptr<LMImageItemDataItem> LMImageItemDataItem::initWithPathFile(const QString &path)
{
    return std::shared_ptr<LMImageItemDataItem>(new LMImageItemDataItem(path));
}

QList<std::shared_ptr<LMImageItemDataItem>> LMImageItemDataItem::initWithPathFiles(const QStringList &paths)
{
    QList<std::shared_ptr<LMImageItemDataItem>> items(paths.size());
    // A header costs tens of microseconds: small lists are read on the calling thread.
    constexpr int kHeadersPerBand = 16;
    const int count = int(std::min<qsizetype>(paths.size(), std::numeric_limits<int>::max()));
    const int bands = std::clamp((count + kHeadersPerBand - 1) / kHeadersPerBand, 1, LMParallelBands::kMaxBands);
    std::shared_ptr<LMImageItemDataItem> *made = items.data();
    LMParallelBands::run(bands, [&](int band) {
        const qsizetype from = qsizetype(count) * band / bands;
        const qsizetype to = qsizetype(count) * (band + 1) / bands;
        for (qsizetype i = from; i < to; ++i)
            made[i] = initWithPathFile(paths.at(i));
    });
    return items;
}

LMImageItemDataItem::LMImageItemDataItem(const QString &path)
    : m_strOriginPath(path)
{
    const QSize pixels = LMImageIO::pixelSize(path);
    m_photoSize = pixels.isValid() ? QSizeF(pixels) : QSizeF(0.0, 0.0);
}

LMImageItemDataItem::~LMImageItemDataItem() = default;

void LMImageItemDataItem::setArrWaterObj(const LMWatermarkList &list)
{
    m_arrWaterObj = list;
    raiseRevision();
}

QString LMImageItemDataItem::imageUID()
{
    ++imgID_;
    return m_strOriginPath + QLatin1Char('_') + QString::number(imgID_);
}

QString LMImageItemDataItem::imageTitle() const
{
    return QFileInfo(m_strOriginPath).fileName();
}
