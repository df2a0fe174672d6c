#include "LMTiffWriter.h"

#include "LMExifBlock.h"

#include <QColorSpace>
#include <QIODevice>
#include <QList>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

enum Type : quint16 { kByte = 1, kShort = 3, kLong = 4, kRational = 5, kUndefined = 7 };

enum Tag : quint16 {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kOrientation = 274,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kPlanarConfiguration = 284,
    kResolutionUnit = 296,
    kExtraSamples = 338,
    kSampleFormat = 339,
    kXmlPacket = 700,
    kIptc = 33723,
    kPhotoshop = 34377,
    kIccProfile = 34675,
};

// Tags of an EXIF block's first IFD that the writer writes itself or that describe pixels
// other than the ones written (their layout, coding, tiles, sub-images, and the old matte and
// depth tags libtiff still reads as samples), in tag order.
constexpr quint16 kImageTags[] = {
    254, 255, kImageWidth, kImageLength, kBitsPerSample, kCompression, kPhotometric, 263, 266,
    kStripOffsets, kOrientation, kSamplesPerPixel, kRowsPerStrip, kStripByteCounts, 280, 281,
    kXResolution, kYResolution, kPlanarConfiguration, kResolutionUnit, 317, 320, 322, 323, 324, 325,
    330, kExtraSamples, kSampleFormat, 340, 341, 347, 512, 513, 514, 529, 530, 531, 532,
    kXmlPacket, 32995, 32996, 32997, 32998, kIptc, kPhotoshop, kIccProfile,
};
static_assert(std::is_sorted(std::begin(kImageTags), std::end(kImageTags)));

// Qt's writer aims at strips of 4 MB; rows go to the device about a megabyte at a time.
constexpr qint64 kStripBytes = 4 * 1024 * 1024;
constexpr qint64 kChunkBytes = 1024 * 1024;
constexpr qint64 kMaxFileSize = 0xffffffffLL;
// Room in one IFD for the entries copied from an EXIF block next to the writer's own.
constexpr qsizetype kMaxCopiedEntries = 0xffff - 32;

struct PixelLayout {
    int samples;
    quint16 photometric;          // 1: grey, black is 0; 2: RGB
    quint16 extraSamples;         // 0: none; 1: premultiplied alpha; 2: straight alpha
    QImage::Format writtenFormat; // the samples' order in memory
};

std::optional<PixelLayout> layoutOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
        return PixelLayout{3, 2, 0, QImage::Format_RGB888};
    case QImage::Format_Grayscale8:
        return PixelLayout{1, 1, 0, QImage::Format_Grayscale8};
    case QImage::Format_RGBA8888:
    case QImage::Format_ARGB32:
        return PixelLayout{4, 2, 2, QImage::Format_RGBA8888};
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_ARGB32_Premultiplied:
        return PixelLayout{4, 2, 1, QImage::Format_RGBA8888_Premultiplied};
    default:
        return std::nullopt;
    }
}

// One IFD entry: its value's bytes, or for an entry copied from an EXIF block the four value
// bytes as they were stored there.
struct Field {
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray data;
    std::optional<std::array<char, 4>> stored;
};

template<typename T>
Field numbers(quint16 tag, quint16 type, const QList<T> &values)
{
    QByteArray data(values.size() * qsizetype(sizeof(T)), Qt::Uninitialized);
    for (qsizetype i = 0; i < values.size(); ++i)
        qToLittleEndian<T>(values.at(i), data.data() + i * qsizetype(sizeof(T)));
    return {tag, type, quint32(values.size()), data, std::nullopt};
}

Field shorts(quint16 tag, const QList<quint16> &values) { return numbers(tag, kShort, values); }
Field longs(quint16 tag, const QList<quint32> &values) { return numbers(tag, kLong, values); }

// SHORT when it fits, as libtiff stores sizes.
Field shortOrLong(quint16 tag, quint32 value)
{
    return value <= 0xffff ? shorts(tag, {quint16(value)}) : longs(tag, {value});
}

Field rational(quint16 tag, int value)
{
    Field field = numbers<quint32>(tag, kRational, {quint32(std::max(0, value)), 1});
    field.count = 1;
    return field;
}

