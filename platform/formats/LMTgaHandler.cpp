#include "LMTgaHandler.h"

#include "LMBinaryReader.h"
#include "LMImageIO.h"

#include <QIODevice>
#include <QImage>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace {

constexpr int kHeaderSize = 18;
constexpr int kFooterSize = 26;
constexpr int kExtensionSize = 495;
constexpr int kAttributeTypeAt = 494; // within the extension area
enum Kind { ColourMapped = 1, TrueColour = 2, Grayscale = 3 };

uchar expand5(int v)
{
    return uchar((v << 3) | (v >> 2));
}

// One pixel of bits/8 bytes, little-endian, as ARGB. useAlpha tells whether the
// attribute bits carry transparency.
QRgb colourOf(const uchar *p, int bits, bool useAlpha)
{
    switch (bits) {
    case 15:
    case 16: {
        const int v = p[0] | (p[1] << 8);
        const int a = useAlpha && bits == 16 ? ((v & 0x8000) ? 255 : 0) : 255;
        return qRgba(expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31), a);
    }
    case 24:
        return qRgb(p[2], p[1], p[0]);
    case 32:
        return qRgba(p[2], p[1], p[0], useAlpha ? p[3] : 255);
    default:
        return 0;
    }
}

// Writes decoded pixels in file order into the image, honouring the origin.
class PixelSink
{
public:
    PixelSink(QImage *image, bool topOrigin, bool rightToLeft)
        : m_image(image), m_top(topOrigin), m_rtl(rightToLeft), m_width(image->width()),
          m_total(qint64(image->width()) * image->height())
    {
        startRow();
    }

    bool full() const { return m_next >= m_total; }
    qint64 left() const { return m_total - m_next; }

    void put(QRgb colour)
    {
        m_row[m_rtl ? m_width - 1 - m_column : m_column] = colour;
        ++m_next;
        if (++m_column == m_width && !full()) {
            ++m_fileRow;
            startRow();
        }
    }

private:
    void startRow()
    {
        m_column = 0;
        const int y = m_top ? m_fileRow : m_image->height() - 1 - m_fileRow;
        m_row = reinterpret_cast<QRgb *>(m_image->scanLine(y));
    }

    QImage *m_image;
    bool m_top;
    bool m_rtl;
    int m_width;
    qint64 m_total;
    qint64 m_next = 0;
    int m_fileRow = 0;
    int m_column = 0;
    QRgb *m_row = nullptr;
};

} // namespace

bool LMTgaHandler::Header::canHoldAlpha() const
{
    if (kind() == ColourMapped)
        return mapEntryBits == 32 || mapEntryBits == 16;
    if (kind() == Grayscale)
        return pixelBits == 16;
    return pixelBits == 32 || pixelBits == 16;
}

LMTgaHandler::Alpha LMTgaHandler::alphaOf(const Header &h) const
{
    if (!h.canHoldAlpha())
        return Alpha::None;
    // The footer of a TGA 2.0 file points at the extension area.
    const qint64 size = device()->size() - start();
    if (size >= kHeaderSize + kFooterSize && device()->seek(start() + size - kFooterSize)) {
        LMBinaryReader in(device(), LMBinaryReader::ByteOrder::LittleEndian);
        const qint64 extension = in.u32();
        in.skip(4);
        const bool footer = in.bytes(18) == QByteArray("TRUEVISION-XFILE.\0", 18);
        if (in.ok() && footer && extension >= kHeaderSize && extension + kExtensionSize <= size - kFooterSize
            && in.seek(start() + extension) && in.u16() >= kExtensionSize && in.skip(kAttributeTypeAt - 2)) {
            const int attributeType = in.u8();
            if (in.ok() && attributeType <= 2) // no alpha; undefined, ignored; undefined, retained
                return Alpha::None;
            if (in.ok() && attributeType == 3)
                return Alpha::Straight;
            if (in.ok() && attributeType == 4)
                return Alpha::Premultiplied;
        }
    }
    if (h.alphaBits() > 0)
        return Alpha::Straight;
    return h.kind() == ColourMapped && h.mapEntryBits == 32 ? Alpha::FromMap : Alpha::None;
}

