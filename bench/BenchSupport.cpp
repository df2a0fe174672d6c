#include "BenchSupport.h"

#include "LMImageIO.h"
#include "LMImageWatermarkItem.h"
#include "LMTextWatermarkItem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextCharFormat>
#include <QTextCursor>
#include <algorithm>
#include <cmath>

namespace BenchSupport {

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1.0e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

std::vector<double> roundRobinMedians(const std::vector<std::function<void()>> &candidates, int rounds,
                                      const std::function<void()> &between)
{
    std::vector<std::vector<double>> times(candidates.size());
    for (int r = 0; r < rounds; ++r) {
        for (size_t c = 0; c < candidates.size(); ++c) {
            times[c].push_back(timeMs(candidates[c]));
            if (between)
                between();
        }
    }
    std::vector<double> medians;
    for (auto &t : times)
        medians.push_back(median(t));
    return medians;
}

static long long statusField(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field)) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2)
                return parts[1].toLongLong() * 1024;
        }
    }
    return -1;
}

long long peakRssBytes() { return statusField("VmHWM:"); }
long long currentRssBytes() { return statusField("VmRSS:"); }

void resetPeakRss()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString writeSyntheticPhoto(const QString &folder, const QString &name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator rng(width * 31 + height);
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(rng.bounded(16));
            const int r = (x * 255 / width + noise) & 0xff;
            const int g = (y * 255 / height + noise) & 0xff;
            const int b = int(127 + 120 * std::sin((x + y) * 0.01)) & 0xff;
            row[x] = qRgb(r, g, b);
        }
    }
    const QString path = QDir(folder).absoluteFilePath(name);
    image.save(path, "JPEG", 90);
    return path;
}

QStringList writePhotoCopies(const QString &folder, int count, int width, int height)
{
    const QString first = writeSyntheticPhoto(folder, QStringLiteral("photo000.jpg"), width, height);
    QStringList paths{first};
    for (int i = 1; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (!QFile::copy(first, path))
            qFatal("cannot copy to %s", qPrintable(path));
        paths.append(path);
    }
    return paths;
}

void readHeaders(const QStringList &paths, int width, int height)
{
    for (const QString &path : paths) {
        if (LMImageIO::pixelSize(path) != QSize(width, height))
            qFatal("unexpected size of %s", qPrintable(path));
    }
}

std::shared_ptr<LMWatermarkBaseItem> shadowedText(const QString &text, const QRectF &rect, double degree)
{
    auto watermark = std::make_shared<LMTextWatermarkItem>();
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("DejaVu Sans")});
    format.setFontPointSize(180);
    format.setForeground(QColor(255, 255, 255, 200));
    QTextCursor(watermark->textStorage()).insertText(text, format);
    watermark->setWaterInPhotoRect(rect);
    watermark->setPhotoRotDegree(degree);
    watermark->photoShadow().blurRadius = 12;
    watermark->photoShadow().offset = QSizeF(8, -8);
    return watermark;
}

std::shared_ptr<LMWatermarkBaseItem> shadowedPicture(const QRectF &rect, double degree)
{
    QImage picture(800, 400, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(240, 180, 40));
    painter.drawEllipse(picture.rect().adjusted(20, 20, -20, -20));
    painter.end();
    auto watermark = std::make_shared<LMImageWatermarkItem>();
    watermark->setImage(picture);
    watermark->setTransparency(0.7);
    watermark->setWaterInPhotoRect(rect);
    watermark->setPhotoRotDegree(degree);
    watermark->photoShadow().blurRadius = 20;
    watermark->photoShadow().offset = QSizeF(10, -10);
    return watermark;
}

} // namespace BenchSupport