Field bytes(quint16 tag, quint16 type, const QByteArray &data) { return {tag, type, quint32(data.size()), data, std::nullopt}; }

// The IPTC records as exiv2 stores them in TIFF: LONGs, the last one padded with zeros.
Field iptcRecords(const QByteArray &records)
{
    QByteArray data = records;
    data.append((4 - records.size() % 4) % 4, '\0');
    return {kIptc, kLong, quint32(data.size() / 4), data, std::nullopt};
}

struct Strips {
    qint64 rowBytes;
    quint32 rowsPerStrip;
    QList<quint32> offsets;
    QList<quint32> byteCounts;
};

Strips stripsOf(const QImage &image, const PixelLayout &layout, qint64 start)
{
    Strips strips;
    strips.rowBytes = qint64(image.width()) * layout.samples;
    strips.rowsPerStrip = quint32(std::max<qint64>(1, kStripBytes / strips.rowBytes));
    for (qint64 y = 0; y < image.height(); y += strips.rowsPerStrip) {
        strips.offsets << quint32(start + y * strips.rowBytes);
        strips.byteCounts << quint32(std::min<qint64>(strips.rowsPerStrip, image.height() - y) * strips.rowBytes);
    }
    return strips;
}

QList<Field> imageFields(const QImage &image, const PixelLayout &layout, const Strips &strips)
{
    QList<Field> fields{
        shortOrLong(kImageWidth, quint32(image.width())),
        shortOrLong(kImageLength, quint32(image.height())),
        shorts(kBitsPerSample, QList<quint16>(layout.samples, 8)),
        shorts(kCompression, {1}),
        shorts(kPhotometric, {layout.photometric}),
        longs(kStripOffsets, strips.offsets),
        shorts(kOrientation, {1}),
        shortOrLong(kRowsPerStrip, strips.rowsPerStrip),
        longs(kStripByteCounts, strips.byteCounts),
        shorts(kPlanarConfiguration, {1}),
    };
    if (layout.samples > 1)
        fields << shorts(kSamplesPerPixel, {quint16(layout.samples)});
    if (layout.extraSamples)
        fields << shorts(kExtraSamples, {layout.extraSamples});
    if (layout.photometric == 1)
        fields << shorts(kSampleFormat, {1});
    // Qt's choice: centimetres when both resolutions are whole dots per centimetre.
    const bool centimetres = image.dotsPerMeterX() % 100 == 0 && image.dotsPerMeterY() % 100 == 0;
    fields << rational(kXResolution, centimetres ? image.dotsPerMeterX() / 100 : image.logicalDpiX())
           << rational(kYResolution, centimetres ? image.dotsPerMeterY() / 100 : image.logicalDpiY())
           << shorts(kResolutionUnit, {quint16(centimetres ? 3 : 2)});
    return fields;
}

QList<Field> metadataFields(const QImage &image, const LMEmbeddedMetadata &metadata, const LMExifBlock &exif)
{
    QList<Field> fields;
    for (const LMExifBlock::Entry &entry : exif.entries()) {
        if (!std::binary_search(std::begin(kImageTags), std::end(kImageTags), entry.tag))
            fields << Field{entry.tag, entry.type, entry.count, QByteArray(), entry.value};
    }
    if (!metadata.xmp.isEmpty())
        fields << bytes(kXmlPacket, kByte, metadata.xmp);
    if (!metadata.iptc.isEmpty())
        fields << iptcRecords(metadata.iptc);
    const QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : metadata.icc;
    if (!icc.isEmpty())
        fields << bytes(kIccProfile, kUndefined, icc);
    return fields;
}

void append16(QByteArray &to, quint16 value)
{
    char raw[2];
    qToLittleEndian(value, raw);
    to.append(raw, 2);
}

void append32(QByteArray &to, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    to.append(raw, 4);
}

