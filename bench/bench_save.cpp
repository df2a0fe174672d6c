// The batch save against its baselines, in one run:
//  - 20 photos of 24 megapixels with three text and two picture watermarks, saved as JPEG,
//    against plain decode plus encode of the same files (at most 1.10 x), and its peak
//    memory above the idle process against one decoded photo (at most 1.5 x);
//  - the same batch against ImageMagick drawing the same watermarks (bench/
//    save_with_imagemagick.sh; Lumora at least 2.5 x faster);
//  - one photo saved as PNG, TIFF and GIF against decode plus that encoder alone (at most
//    1.1 x each).
// Usage: bench_save [photo count (default 20)] [memory|jpeg|imagemagick|encoders|png|tiff|gif ...]
// (default all; imagemagick runs the JPEG batch too).

#include "LMParallelBands.h"
#include "BenchSupport.h"
#include "LMBatchSave.h"
#include "LMImageIO.h"
#include "LMImageItemDataItem.h"
#include "LMImageWatermarkItem.h"
#include "LMPhotoSnapshot.h"
#include "LMTextWatermarkItem.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCursor>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kRounds = 3;
constexpr int kEncoderRounds = 5;
constexpr double kMaxSaveRatio = 1.10;
constexpr double kMaxMemoryRatio = 1.5;
constexpr double kMinImageMagickSpeedUp = 2.5;
constexpr double kMaxEncoderRatio = 1.10;

std::shared_ptr<LMTextWatermarkItem> textMark(const QString &text, const QRectF &rect, double degree)
{
    auto mark = std::make_shared<LMTextWatermarkItem>();
    QTextCursor cursor(mark->textStorage());
    QTextCharFormat format;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(200);
    format.setFont(font);
    format.setForeground(QColor(255, 255, 255, 204));
    cursor.insertText(text, format);
    mark->setWaterInPhotoRect(rect);
    mark->setPhotoRotDegree(degree);
    mark->photoShadow().blurRadius = 8;
    mark->photoShadow().offset = QSizeF(6, -6);
    return mark;
}

std::shared_ptr<LMImageWatermarkItem> pictureMark(const QImage &picture, const QString &path, const QRectF &rect,
                                                  double degree)
{
    auto mark = std::make_shared<LMImageWatermarkItem>();
    mark->setImage(picture);
    mark->setImagePath(path);
    mark->setWaterInPhotoRect(rect);
    mark->setPhotoRotDegree(degree);
    mark->setTransparency(0.7);
    return mark;
}

struct Batch {
    QStringList paths;
    LMImageItemList items;
};

Batch makeBatch(const QStringList &paths, const QString &picturePath, bool watermarks)
{
    Batch batch{paths, {}};
    const QImage picture(picturePath);
    for (const QString &path : paths) {
        auto item = LMImageItemDataItem::initWithPathFile(path);
        if (watermarks) {
            // Photo space is y-up; the rectangles match the ImageMagick script's layers.
            item->setArrWaterObj({textMark("© Lumora 2024", QRectF(340, 3200, 2400, 420), 15),
                                  textMark("Tessivo Photography", QRectF(2840, 1800, 2400, 420), -20),
                                  textMark("All rights reserved", QRectF(1240, 380, 2400, 420), 0),
                                  pictureMark(picture, picturePath, QRectF(4600, 3100, 900, 600), -10),
                                  pictureMark(picture, picturePath, QRectF(400, 1000, 600, 400), 25)});
        }
        batch.items << item;
    }
    return batch;
}

// The save as the application runs it: snapshots made here, the loop on its own thread.
void saveBatch(const Batch &batch, const QString &folder, int formatIndex)
{
    QList<LMBatchSave::Photo> photos;
    for (const auto &item : batch.items)
        photos.append({item->pathFile(), [snapshot = item->snapshotForSave()] { return snapshot.composeForSave(); }});
    LMSaveOptions options;
    options.formatIndex = formatIndex;
    LMBatchSave save(folder, options, photos, {});
    std::atomic<bool> cancel(false);
    LMBatchSave::Outcome outcome;
    std::thread worker([&] { outcome = save.saveData(cancel, [](const QVariantList &) {}); });
    worker.join();
    if (outcome.writtenPaths.size() != batch.items.size())
        qFatal("the save wrote %lld of %lld photos", qint64(outcome.writtenPaths.size()), qint64(batch.items.size()));
}

