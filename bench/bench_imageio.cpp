// Photo reading speed: header-only sizes against full decodes for every readable type,
// and LMImageIO's decode against a plain QImageReader decode of the same file.

#include "BenchSupport.h"
#include "LMImageIO.h"
#include "tst_imageio_encoders.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>

namespace {

void appendBe(QByteArray &b, quint32 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// An uncompressed RGB PSD and a 24-bit TGA made from the photo, written directly.
QByteArray psdOf(const QImage &photo)
{
    QByteArray f("8BPS", 4);
    appendBe(f, 1, 2);
    f.append(6, '\0');
    appendBe(f, 3, 2);
    appendBe(f, quint32(photo.height()), 4);
    appendBe(f, quint32(photo.width()), 4);
    appendBe(f, 8, 2);
    appendBe(f, 3, 2);
    appendBe(f, 0, 4);
    appendBe(f, 0, 4);
    appendBe(f, 0, 4);
    appendBe(f, 0, 2);
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < rgb.height(); ++y) {
            const uchar *row = rgb.constScanLine(y);
            QByteArray plane(rgb.width(), Qt::Uninitialized);
            for (int x = 0; x < rgb.width(); ++x)
                plane[x] = char(row[3 * x + c]);
            f.append(plane);
        }
    return f;
}

QByteArray tgaOf(const QImage &photo)
{
    QByteArray f(18, '\0');
    f[2] = 2;
    qToLittleEndian(quint16(photo.width()), f.data() + 12);
    qToLittleEndian(quint16(photo.height()), f.data() + 14);
    f[16] = 24;
    f[17] = 0x20;
    const QImage bgr = photo.convertToFormat(QImage::Format_BGR888);
    for (int y = 0; y < bgr.height(); ++y)
        f.append(reinterpret_cast<const char *>(bgr.constScanLine(y)), bgr.width() * 3);
    return f;
}

void appendLe(QByteArray &b, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// A 64-bit float RGB TIFF (the samples Qt's reader cannot decode), 64 rows per strip.
QByteArray floatTiffOf(const QImage &photo)
{
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    const int rowsPerStrip = 64;
    QByteArray f("II*\0", 4);
    appendLe(f, 0, 4);
    QList<quint32> offsets, sizes;
    for (int y0 = 0; y0 < h; y0 += rowsPerStrip) {
        offsets.append(quint32(f.size()));
        const int rows = qMin(rowsPerStrip, h - y0);
        for (int y = y0; y < y0 + rows; ++y) {
            const uchar *row = rgb.constScanLine(y);
            for (int i = 0; i < 3 * w; ++i) {
                const double v = row[i] / 255.0;
                f.append(reinterpret_cast<const char *>(&v), 8);
            }
        }
        sizes.append(quint32(rows) * w * 24);
    }
    const auto array = [&f](const QList<quint32> &values, int bytes) {
        const quint32 at = quint32(f.size());
        for (quint32 v : values)
            appendLe(f, v, bytes);
        return at;
    };
    const quint32 bits = array({64, 64, 64}, 2);
    const quint32 formats = array({3, 3, 3}, 2);
    const quint32 stripOffsets = array(offsets, 4);
    const quint32 stripSizes = array(sizes, 4);
    struct Entry { int tag, type; quint32 count, value; };
    const QList<Entry> entries = {
        {256, 4, 1, quint32(w)}, {257, 4, 1, quint32(h)}, {258, 3, 3, bits}, {259, 3, 1, 1}, {262, 3, 1, 2},
        {273, 4, quint32(offsets.size()), stripOffsets}, {277, 3, 1, 3}, {278, 4, 1, quint32(rowsPerStrip)},
        {279, 4, quint32(sizes.size()), stripSizes}, {284, 3, 1, 1}, {339, 3, 3, formats},
    };
    const quint32 ifd = quint32(f.size());
    for (int i = 0; i < 4; ++i)
        f[4 + i] = char((ifd >> (8 * i)) & 0xff);
    appendLe(f, quint64(entries.size()), 2);
    for (const Entry &e : entries) {
        appendLe(f, quint64(e.tag), 2);
        appendLe(f, quint64(e.type), 2);
        appendLe(f, e.count, 4);
        appendLe(f, e.value, e.type == 3 && e.count == 1 ? 2 : 4);
        if (e.type == 3 && e.count == 1)
            appendLe(f, 0, 2);
    }
    appendLe(f, 0, 4);
    return f;
}

// An ICO file holding each image as PNG.
QByteArray icoOf(const QList<QImage> &images)
{
    QByteArray head;
    appendLe(head, 0, 2);
    appendLe(head, 1, 2);
    appendLe(head, quint64(images.size()), 2);
    QByteArray data;
    for (const QImage &image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png");
        head.append(char(image.width() % 256)).append(char(image.height() % 256)).append(2, '\0');
        appendLe(head, 1, 2);
        appendLe(head, 32, 2);
        appendLe(head, quint64(png.size()), 4);
        appendLe(head, quint64(6 + 16 * images.size() + data.size()), 4);
        data.append(png);
    }
    return head + data;
}

QString writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    return path;
}

QString encodeFile(const QString &path, const QImage &image, const QString &type)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !LMImageIO::write(image, &file, type))
        return {};
    return path;
}

// The photo written by a format's own encoder from a PNG of it; empty on failure.
QString encodeWithTool(const QString &png, const QString &path, const QString &program, QStringList arguments)
{
    arguments.replaceInStrings(QStringLiteral("{in}"), png).replaceInStrings(QStringLiteral("{out}"), path);
    return LMImageTools::run(program, arguments) ? path : QString();
}

