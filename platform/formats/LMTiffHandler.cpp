#include "LMTiffHandler.h"

#include <QIODevice>
#include <QImage>
#include <QRgba64>
#include <QtNumeric>
#include <qfloat16.h>
#include <QVariant>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace {

// The largest strip or tile libtiff may allocate for us.
constexpr tmsize_t kMaxBlockBytes = tmsize_t(512) * 1024 * 1024;
// A block may hold more than its page's pixels (a small page in the usual tiles) up to this.
constexpr uint64_t kBlockBeyondPageBytes = uint64_t(16) * 1024 * 1024;

tsize_t readProc(thandle_t handle, tdata_t buffer, tsize_t size)
{
    return static_cast<QIODevice *>(handle)->read(static_cast<char *>(buffer), size);
}

tsize_t writeProc(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    auto *device = static_cast<QIODevice *>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = device->pos();
    else if (whence == SEEK_END)
        base = device->size();
    const qint64 target = base + qint64(offset);
    if (target < 0 || !device->seek(target))
        return toff_t(-1);
    return toff_t(target);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return toff_t(static_cast<QIODevice *>(handle)->size());
}

int mapProc(thandle_t, tdata_t *, toff_t *)
{
    return 0;
}

void unmapProc(thandle_t, tdata_t, toff_t)
{
}

int quietHandler(TIFF *, void *, const char *, const char *, va_list)
{
    return 1; // handled: nothing is printed
}

struct TiffCloser {
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Opens the device's TIFF at its first page, quietly, with libtiff's allocations bounded.
TiffPtr openTiff(QIODevice *device)
{
    if (!device || !device->isReadable() || device->isSequential() || !device->seek(0))
        return nullptr;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quietHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxBlockBytes);
    TiffPtr tiff(TIFFClientOpenExt("lmtiff", "rm", device, readProc, writeProc, seekProc, closeProc, sizeProc,
                                   mapProc, unmapProc, options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

// The first page's layout, as far as deciding and decoding need it.
struct Page {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t photometric = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    bool hasAlpha = false;
    bool premultiplied = false;

    int colours() const { return photometric == PHOTOMETRIC_RGB ? 3 : photometric == PHOTOMETRIC_SEPARATED ? 4 : 1; }
};

bool readPage(TIFF *tiff, Page *page)
{
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page->width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page->height)
        || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page->photometric))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &page->samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page->bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &page->sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &page->planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &page->compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &page->orientation);
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    // The first extra sample is the alpha when it says so and the page has room for it.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0 && extra
        && page->samples > page->colours()) {
        page->hasAlpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
        page->premultiplied = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    return page->width > 0 && page->height > 0;
}

// Pages only we read: Qt's reader refuses them or misreads their values. Qt reads float
// samples in RGB only, and CMYK of 8 bits only.
bool isOurs(TIFF *tiff, const Page &p)
{
    const bool gray = p.photometric == PHOTOMETRIC_MINISBLACK || p.photometric == PHOTOMETRIC_MINISWHITE;
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkSet);
    const bool cmyk = p.photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK;
    if (!gray && !cmyk && p.photometric != PHOTOMETRIC_RGB)
        return false;
    const bool floating = p.sampleFormat == SAMPLEFORMAT_IEEEFP
        && (p.bits == 64 || ((gray || cmyk) && (p.bits == 16 || p.bits == 32)));
    const bool integer = (p.sampleFormat == SAMPLEFORMAT_INT && (p.bits == 8 || p.bits == 16 || p.bits == 32 || p.bits == 64))
        || ((p.sampleFormat == SAMPLEFORMAT_UINT || p.sampleFormat == SAMPLEFORMAT_VOID)
            && (p.bits == 32 || p.bits == 64 || (cmyk && p.bits == 16)));
    return (floating || integer) && p.samples >= p.colours() && p.samples <= p.colours() + 8
        && (p.planar == PLANARCONFIG_CONTIG || p.planar == PLANARCONFIG_SEPARATE);
}

