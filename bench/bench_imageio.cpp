// Photo reading speed: header-only sizes against full decodes, and LMImageIO's decode
// against a plain QImageReader decode of the same file.

#include "BenchSupport.h"
#include "LMImageIO.h"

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
    std::printf("%-6s %-26s header size %8.3f ms, nominal size %8.3f ms, full decode %8.1f ms: %7.0fx faster\n",
                label, qPrintable(LMImageIO::pixelSize(path).isValid()
                                      ? QStringLiteral("%1 x %2").arg(LMImageIO::pixelSize(path).width()).arg(LMImageIO::pixelSize(path).height())
                                      : QStringLiteral("(unreadable)")),
                medians[0], medians[1], medians[2], ratio);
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

    std::printf("\nHeader-only size against a full decode (target for the 24-MP JPEG: at least 50x)\n");
    const double jpegRatio = headerAgainstDecode("jpeg", jpeg, 7);
    headerAgainstDecode("png", png, 3);
    headerAgainstDecode("tiff", tiff, 3);
    headerAgainstDecode("bmp", bmp, 3);
    headerAgainstDecode("gif", gif, 3);
    headerAgainstDecode("psd", psd, 3);
    headerAgainstDecode("tga", tga, 3);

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

    std::printf("\nheader-only JPEG %.0fx faster than decoding (target >= 50x): %s\n", jpegRatio, jpegRatio >= 50 ? "met" : "MISSED");
    std::printf("LMImageIO decode %+.1f%% against QImageReader (target <= +5%%): %s\n", 100.0 * slower, slower <= 0.05 ? "met" : "MISSED");
    return 0;
}