// A copy of the JPEG at path carrying a small EXIF block, so the save copies metadata.
QString withExif(const QString &path, const QString &copyPath)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QByteArray jpeg = in.readAll();
    const QByteArray make("Bench Camera", 13);
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x0f\x01\x02\0", 20);
    const auto le32 = [&exif](quint32 v) {
        for (int i = 0; i < 4; ++i)
            exif.append(char((v >> (8 * i)) & 0xff));
    };
    le32(quint32(make.size()));
    le32(26); // the IFD starts at 8 and holds one entry: the string follows at 26
    le32(0);
    exif += make;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 0xff));
    jpeg.insert(2, segment + exif);
    QFile out(copyPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size())
        qFatal("cannot write %s", qPrintable(copyPath));
    return copyPath;
}

// Decoding and encoding alone, with nothing drawn, nothing named and nothing synced.
void decodeAndEncode(const QStringList &paths, const QString &folder, const QString &saveType)
{
    int i = 0;
    for (const QString &path : paths) {
        const QImage image = LMImageIO::decode(path);
        QFile file(QStringLiteral("%1/plain%2.%3").arg(folder).arg(++i).arg(saveType));
        if (!file.open(QIODevice::WriteOnly) || !LMImageIO::writeStreaming(image, &file, saveType))
            qFatal("plain encoding failed");
    }
}

// The same, each file also synced to disk before the next, as the save does for safety.
void decodeAndEncodeDurably(const QStringList &paths, const QString &folder, const QString &saveType)
{
    int i = 0;
    for (const QString &path : paths) {
        const QImage image = LMImageIO::decode(path);
        QFile file(QStringLiteral("%1/durable%2.%3").arg(folder).arg(++i).arg(saveType));
        if (!file.open(QIODevice::WriteOnly) || !LMImageIO::writeStreaming(image, &file, saveType) || !file.flush()
            || ::fsync(file.handle()) != 0)
            qFatal("durable encoding failed");
    }
}