QImage::Format LMTgaHandler::formatOf(Alpha alpha)
{
    switch (alpha) {
    case Alpha::None:
        return QImage::Format_RGB32;
    case Alpha::Premultiplied:
        return QImage::Format_ARGB32_Premultiplied;
    default:
        return QImage::Format_ARGB32;
    }
}

qint64 LMTgaHandler::start() const
{
    if (m_start < 0 && device())
        m_start = device()->pos();
    return m_start;
}

bool LMTgaHandler::parseHeader(const QByteArray &bytes, Header *h)
{
    if (bytes.size() < kHeaderSize)
        return false;
    const auto b = [&bytes](int i) { return int(uchar(bytes[i])); };
    h->idLength = b(0);
    h->colourMapType = b(1);
    h->imageType = b(2);
    h->mapFirst = b(3) | (b(4) << 8);
    h->mapLength = b(5) | (b(6) << 8);
    h->mapEntryBits = b(7);
    h->width = b(12) | (b(13) << 8);
    h->height = b(14) | (b(15) << 8);
    h->pixelBits = b(16);
    h->descriptor = b(17);

    const int type = h->imageType;
    if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
        return false;
    if (h->colourMapType > 1 || h->width < 1 || h->height < 1 || (h->descriptor & 0xc0))
        return false;
    if (qint64(h->width) * h->height > LMImageIO::kMaxPixels)
        return false;
    const auto truecolourBits = [](int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; };
    if (h->colourMapType == 1 && (!truecolourBits(h->mapEntryBits) || h->mapLength < 1))
        return false;
    switch (h->kind()) {
    case ColourMapped:
        return h->colourMapType == 1 && (h->pixelBits == 8 || h->pixelBits == 16);
    case TrueColour:
        return truecolourBits(h->pixelBits);
    default:
        return h->pixelBits == 8 || h->pixelBits == 16;
    }
}

bool LMTgaHandler::canRead(QIODevice *device)
{
    Header header;
    return device && parseHeader(device->peek(kHeaderSize), &header);
}

bool LMTgaHandler::canRead() const
{
    if (!canRead(device()))
        return false;
    setFormat("lmtga");
    return true;
}

bool LMTgaHandler::readHeader(Header *header) const
{
    if (!device() || start() < 0 || !device()->seek(start()))
        return false;
    return parseHeader(device()->read(kHeaderSize), header);
}

bool LMTgaHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat;
}

QVariant LMTgaHandler::option(ImageOption option) const
{
    Header h;
    if (!readHeader(&h))
        return {};
    if (option == Size)
        return QSize(h.width, h.height);
    if (option == ImageFormat) {
        Alpha alpha = alphaOf(h);
        if (alpha == Alpha::FromMap) { // the map decides: read it
            QList<QRgb> palette;
            LMBinaryReader in(device(), LMBinaryReader::ByteOrder::LittleEndian);
            if (!in.seek(start() + kHeaderSize + h.idLength) || !readPalette(in, h, alpha, &palette))
                return {};
            alpha = std::any_of(palette.cbegin(), palette.cend(), [](QRgb c) { return qAlpha(c) != 0; }) ? Alpha::Straight : Alpha::None;
        }
        return formatOf(alpha);
    }
    return {};
}

bool LMTgaHandler::readPalette(LMBinaryReader &in, const Header &h, Alpha alpha, QList<QRgb> *palette) const
{
    if (h.colourMapType != 1)
        return true;
    const int entryBytes = (h.mapEntryBits + 7) / 8;
    const qint64 mapBytes = qint64(h.mapLength) * entryBytes;
    const QByteArray map = in.bytes(mapBytes);
    if (!in.ok())
        return false;
    if (h.kind() != ColourMapped)
        return true;
    palette->reserve(h.mapLength);
    for (int i = 0; i < h.mapLength; ++i)
        palette->append(colourOf(reinterpret_cast<const uchar *>(map.constData()) + i * entryBytes,
                                 h.mapEntryBits, alpha != Alpha::None));
    return true;
}

