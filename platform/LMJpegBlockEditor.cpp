#include "LMJpegBlockEditor.h"

#include "LMImageIO.h"
#include "LMJpegCodec.h"
#include "LMJpegStreams.h"

#include <QBuffer>
#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace LMJpegStreams;

namespace {

int ceilDiv(qint64 a, qint64 b) { return int((a + b - 1) / b); }

bool isServed(const jpeg_decompress_struct &info)
{
    if (info.arith_code || info.data_precision != 8)
        return false;
    if (qint64(info.image_width) * qint64(info.image_height) > LMImageIO::kMaxPixels)
        return false;
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        return info.num_components == 1;
    case JCS_YCbCr:
    case JCS_RGB:
        return info.num_components == 3;
    default:
        return false;
    }
}

// Whether every component's table can quantise new blocks: a zero step decodes, but the
// forward transform divides by it.
bool quantisersDivide(const jpeg_decompress_struct &info)
{
    for (int c = 0; c < info.num_components; ++c) {
        const JQUANT_TBL *table = info.comp_info[c].quant_table;
        if (!table)
            return false;
        for (const UINT16 step : table->quantval)
            if (step == 0)
                return false;
    }
    return true;
}

// The blocks along each axis that a component has for pixels of this size, rounded up to
// whole MCUs as the coefficient arrays of libjpeg are.
struct ComponentBlocks {
    int columns;
    int rows;
};

ComponentBlocks blocksFor(const jpeg_component_info &component, int maxH, int maxV, const QSize &pixels)
{
    const int h = component.h_samp_factor;
    const int v = component.v_samp_factor;
    const int columns = ceilDiv(qint64(pixels.width()) * h, qint64(maxH) * DCTSIZE);
    const int rows = ceilDiv(qint64(pixels.height()) * v, qint64(maxV) * DCTSIZE);
    return {ceilDiv(columns, h) * h, ceilDiv(rows, v) * v};
}

JBLOCKROW blockRow(j_common_ptr owner, jvirt_barray_ptr array, int row, bool writable)
{
    return (*owner->mem->access_virt_barray)(owner, array, JDIMENSION(row), 1, writable ? TRUE : FALSE)[0];
}

// Whether the two RGB32 images agree over rect, their alpha bytes aside.
bool samePixels(const QImage &a, const QImage &b, const QRect &rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto *p = reinterpret_cast<const quint32 *>(a.constScanLine(y));
        const auto *q = reinterpret_cast<const quint32 *>(b.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            if ((p[x] ^ q[x]) & 0x00ffffffu)
                return false;
    }
    return true;
}

QByteArray takeBuffer(unsigned char *&buffer, unsigned long size)
{
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    buffer = nullptr;
    return bytes;
}

} // namespace

struct LMJpegBlockEditor::Data {
    ErrorJump error;
    jpeg_decompress_struct info;
    bool created = false;
    bool ready = false;
    DeviceSource source;
    jvirt_barray_ptr *coefficients = nullptr;
    QByteArray icc;
    QSize mcu;
    int replaced = 0;

    ~Data()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }

    j_common_ptr common() { return reinterpret_cast<j_common_ptr>(&info); }
    QSize size() const { return QSize(int(info.image_width), int(info.image_height)); }
    QSize mcuGrid() const
    {
        return QSize(ceilDiv(info.image_width, mcu.width()), ceilDiv(info.image_height, mcu.height()));
    }
    ComponentBlocks stored(int c) const
    {
        return blocksFor(info.comp_info[c], info.max_h_samp_factor, info.max_v_samp_factor, size());
    }

    QByteArray blocksAsFile(const QPoint &firstMcu, const QSize &pixels);
    QByteArray pixelsAsFile(const QImage &rgb);
    bool copyChangedMcus(const QByteArray &file, const QRect &rect, const QImage &pixels, const QImage &original);
};