// The IFD at offset, in tag order, followed by the values that do not fit in its entries.
QByteArray ifdAt(QList<Field> fields, qint64 offset)
{
    std::stable_sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) { return a.tag < b.tag; });
    QByteArray ifd;
    QByteArray values;
    const qint64 valuesStart = offset + 2 + 12 * fields.size() + 4;
    append16(ifd, quint16(fields.size()));
    for (const Field &field : fields) {
        append16(ifd, field.tag);
        append16(ifd, field.type);
        append32(ifd, field.count);
        if (field.stored) {
            ifd.append(field.stored->data(), 4);
        } else if (field.data.size() <= 4) {
            ifd.append(field.data.leftJustified(4, '\0'));
        } else {
            append32(ifd, quint32(valuesStart + values.size()));
            values.append(field.data);
            if (values.size() % 2)
                values.append('\0');
        }
    }
    append32(ifd, 0);
    return ifd + values;
}

bool writeAll(QIODevice *device, const char *data, qint64 size)
{
    return device->write(data, size) == size;
}

// Rows first to first + count in the written sample order: the image's own rows when they are
// in it already, else converted as Qt's writer converts them, a band at a time.
QImage band(const QImage &image, int first, int count, QImage::Format writtenFormat)
{
    const QImage rows(image.constScanLine(first), image.width(), count, image.bytesPerLine(), image.format());
    return rows.format() == writtenFormat ? rows : rows.convertToFormat(writtenFormat);
}

// The rows about a megabyte at a time; through one buffer only when rows carry padding.
bool writePixels(const QImage &image, const PixelLayout &layout, qint64 rowBytes, QIODevice *device)
{
    const int height = image.height();
    const int rowsAtOnce = int(std::clamp<qint64>(kChunkBytes / rowBytes, 1, height));
    QByteArray packed;
    for (int y = 0; y < height; y += rowsAtOnce) {
        const int rows = std::min(rowsAtOnce, height - y);
        const QImage pixels = band(image, y, rows, layout.writtenFormat);
        const char *data = reinterpret_cast<const char *>(pixels.constBits());
        if (pixels.bytesPerLine() != rowBytes) {
            packed.resize(rows * rowBytes);
            for (int i = 0; i < rows; ++i)
                std::memcpy(packed.data() + i * rowBytes, pixels.constScanLine(i), size_t(rowBytes));
            data = packed.constData();
        }
        if (!writeAll(device, data, rows * rowBytes))
            return false;
    }
    return true;
}

} // namespace

bool LMTiffWriter::canWrite(const QImage &image)
{
    return !image.isNull() && layoutOf(image.format()).has_value();
}

bool LMTiffWriter::canCarry(const LMEmbeddedMetadata &metadata)
{
    if (metadata.exif.isEmpty())
        return true;
    const LMExifBlock exif(metadata.exif);
    return exif.isValid() && exif.entries().size() <= kMaxCopiedEntries;
}

bool LMTiffWriter::write(const QImage &image, QIODevice *device, const LMEmbeddedMetadata &metadata)
{
    const std::optional<PixelLayout> layout = layoutOf(image.format());
    if (image.isNull() || !layout || !device || !device->isWritable())
        return false;
    const LMExifBlock exif(metadata.exif);
    if (exif.entries().size() > kMaxCopiedEntries)
        return false;
    QByteArray header = exif.isValid() ? metadata.exif : QByteArray("II*\0\0\0\0\0", LMExifBlock::kHeaderSize);
    if (header.size() % 2)
        header.append('\0');
    const Strips strips = stripsOf(image, *layout, header.size());
    const qint64 pixelBytes = strips.rowBytes * image.height();
    const qint64 ifdOffset = header.size() + pixelBytes + pixelBytes % 2;
    const QByteArray ifd = ifdAt(imageFields(image, *layout, strips) + metadataFields(image, metadata, exif), ifdOffset);
    if (ifdOffset + ifd.size() > kMaxFileSize)
        return false;
    qToLittleEndian(quint32(ifdOffset), header.data() + 4);
    return writeAll(device, header.constData(), header.size())
        && writePixels(image, *layout, strips.rowBytes, device)
        && writeAll(device, "\0", pixelBytes % 2)
        && writeAll(device, ifd.constData(), ifd.size());
}