bool LMTgaHandler::read(QImage *image)
{
    Header h;
    if (!readHeader(&h))
        return false;
    Alpha alphaMode = alphaOf(h);
    LMBinaryReader in(device(), LMBinaryReader::ByteOrder::LittleEndian);
    in.seek(start() + kHeaderSize + h.idLength);
    QList<QRgb> palette;
    if (!in.ok() || !readPalette(in, h, alphaMode, &palette))
        return false;
    if (alphaMode == Alpha::FromMap) {
        // A map whose entries are all fully transparent holds no alpha.
        const bool any = std::any_of(palette.cbegin(), palette.cend(), [](QRgb c) { return qAlpha(c) != 0; });
        alphaMode = any ? Alpha::Straight : Alpha::None;
        if (!any)
            for (QRgb &c : palette)
                c |= 0xff000000u;
    }

    const int pixelBytes = (h.pixelBits + 7) / 8;
    const qint64 pixels = qint64(h.width) * h.height;
    // The least data that can describe this many pixels: every packet covers at most 128.
    const qint64 leastData = h.runLength() ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    if (leastData > in.remaining())
        return false;

    const bool alpha = alphaMode != Alpha::None;
    const bool premultiplied = alphaMode == Alpha::Premultiplied;
    const auto colour = [&](const uchar *p, QRgb *out) {
        switch (h.kind()) {
        case ColourMapped: {
            const int index = (pixelBytes == 1 ? p[0] : p[0] | (p[1] << 8)) - h.mapFirst;
            if (index < 0 || index >= palette.size())
                return false;
            *out = palette[index];
            break;
        }
        case TrueColour:
            *out = colourOf(p, h.pixelBits, alpha);
            break;
        default:
            *out = qRgba(p[0], p[0], p[0], pixelBytes == 2 && alpha ? p[1] : 255);
            break;
        }
        if (premultiplied) { // no colour brighter than its alpha
            const int a = qAlpha(*out);
            *out = qRgba(qMin(qRed(*out), a), qMin(qGreen(*out), a), qMin(qBlue(*out), a), a);
        }
        return true;
    };

    QImage result;
    if (!QImageIOHandler::allocateImage(QSize(h.width, h.height), formatOf(alphaMode), &result))
        return false;
    PixelSink sink(&result, h.topOrigin(), h.rightToLeft());

    if (!h.runLength()) {
        const qint64 rowBytes = qint64(h.width) * pixelBytes;
        std::vector<uchar> row(static_cast<size_t>(rowBytes));
        for (int y = 0; y < h.height; ++y) {
            if (!in.read(reinterpret_cast<char *>(row.data()), rowBytes))
                return false;
            for (int x = 0; x < h.width; ++x) {
                QRgb c;
                if (!colour(row.data() + x * pixelBytes, &c))
                    return false;
                sink.put(c);
            }
        }
    } else {
        // Packets may run across rows; the data read is bounded by what the file holds.
        const qint64 available = qMin(in.remaining(), pixels * (1 + pixelBytes));
        const QByteArray data = in.bytes(available);
        if (!in.ok())
            return false;
        const uchar *p = reinterpret_cast<const uchar *>(data.constData());
        const uchar *end = p + data.size();
        while (!sink.full()) {
            if (p >= end)
                return false;
            const int packet = *p++;
            const qint64 count = qMin<qint64>((packet & 0x7f) + 1, sink.left());
            const bool run = packet & 0x80;
            const qint64 need = run ? pixelBytes : count * pixelBytes;
            if (end - p < need)
                return false;
            QRgb c = 0;
            if (run && !colour(p, &c))
                return false;
            for (qint64 i = 0; i < count; ++i) {
                if (!run && !colour(p + i * pixelBytes, &c))
                    return false;
                sink.put(c);
            }
            p += need;
        }
    }
    *image = result;
    return true;
}