// A file of the blocks from MCU firstMcu on, for pixels of this size: what a decoder
// gives for it is what it gives for the same pixels of the whole file, but at the edges
// the two do not share.
QByteArray LMJpegBlockEditor::Data::blocksAsFile(const QPoint &firstMcu, const QSize &pixels)
{
    jpeg_compress_struct out;
    ErrorJump outError;
    out.err = jumpingErrors(outError);
    info.err = &outError.manager;
    unsigned char *buffer = nullptr;
    unsigned long bufferSize = 0;
    if (setjmp(outError.jump)) {
        jpeg_destroy_compress(&out);
        std::free(buffer);
        info.err = &error.manager;
        return {};
    }
    jpeg_create_compress(&out);
    jpeg_mem_dest(&out, &buffer, &bufferSize);
    jpeg_copy_critical_parameters(&info, &out);
    out.image_width = JDIMENSION(pixels.width());
    out.image_height = JDIMENSION(pixels.height());
    jvirt_barray_ptr arrays[MAX_COMPONENTS];
    ComponentBlocks extent[MAX_COMPONENTS];
    for (int c = 0; c < info.num_components; ++c) {
        extent[c] = blocksFor(info.comp_info[c], info.max_h_samp_factor, info.max_v_samp_factor, pixels);
        arrays[c] = (*out.mem->request_virt_barray)(reinterpret_cast<j_common_ptr>(&out), JPOOL_IMAGE, TRUE,
                                                   JDIMENSION(extent[c].columns), JDIMENSION(extent[c].rows),
                                                   JDIMENSION(info.comp_info[c].v_samp_factor));
    }
    jpeg_write_coefficients(&out, arrays);
    for (int c = 0; c < info.num_components; ++c) {
        const ComponentBlocks whole = stored(c);
        const int column0 = firstMcu.x() * info.comp_info[c].h_samp_factor;
        const int row0 = firstMcu.y() * info.comp_info[c].v_samp_factor;
        const int columns = std::min(extent[c].columns, whole.columns - column0);
        for (int row = 0; row < extent[c].rows && row0 + row < whole.rows; ++row) {
            JBLOCKROW to = blockRow(reinterpret_cast<j_common_ptr>(&out), arrays[c], row, true);
            const JBLOCKROW from = blockRow(common(), coefficients[c], row0 + row, false);
            std::memcpy(to, from + column0, sizeof(JBLOCK) * size_t(std::max(0, columns)));
        }
    }
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    info.err = &error.manager;
    return takeBuffer(buffer, bufferSize);
}