// Header-only size against a full decode; returns the ratio.
double headerAgainstDecode(const char *label, const QString &path, int rounds)
{
    volatile int sink = 0;
    const auto medians = BenchSupport::roundRobinMedians({
        [&] { sink = sink + LMImageIO::pixelSize(path).width(); },
        [&] { sink = sink + int(LMImageIO::nominalSize(path).width()); },
        [&] { sink = sink + LMImageIO::decode(path).width(); },
    }, rounds);
    const double ratio = medians[2] / qMax(medians[0], 1e-6);
    std::printf("%-6s %-26s header size %8.3f ms, nominal size %8.3f ms, full decode %8.1f ms: %7.0fx faster %s\n",
                label, qPrintable(LMImageIO::pixelSize(path).isValid()
                                      ? QStringLiteral("%1 x %2").arg(LMImageIO::pixelSize(path).width()).arg(LMImageIO::pixelSize(path).height())
                                      : QStringLiteral("(unreadable)")),
                medians[0], medians[1], medians[2], ratio, ratio >= 50 ? "(met)" : "(MISSED)");
    return ratio;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("Writing the test photos...\n");
    const QString jpeg = BenchSupport::writeSyntheticPhoto(dir.path(), "photo24.jpg", 6000, 4000);
    const QImage photo = LMImageIO::decode(jpeg);
    const QImage small = photo.scaled(2000, 1500);
    const QString png = encodeFile(dir.filePath("photo.png"), photo, "png");
    const QString tiff = encodeFile(dir.filePath("photo.tiff"), photo, "tiff");
    const QString bmp = encodeFile(dir.filePath("photo.bmp"), photo, "bmp");
    const QString gif = encodeFile(dir.filePath("photo.gif"), small, "gif");
    const QString psd = writeFile(dir.filePath("photo.psd"), psdOf(photo));
    const QString tga = writeFile(dir.filePath("photo.tga"), tgaOf(photo));
    const QString floatTiff = writeFile(dir.filePath("float64.tif"), floatTiffOf(photo.scaled(1500, 1000)));
    // Icons hold a few sizes; the largest, 256 x 256, as PNG.
    QList<QImage> sizes;
    for (int side : {16, 32, 48, 256})
        sizes.append(photo.scaled(side, side));
    const QString ico = writeFile(dir.filePath("icon.ico"), icoOf(sizes));
    QByteArray icnsData;
    {
        QBuffer buffer(&icnsData);
        buffer.open(QIODevice::WriteOnly);
        sizes.last().save(&buffer, "icns");
    }
    const QString icns = writeFile(dir.filePath("icon.icns"), icnsData);
    std::printf("Encoding it as HEIC, AVIF, WebP, JPEG XL and a DNG...\n");
    const QString heic = encodeWithTool(png, dir.filePath("photo.heic"), "heif-enc", {"-q", "80", "{in}", "-o", "{out}"});
    const QString avif = encodeFile(dir.filePath("photo.avif"), photo, "avif");
    const QString webp = encodeFile(dir.filePath("photo.webp"), photo, "webp");
    const QString jxl = encodeWithTool(png, dir.filePath("photo.jxl"), "cjxl", {"{in}", "{out}", "-e", "3", "--quiet"});
    const QString dng = LMImageTools::writeDng(dir.filePath("photo.dng"), photo, 1) ? dir.filePath("photo.dng") : QString();

    std::printf("\nHeader-only size against a full decode (target for every type: at least 50x)\n");
    const double jpegRatio = headerAgainstDecode("jpeg", jpeg, 7);
    double worst = jpegRatio;
    for (const auto &[label, path] : {std::pair{"png", png}, {"tiff", tiff}, {"f64tif", floatTiff}, {"bmp", bmp},
                                      {"gif", gif}, {"psd", psd}, {"tga", tga}, {"ico", ico}, {"icns", icns}})
        worst = qMin(worst, headerAgainstDecode(label, path, label == QLatin1String("ico") || label == QLatin1String("icns") ? 21 : 3));
    for (const auto &[label, path] : {std::pair{"heic", heic}, {"avif", avif}, {"webp", webp}, {"jxl", jxl}, {"dng", dng}})
        worst = qMin(worst, headerAgainstDecode(label, path, 3));

    std::printf("\nLMImageIO::decode against a plain QImageReader decode of the 24-MP JPEG (target: at most 5%% slower)\n");
    volatile int sink = 0;
    const auto medians = BenchSupport::roundRobinMedians({
        [&] { sink = sink + QImageReader(jpeg).read().width(); },
        [&] { sink = sink + LMImageIO::decode(jpeg).width(); },
    }, 21);
    const double slower = medians[1] / medians[0] - 1.0;
    std::printf("QImageReader %.1f ms, LMImageIO %.1f ms: ratio %.3f (%+.1f%%)\n", medians[0], medians[1],
                medians[1] / medians[0], 100.0 * slower);

    std::printf("\nWriting the 24-MP photo (for reference): ");
    const auto writes = BenchSupport::roundRobinMedians({
        [&] { encodeFile(dir.filePath("w.jpg"), photo, "jpg"); },
        [&] { encodeFile(dir.filePath("w.png"), photo, "png"); },
        [&] { encodeFile(dir.filePath("w.gif"), photo, "gif"); },
    }, 3);
    std::printf("JPEG %.0f ms, PNG %.0f ms, GIF (quantised, dithered) %.0f ms\n", writes[0], writes[1], writes[2]);

    std::printf("\nheader-only size at least %.0fx faster than decoding for every type (target >= 50x): %s\n", worst,
                worst >= 50 ? "met" : "MISSED");
    std::printf("LMImageIO decode %+.1f%% against QImageReader (target <= +5%%): %s\n", 100.0 * slower, slower <= 0.05 ? "met" : "MISSED");
    return 0;
}