bool qtReads(TIFF *tiff, const Page &p)
{
    const bool integer = (p.sampleFormat == SAMPLEFORMAT_UINT || p.sampleFormat == SAMPLEFORMAT_VOID)
        && (p.bits == 1 || p.bits == 2 || p.bits == 4 || p.bits == 8 || p.bits == 16);
    const bool floating = p.sampleFormat == SAMPLEFORMAT_IEEEFP && (p.bits == 16 || p.bits == 32);
    const bool ownLayout = p.photometric == PHOTOMETRIC_MINISBLACK || p.photometric == PHOTOMETRIC_MINISWHITE
        || p.photometric == PHOTOMETRIC_RGB || p.photometric == PHOTOMETRIC_PALETTE;
    char message[1024];
    if (floating)
        return p.photometric == PHOTOMETRIC_RGB;
    return integer && (ownLayout || TIFFRGBAImageOK(tiff, message));
}

// Whether our decode can read the blocks (strips or tiles): each within what libtiff may
// allocate and no larger than a plane of the page's pixels (tiles of a million rows on a
// small page would take that much memory for each plane), all of them within the file
// and, uncompressed, as large as the pixels they hold, so a header lying about the size of
// raw data allocates nothing.
bool blocksFit(TIFF *tiff, const Page &page, qint64 fileSize)
{
    const bool tiled = TIFFIsTiled(tiff);
    const uint64_t size = tiled ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
    const uint64_t planeSamples = page.planar == PLANARCONFIG_SEPARATE ? 1 : page.samples;
    const uint64_t planeBytes = uint64_t(page.width) * page.height * planeSamples * (page.bits / 8);
    if (size == 0 || size > uint64_t(kMaxBlockBytes) || size > std::max(planeBytes, kBlockBeyondPageBytes))
        return false;
    const uint32_t count = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint64_t total = 0;
    for (uint32_t i = 0; i < count && total <= uint64_t(fileSize); ++i)
        total += TIFFGetStrileByteCount(tiff, i);
    const uint64_t pixelBytes = uint64_t(page.width) * page.height * page.samples * (page.bits / 8);
    return count > 0 && total <= uint64_t(fileSize) && (page.compression != COMPRESSION_NONE || total >= pixelBytes);
}

// One sample as 0..65535.
quint16 toUnit16(const uchar *block, size_t index, const Page &p)
{
    double v = 0;
    switch (p.sampleFormat) {
    case SAMPLEFORMAT_IEEEFP: {
        double d = 0;
        if (p.bits == 16) {
            qfloat16 h;
            std::memcpy(&h, block + index * 2, 2);
            d = double(float(h));
        } else if (p.bits == 32) {
            float f;
            std::memcpy(&f, block + index * 4, 4);
            d = f;
        } else {
            std::memcpy(&d, block + index * 8, 8);
        }
        v = std::isnan(d) ? 0.0 : d;
        break;
    }
    case SAMPLEFORMAT_INT: {
        const int bytes = p.bits / 8;
        int64_t s = 0;
        if (bytes == 1) s = int8_t(block[index]);
        else if (bytes == 2) { int16_t t; std::memcpy(&t, block + index * 2, 2); s = t; }
        else if (bytes == 4) { int32_t t; std::memcpy(&t, block + index * 4, 4); s = t; }
        else std::memcpy(&s, block + index * 8, 8);
        v = double(s) / std::ldexp(1.0, p.bits - 1);
        break;
    }
    default: {
        uint64_t u = 0;
        if (p.bits == 16) { uint16_t t; std::memcpy(&t, block + index * 2, 2); u = t; }
        else if (p.bits == 32) { uint32_t t; std::memcpy(&t, block + index * 4, 4); u = t; }
        else std::memcpy(&u, block + index * 8, 8);
        v = double(u) / (std::ldexp(1.0, p.bits) - 1.0);
        break;
    }
    }
    return quint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
}