// The pixels coded as a file of their own with the source's tables, sampling and colour
// space; its blocks are those the pixels have in the source's MCU grid.
QByteArray LMJpegBlockEditor::Data::pixelsAsFile(const QImage &rgb)
{
    jpeg_compress_struct out;
    ErrorJump outError;
    out.err = jumpingErrors(outError);
    unsigned char *buffer = nullptr;
    unsigned long bufferSize = 0;
    if (setjmp(outError.jump)) {
        jpeg_destroy_compress(&out);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&out);
    jpeg_mem_dest(&out, &buffer, &bufferSize);
    jpeg_copy_critical_parameters(&info, &out);
    out.image_width = JDIMENSION(rgb.width());
    out.image_height = JDIMENSION(rgb.height());
    out.in_color_space = kRgb32Layout;
    out.input_components = 4;
    jpeg_start_compress(&out, TRUE);
    JSAMPROW rows[kRowsAtOnce];
    while (out.next_scanline < out.image_height) {
        const int first = int(out.next_scanline);
        const int count = std::min<int>(kRowsAtOnce, int(out.image_height) - first);
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(rgb.constScanLine(first + i));
        jpeg_write_scanlines(&out, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    return takeBuffer(buffer, bufferSize);
}

// Takes the blocks of every MCU of rect whose pixels changed from the file of rect's pixels.
bool LMJpegBlockEditor::Data::copyChangedMcus(const QByteArray &file, const QRect &rect, const QImage &pixels,
                                              const QImage &original)
{
    jpeg_decompress_struct mini;
    ErrorJump miniError;
    mini.err = jumpingErrors(miniError);
    info.err = &miniError.manager;
    if (setjmp(miniError.jump)) {
        jpeg_destroy_decompress(&mini);
        info.err = &error.manager;
        return false;
    }
    jpeg_create_decompress(&mini);
    jpeg_mem_src(&mini, reinterpret_cast<const unsigned char *>(file.constData()), (unsigned long)(file.size()));
    jpeg_read_header(&mini, TRUE);
    jvirt_barray_ptr *arrays = jpeg_read_coefficients(&mini);
    const auto miniCommon = reinterpret_cast<j_common_ptr>(&mini);
    const QPoint first(rect.x() / mcu.width(), rect.y() / mcu.height());
    const QSize grid(ceilDiv(rect.width(), mcu.width()), ceilDiv(rect.height(), mcu.height()));
    for (int my = 0; my < grid.height(); ++my) {
        for (int mx = 0; mx < grid.width(); ++mx) {
            const QRect cell = QRect(QPoint(mx * mcu.width(), my * mcu.height()), mcu) & QRect(QPoint(), rect.size());
            if (samePixels(pixels, original, cell))
                continue;
            for (int c = 0; c < info.num_components; ++c) {
                const int h = info.comp_info[c].h_samp_factor;
                const int v = info.comp_info[c].v_samp_factor;
                const ComponentBlocks whole = stored(c);
                const ComponentBlocks part = blocksFor(info.comp_info[c], info.max_h_samp_factor,
                                                       info.max_v_samp_factor, rect.size());
                const int toColumn = (first.x() + mx) * h;
                const int columns = std::min({h, whole.columns - toColumn, part.columns - mx * h});
                for (int r = 0; r < v && columns > 0; ++r) {
                    const int toRow = (first.y() + my) * v + r;
                    if (toRow >= whole.rows || my * v + r >= part.rows)
                        break;
                    JBLOCKROW to = blockRow(common(), coefficients[c], toRow, true);
                    const JBLOCKROW from = blockRow(miniCommon, arrays[c], my * v + r, false);
                    std::memcpy(to + toColumn, from + mx * h, sizeof(JBLOCK) * size_t(columns));
                }
            }
            ++replaced;
        }
    }
    jpeg_finish_decompress(&mini);
    jpeg_destroy_decompress(&mini);
    info.err = &error.manager;
    return true;
}

LMJpegBlockEditor::LMJpegBlockEditor()
    : d(std::make_unique<Data>())
{
}

LMJpegBlockEditor::~LMJpegBlockEditor() = default;

bool LMJpegBlockEditor::read(QIODevice *device)
{
    if (d->created || !device || !device->isReadable())
        return false;
    Data &data = *d;
    data.info.err = jumpingErrors(data.error);
    if (setjmp(data.error.jump))
        return false;
    jpeg_create_decompress(&data.info);
    data.created = true;
    data.source.attach(&data.info, device);
    jpeg_save_markers(&data.info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&data.info, TRUE);
    if (!isServed(data.info))
        return false;
    data.coefficients = jpeg_read_coefficients(&data.info);
    JOCTET *icc = nullptr;
    unsigned int iccLength = 0;
    if (jpeg_read_icc_profile(&data.info, &icc, &iccLength) && icc) {
        data.icc = QByteArray(reinterpret_cast<const char *>(icc), qsizetype(iccLength));
        std::free(icc);
    }
    data.mcu = QSize(data.info.max_h_samp_factor * DCTSIZE, data.info.max_v_samp_factor * DCTSIZE);
    data.ready = data.coefficients != nullptr && quantisersDivide(data.info);
    return data.ready;
}

QSize LMJpegBlockEditor::size() const { return d->ready ? d->size() : QSize(); }

QSize LMJpegBlockEditor::mcuSize() const { return d->ready ? d->mcu : QSize(); }

bool LMJpegBlockEditor::isGrey() const { return d->ready && d->info.jpeg_color_space == JCS_GRAYSCALE; }

int LMJpegBlockEditor::replacedMcus() const { return d->replaced; }

QRect LMJpegBlockEditor::mcuAligned(const QRect &rect) const
{
    if (!d->ready)
        return {};
    const QRect inside = rect & QRect(QPoint(), d->size());
    if (inside.isEmpty())
        return {};
    const QSize mcu = d->mcu;
    const QPoint topLeft(inside.left() / mcu.width() * mcu.width(), inside.top() / mcu.height() * mcu.height());
    const QPoint end(std::min(ceilDiv(inside.right() + 1, mcu.width()) * mcu.width(), d->size().width()),
                     std::min(ceilDiv(inside.bottom() + 1, mcu.height()) * mcu.height(), d->size().height()));
    return QRect(topLeft, end - QPoint(1, 1));
}

QImage LMJpegBlockEditor::decodeRegion(const QRect &rect) const
{
    if (!d->ready || rect.isEmpty() || mcuAligned(rect) != rect)
        return {};
    // One MCU more on each side gives the upsampling of the chroma the neighbours the
    // whole decode has.
    const QSize mcu = d->mcu;
    const QSize grid = d->mcuGrid();
    const QPoint first(std::max(0, rect.left() / mcu.width() - 1), std::max(0, rect.top() / mcu.height() - 1));
    const QPoint end(std::min(grid.width(), ceilDiv(rect.right() + 1, mcu.width()) + 1),
                     std::min(grid.height(), ceilDiv(rect.bottom() + 1, mcu.height()) + 1));
    const QPoint origin(first.x() * mcu.width(), first.y() * mcu.height());
    const QSize pixels(std::min(end.x() * mcu.width(), d->size().width()) - origin.x(),
                       std::min(end.y() * mcu.height(), d->size().height()) - origin.y());
    QByteArray file = d->blocksAsFile(first, pixels);
    if (file.isEmpty())
        return {};
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const QImage decoded = LMJpegCodec::decode(&buffer);
    if (decoded.size() != pixels)
        return {};
    return decoded.copy(rect.translated(-origin));
}

bool LMJpegBlockEditor::replaceRegion(const QRect &rect, const QImage &pixels, const QImage &original)
{
    if (!d->ready || rect.isEmpty() || mcuAligned(rect) != rect || pixels.size() != rect.size()
        || original.size() != rect.size())
        return false;
    const QImage rgb = pixels.convertToFormat(QImage::Format_RGB32);
    const QImage before = original.convertToFormat(QImage::Format_RGB32);
    const QByteArray file = d->pixelsAsFile(rgb);
    return !file.isEmpty() && d->copyChangedMcus(file, rect, rgb, before);
}

bool LMJpegBlockEditor::write(QIODevice *device, const LMEmbeddedMetadata &metadata)
{
    if (!d->ready || !device || !device->isWritable())
        return false;
    Data &data = *d;
    jpeg_compress_struct out;
    ErrorJump outError;
    out.err = jumpingErrors(outError);
    data.info.err = &outError.manager;
    DeviceDestination destination;
    if (setjmp(outError.jump)) {
        jpeg_destroy_compress(&out);
        data.info.err = &data.error.manager;
        return false;
    }
    jpeg_create_compress(&out);
    destination.attach(&out, device);
    jpeg_copy_critical_parameters(&data.info, &out);
    // The resolution as the whole save writes it: the file's own, else 72 dots per inch.
    if (data.info.saw_JFIF_marker && (data.info.density_unit == 1 || data.info.density_unit == 2)) {
        out.density_unit = data.info.density_unit;
        out.X_density = data.info.X_density;
        out.Y_density = data.info.Y_density;
    } else {
        out.density_unit = 1;
        out.X_density = 72;
        out.Y_density = 72;
    }
    // A progressive file's own tables served other scans; the standard ones may not fit
    // its blocks well, so tables are made for them.
    out.optimize_coding = data.info.progressive_mode;
    jpeg_write_coefficients(&out, data.coefficients);
    writeMetadataMarkers(&out, metadata);
    writeIccProfile(&out, data.icc.isEmpty() ? metadata.icc : data.icc);
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    data.info.err = &data.error.manager;
    return !destination.failed;
}