void emptyFolder(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

// Between two timed runs: the files removed and the disk idle again, so that no run waits
// for the write-back, journal or discards of the one before.
void settle(const QString &folder)
{
    emptyFolder(folder);
    ::sync();
}

// Peak memory of saving one photo carrying metadata, against one decoded photo.
void benchOnePhotoMemory(const QString &photo, const QString &picture, const QString &out)
{
    const double decoded = double(kWidth) * kHeight * 4;
    for (const auto &[index, type] : {std::pair{0, "jpg"}, std::pair{5, "tiff"}}) {
        const Batch batch = makeBatch({photo}, picture, false);
        malloc_trim(0);
        const long long before = BenchSupport::currentRssBytes();
        BenchSupport::resetPeakRss();
        saveBatch(batch, out, index);
        const double above = double(BenchSupport::peakRssBytes() - before);
        emptyFolder(out);
        std::printf("%s, one photo with EXIF: peak memory above idle %.1f MB; ratio to one decoded photo %.2f\n",
                    type, above / 1e6, above / decoded);
    }
}

bool verdict(bool ok)
{
    std::printf("  %s\n", ok ? "PASS" : "FAIL");
    return ok;
}

bool benchJpegBatch(const QStringList &photos, const QString &picture, const QString &out, bool againstImageMagick)
{
    const Batch batch = makeBatch(photos, picture, true);
    std::printf("JPEG batch: %lld photos of %d x %d, 3 text and 2 picture watermarks\n", qint64(photos.size()),
                kWidth, kHeight);

    malloc_trim(0);
    const long long idle = BenchSupport::currentRssBytes();
    BenchSupport::resetPeakRss();
    saveBatch(batch, out, 0);
    const long long above = BenchSupport::peakRssBytes() - idle;
    const double decoded = double(kWidth) * kHeight * 4;
    emptyFolder(out);
    std::printf("  peak memory above idle: %.1f MB; one decoded photo: %.1f MB; ratio %.2f (at most %.2f)\n",
                above / 1e6, decoded / 1e6, above / decoded, kMaxMemoryRatio);
    bool ok = verdict(above / decoded <= kMaxMemoryRatio);
    const auto peakAboveIdle = [](const std::function<void()> &work) {
        malloc_trim(0);
        const long long before = BenchSupport::currentRssBytes();
        BenchSupport::resetPeakRss();
        work();
        return double(BenchSupport::peakRssBytes() - before);
    };
    const QStringList one{photos.first()};
    const double decodeOnly = peakAboveIdle([&] { LMImageIO::decode(one.first()); });
    const double plainSave = peakAboveIdle([&] { saveBatch(makeBatch(one, picture, false), out, 0); });
    emptyFolder(out);
    std::printf("  (for attribution: decoding one photo alone %.1f MB; saving it without watermarks %.1f MB)\n",
                decodeOnly / 1e6, plainSave / 1e6);

    const Batch plain = makeBatch(photos, picture, false);
    const std::vector<double> medians = BenchSupport::roundRobinMedians(
        {[&] { decodeAndEncode(photos, out, QStringLiteral("jpg")); },
         [&] { saveBatch(batch, out, 0); },
         [&] { saveBatch(plain, out, 0); }},
        kRounds, [&] { settle(out); });
    std::printf("  decode + encode alone: %.0f ms; Lumora save: %.0f ms; ratio %.3f (at most %.2f)\n", medians[0],
                medians[1], medians[1] / medians[0], kMaxSaveRatio);
    std::printf("  (for attribution: the same save without watermarks %.0f ms, ratio %.3f; drawing the watermarks "
                "%.0f ms a photo)\n",
                medians[2], medians[2] / medians[0], (medians[1] - medians[2]) / photos.size());
    ok = verdict(medians[1] / medians[0] <= kMaxSaveRatio) && ok;
    if (!againstImageMagick)
        return ok;

    const QString script = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/save_with_imagemagick.sh");
    const double magick = BenchSupport::timeMs([&] {
        int i = 0;
        for (const QString &photo : photos) {
            const int code = QProcess::execute(QStringLiteral("/bin/sh"),
                                               {script, photo, picture, QStringLiteral("%1/im%2.jpg").arg(out).arg(++i)});
            if (code != 0)
                qFatal("ImageMagick failed (%d)", code);
        }
    });
    emptyFolder(out);
    std::printf("  ImageMagick convert, same drawing: %.0f ms; Lumora %.2f x faster (at least %.1f)\n", magick,
                magick / medians[1], kMinImageMagickSpeedUp);
    return verdict(magick / medians[1] >= kMinImageMagickSpeedUp) && ok;
}

bool benchEncoders(const QString &photo, const QString &picture, const QString &out,
                   const std::function<bool(const char *)> &runs)
{
    const Batch batch = makeBatch({photo}, picture, false);
    bool ok = true;
    for (const auto &[index, type] : {std::pair{3, "png"}, std::pair{5, "tiff"}, std::pair{4, "gif"}}) {
        if (!runs(type))
            continue;
        const QString saveType = QString::fromLatin1(type);
        const std::vector<double> medians = BenchSupport::roundRobinMedians(
            {[&] { decodeAndEncode({photo}, out, saveType); },
             [&] { saveBatch(batch, out, index); },
             [&] { decodeAndEncodeDurably({photo}, out, saveType); }},
            kEncoderRounds, [&] { settle(out); });
        std::printf("%s, one photo: decode + encoder alone %.0f ms; Lumora save %.0f ms; ratio %.3f (at most %.2f)\n",
                    type, medians[0], medians[1], medians[1] / medians[0], kMaxEncoderRatio);
        std::printf("  (for attribution: decode + encoder + fsync %.0f ms; the save against it %.3f)\n", medians[2],
                    medians[1] / medians[2]);
        ok = verdict(medians[1] / medians[0] <= kMaxEncoderRatio) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    // The compositor's helper threads, as the application keeps them.
    const LMParallelBands::Threads helperThreads;
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir work;
    QDir().mkpath(work.filePath("out"));
    const QString out = work.filePath("out");

    const QString first = BenchSupport::writeSyntheticPhoto(work.path(), QStringLiteral("photo01.jpg"), kWidth, kHeight);
    QStringList photos{first};
    for (int i = 2; i <= count; ++i) {
        photos << work.filePath(QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        QFile::copy(first, photos.last());
    }
    QImage pictureImage(300, 200, QImage::Format_ARGB32);
    pictureImage.fill(QColor(200, 30, 30, 204));
    const QString picture = work.filePath("picture.png");
    pictureImage.save(picture);

    QStringList parts;
    for (int i = 2; i < argc; ++i)
        parts << QString::fromLocal8Bit(argv[i]);
    const auto runs = [&parts](const char *part) { return parts.isEmpty() || parts.contains(QLatin1String(part)); };
    bool ok = true;
    if (runs("memory"))
        benchOnePhotoMemory(withExif(first, work.filePath("exif.jpg")), picture, out);
    if (runs("jpeg") || runs("imagemagick"))
        ok = benchJpegBatch(photos, picture, out, runs("imagemagick")) && ok;
    ok = benchEncoders(first, picture, out, [&](const char *type) { return runs("encoders") || runs(type); }) && ok;
    std::printf("%s\n", ok ? "all targets met" : "some targets missed");
    return ok ? 0 : 1;
}