QImage::Format formatOf(const Page &p)
{
    if (p.hasAlpha)
        return p.premultiplied ? QImage::Format_RGBA64_Premultiplied : QImage::Format_RGBA64;
    return p.colours() == 1 ? QImage::Format_Grayscale16 : QImage::Format_RGBX64;
}

// Stores the pixels of one block (a strip or a tile, every plane) into the image.
class BlockWriter
{
public:
    BlockWriter(QImage *image, const Page &page) : m_image(image), m_page(page) {}

    // planes: one block per plane (one in all when contiguous); the block covers
    // columns x0.. and rows y0.. and is blockWidth samples wide.
    void store(const std::vector<std::vector<uchar>> &planes, uint32_t x0, uint32_t y0, uint32_t blockWidth,
               uint32_t blockHeight)
    {
        const Page &p = m_page;
        const bool contiguous = p.planar == PLANARCONFIG_CONTIG;
        const int stride = contiguous ? p.samples : 1;
        const uint32_t rows = std::min(blockHeight, p.height - y0);
        const uint32_t columns = std::min(blockWidth, p.width - x0);
        const auto sample = [&](int s, size_t pixel) {
            const std::vector<uchar> &block = planes[contiguous ? 0 : s];
            const quint16 v = toUnit16(block.data(), pixel * stride + (contiguous ? s : 0), p);
            const bool inverted = p.photometric == PHOTOMETRIC_MINISWHITE && s < p.colours();
            return inverted ? quint16(65535 - v) : v;
        };
        for (uint32_t r = 0; r < rows; ++r) {
            uchar *line = m_image->scanLine(int(y0 + r));
            for (uint32_t c = 0; c < columns; ++c) {
                const size_t pixel = size_t(r) * blockWidth + c;
                const uint32_t x = x0 + c;
                if (m_image->format() == QImage::Format_Grayscale16) {
                    reinterpret_cast<quint16 *>(line)[x] = sample(0, pixel);
                    continue;
                }
                quint16 red = sample(0, pixel);
                quint16 green = p.colours() >= 3 ? sample(1, pixel) : red;
                quint16 blue = p.colours() >= 3 ? sample(2, pixel) : red;
                if (p.colours() == 4) { // ink amounts: what is left of white under C, M, Y and K
                    const quint32 white = 65535 - sample(3, pixel);
                    red = quint16((65535 - red) * white / 65535);
                    green = quint16((65535 - green) * white / 65535);
                    blue = quint16((65535 - blue) * white / 65535);
                }
                const quint16 alpha = p.hasAlpha ? sample(p.colours(), pixel) : 65535;
                reinterpret_cast<QRgba64 *>(line)[x] = QRgba64::fromRgba64(red, green, blue, alpha);
            }
        }
    }

private:
    QImage *m_image;
    const Page &m_page;
};

bool readBlocks(TIFF *tiff, const Page &p, QImage *image)
{
    BlockWriter writer(image, p);
    const int planeCount = p.planar == PLANARCONFIG_SEPARATE ? p.samples : 1;
    std::vector<std::vector<uchar>> planes(static_cast<size_t>(planeCount));
    if (TIFFIsTiled(tiff)) {
        uint32_t tileWidth = 0, tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        const tmsize_t size = TIFFTileSize(tiff);
        if (tileWidth == 0 || tileHeight == 0 || size <= 0)
            return false;
        for (auto &plane : planes)
            plane.resize(size_t(size));
        for (uint32_t y = 0; y < p.height; y += tileHeight)
            for (uint32_t x = 0; x < p.width; x += tileWidth) {
                for (int s = 0; s < planeCount; ++s)
                    if (TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, x, y, 0, uint16_t(s)), planes[s].data(), size) < 0)
                        return false;
                writer.store(planes, x, y, tileWidth, tileHeight);
            }
        return true;
    }
    uint32_t rowsPerStrip = p.height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, p.height);
    const tmsize_t size = TIFFStripSize(tiff);
    if (size <= 0)
        return false;
    for (auto &plane : planes)
        plane.resize(size_t(size));
    for (uint32_t y = 0; y < p.height; y += rowsPerStrip) {
        for (int s = 0; s < planeCount; ++s) {
            const tmsize_t got = TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, y, uint16_t(s)), planes[s].data(), size);
            const tmsize_t wanted = TIFFVStripSize(tiff, std::min(rowsPerStrip, p.height - y));
            if (got < wanted)
                return false;
        }
        writer.store(planes, 0, y, p.width, rowsPerStrip);
    }
    return true;
}

QImageIOHandler::Transformations transformationOf(int orientation)
{
    switch (orientation) {
    case ORIENTATION_TOPRIGHT: return QImageIOHandler::TransformationMirror;
    case ORIENTATION_BOTRIGHT: return QImageIOHandler::TransformationRotate180;
    case ORIENTATION_BOTLEFT: return QImageIOHandler::TransformationFlip;
    case ORIENTATION_LEFTTOP: return QImageIOHandler::TransformationFlipAndRotate90;
    case ORIENTATION_RIGHTTOP: return QImageIOHandler::TransformationRotate90;
    case ORIENTATION_RIGHTBOT: return QImageIOHandler::TransformationMirrorAndRotate90;
    case ORIENTATION_LEFTBOT: return QImageIOHandler::TransformationRotate270;
    default: return QImageIOHandler::TransformationNone;
    }
}

} // namespace

LMTiffHandler::Decoder LMTiffHandler::decoderFor(QIODevice *device)
{
    const qint64 start = device ? device->pos() : 0;
    Decoder decoder = Decoder::None;
    if (const TiffPtr tiff = openTiff(device)) {
        Page page;
        if (readPage(tiff.get(), &page) && TIFFIsCODECConfigured(page.compression)) {
            if (isOurs(tiff.get(), page))
                decoder = blocksFit(tiff.get(), page, device->size()) ? Decoder::Ours : Decoder::None;
            else if (qtReads(tiff.get(), page))
                decoder = Decoder::Qt;
        }
    }
    if (device)
        device->seek(start);
    return decoder;
}

bool LMTiffHandler::canRead() const
{
    if (!device() || decoderFor(device()) != Decoder::Ours)
        return false;
    setFormat("lmtiff");
    return true;
}

bool LMTiffHandler::read(QImage *image)
{
    const TiffPtr tiff = openTiff(device());
    Page page;
    if (!tiff || !readPage(tiff.get(), &page) || !isOurs(tiff.get(), page) || !blocksFit(tiff.get(), page, device()->size()))
        return false;
    QImage result;
    if (!QImageIOHandler::allocateImage(QSize(int(std::min<uint32_t>(page.width, INT_MAX)), int(std::min<uint32_t>(page.height, INT_MAX))),
                                        formatOf(page), &result))
        return false;
    if (!readBlocks(tiff.get(), page, &result))
        return false;
    *image = result;
    return true;
}

bool LMTiffHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat || option == ImageTransformation;
}

QVariant LMTiffHandler::option(ImageOption option) const
{
    if (!device())
        return {};
    const qint64 start = device()->pos();
    const TiffPtr tiff = openTiff(device());
    Page page;
    const bool ok = tiff && readPage(tiff.get(), &page) && isOurs(tiff.get(), page);
    device()->seek(start);
    if (!ok)
        return {};
    if (option == Size)
        return QSize(int(std::min<uint32_t>(page.width, INT_MAX)), int(std::min<uint32_t>(page.height, INT_MAX)));
    if (option == ImageFormat)
        return formatOf(page);
    if (option == ImageTransformation)
        return int(transformationOf(page.orientation));
    return {};
}
