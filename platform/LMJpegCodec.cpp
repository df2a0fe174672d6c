#include "LMJpegCodec.h"

#include "LMImageIO.h"

#include <QColorSpace>
#include <QIODevice>
#include <QtEndian>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <jpeglib.h>

namespace {

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump *>(info->err)->jump, 1);
}

void silence(j_common_ptr, int) {}

// Errors jump back to the caller's setjmp instead of ending the process; warnings are dropped.
jpeg_error_mgr *jumpingErrors(ErrorJump &error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpOut;
    error.manager.emit_message = silence;
    return &error.manager;
}

// QImage's 32-bit pixels in memory order on little-endian machines: B, G, R, X/A.
constexpr J_COLOR_SPACE kRgb32Layout = JCS_EXT_BGRX;
constexpr int kRowsAtOnce = 16;

// The most a marker segment holds after its length.
constexpr qsizetype kMaxMarkerPayload = 65533;
// Identifiers that open the payloads of the metadata markers.
const QByteArray kExifPrefix("Exif\0\0", 6);
const QByteArray kXmpPrefix("http://ns.adobe.com/xap/1.0/", 29);
const QByteArray kPhotoshopPrefix("Photoshop 3.0", 14);
// The profile goes in at most 255 numbered APP2 chunks.
constexpr qsizetype kMaxIccProfile = 255 * 65519;

void writeMarker(j_compress_ptr info, int code, const QByteArray &prefix, const QByteArray &block)
{
    if (block.isEmpty() || prefix.size() + block.size() > kMaxMarkerPayload)
        return;
    const QByteArray payload = prefix + block;
    jpeg_write_marker(info, code, reinterpret_cast<const JOCTET *>(payload.constData()), unsigned(payload.size()));
}

void writeMetadataMarkers(j_compress_ptr info, const LMEmbeddedMetadata &metadata)
{
    writeMarker(info, JPEG_APP0 + 1, kExifPrefix, metadata.exif);
    writeMarker(info, JPEG_APP0 + 1, kXmpPrefix, metadata.xmp);
    writeMarker(info, JPEG_APP0 + 13, kPhotoshopPrefix, metadata.photoshop);
    writeMarker(info, JPEG_COM, QByteArray(), metadata.comment);
}

constexpr double kInchesPerMetre = 0.0254;

// The encoder's output into a QIODevice through one buffer.
struct DeviceDestination {
    jpeg_destination_mgr manager;
    QIODevice *device;
    bool failed;
    JOCTET buffer[64 * 1024];

    static void init(j_compress_ptr info)
    {
        auto *self = reinterpret_cast<DeviceDestination *>(info->dest);
        self->manager.next_output_byte = self->buffer;
        self->manager.free_in_buffer = sizeof(self->buffer);
    }
    static boolean empty(j_compress_ptr info)
    {
        auto *self = reinterpret_cast<DeviceDestination *>(info->dest);
        if (self->device->write(reinterpret_cast<const char *>(self->buffer), sizeof(self->buffer))
            != qint64(sizeof(self->buffer))) {
            self->failed = true;
            (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
        }
        init(info);
        return TRUE;
    }
    static void term(j_compress_ptr info)
    {
        auto *self = reinterpret_cast<DeviceDestination *>(info->dest);
        const qint64 left = qint64(sizeof(self->buffer) - self->manager.free_in_buffer);
        if (left > 0 && self->device->write(reinterpret_cast<const char *>(self->buffer), left) != left) {
            self->failed = true;
            (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
        }
    }
};

// The decoder's input from a QIODevice through one buffer, so the file is never held whole.
struct DeviceSource {
    jpeg_source_mgr manager;
    QIODevice *device;
    JOCTET buffer[64 * 1024];

    static void init(j_decompress_ptr) {}
    static boolean fill(j_decompress_ptr info)
    {
        auto *self = reinterpret_cast<DeviceSource *>(info->src);
        qint64 got = self->device->read(reinterpret_cast<char *>(self->buffer), sizeof(self->buffer));
        if (got <= 0) {
            // A truncated file ends as the decoder's own end of image, as libjpeg's sources do.
            self->buffer[0] = 0xff;
            self->buffer[1] = JPEG_EOI;
            got = 2;
        }
        self->manager.next_input_byte = self->buffer;
        self->manager.bytes_in_buffer = size_t(got);
        return TRUE;
    }
    static void skip(j_decompress_ptr info, long count)
    {
        auto *self = reinterpret_cast<DeviceSource *>(info->src);
        while (count > long(self->manager.bytes_in_buffer)) {
            count -= long(self->manager.bytes_in_buffer);
            fill(info);
        }
        if (count > 0) {
            self->manager.next_input_byte += count;
            self->manager.bytes_in_buffer -= size_t(count);
        }
    }
    static void term(j_decompress_ptr) {}
};

// The largest DCT reduction M/8 whose output is still at least target along both axes.
int scaleNumerator(JDIMENSION width, JDIMENSION height, const QSize &target)
{
    for (int m = 1; m < 8; ++m) {
        const qint64 w = (qint64(width) * m + 7) / 8;
        const qint64 h = (qint64(height) * m + 7) / 8;
        if (w >= target.width() && h >= target.height())
            return m;
    }
    return 8;
}

void setResolution(QImage &image, const jpeg_decompress_struct &info)
{
    if (info.density_unit == 1) {
        image.setDotsPerMeterX(int(100. * info.X_density / 2.54));
        image.setDotsPerMeterY(int(100. * info.Y_density / 2.54));
    } else if (info.density_unit == 2) {
        image.setDotsPerMeterX(int(100. * info.X_density));
        image.setDotsPerMeterY(int(100. * info.Y_density));
    }
}

void setColorSpace(QImage &image, j_decompress_ptr info)
{
    JOCTET *icc = nullptr;
    unsigned int length = 0;
    if (!jpeg_read_icc_profile(info, &icc, &length) || !icc)
        return;
    const QColorSpace space = QColorSpace::fromIccProfile(QByteArray(reinterpret_cast<const char *>(icc), int(length)));
    std::free(icc);
    if (space.isValid())
        image.setColorSpace(space);
}

} // namespace

QImage LMJpegCodec::decode(QIODevice *device, const QSize &atLeast, bool *unsupported)
{
    if (unsupported)
        *unsupported = false;
    if (!device || !device->isReadable())
        return {};
    auto source = std::make_unique<DeviceSource>();
    source->device = device;
    source->manager.init_source = &DeviceSource::init;
    source->manager.fill_input_buffer = &DeviceSource::fill;
    source->manager.skip_input_data = &DeviceSource::skip;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = &DeviceSource::term;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    jpeg_decompress_struct info;
    ErrorJump error;
    info.err = jumpingErrors(error);
    // Declared before the jump point, so a jump back finds them as they were.
    QImage image;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    info.src = &source->manager;
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&info, TRUE);
    // The codec's own reading of the frame bounds the allocation, whatever a header parser
    // saw before.
    if (qint64(info.image_width) * qint64(info.image_height) > LMImageIO::kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    const bool grey = info.jpeg_color_space == JCS_GRAYSCALE;
    if (!grey && info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB) {
        if (unsupported)
            *unsupported = true;
        jpeg_destroy_decompress(&info);
        return {};
    }
    info.out_color_space = grey ? JCS_GRAYSCALE : kRgb32Layout;
    if (atLeast.isValid() && !atLeast.isEmpty()) {
        info.scale_num = unsigned(scaleNumerator(info.image_width, info.image_height, atLeast));
        info.scale_denom = 8;
    }
    jpeg_calc_output_dimensions(&info);
    image = QImage(int(info.output_width), int(info.output_height), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_start_decompress(&info);
    JSAMPROW rows[kRowsAtOnce];
    while (info.output_scanline < info.output_height) {
        const int first = int(info.output_scanline);
        const int count = std::min<int>(kRowsAtOnce, int(info.output_height) - first);
        for (int i = 0; i < count; ++i)
            rows[i] = image.scanLine(first + i);
        jpeg_read_scanlines(&info, rows, JDIMENSION(count));
    }
    setResolution(image, info);
    setColorSpace(image, &info);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

bool LMJpegCodec::canEncode(const QImage &image)
{
    const QImage::Format format = image.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

bool LMJpegCodec::canCarry(const LMEmbeddedMetadata &metadata)
{
    return metadata.exif.size() + kExifPrefix.size() <= kMaxMarkerPayload
        && metadata.xmp.size() + kXmpPrefix.size() <= kMaxMarkerPayload
        && metadata.photoshop.size() + kPhotoshopPrefix.size() <= kMaxMarkerPayload
        && metadata.comment.size() <= kMaxMarkerPayload && metadata.icc.size() <= kMaxIccProfile;
}

bool LMJpegCodec::encode(const QImage &image, QIODevice *device, int quality, const LMEmbeddedMetadata &metadata)
{
    if (image.isNull() || !canEncode(image) || !device || !device->isWritable())
        return false;
    jpeg_compress_struct info;
    ErrorJump error;
    info.err = jumpingErrors(error);
    DeviceDestination destination;
    destination.device = device;
    destination.failed = false;
    const QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : metadata.icc;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.manager.init_destination = &DeviceDestination::init;
    destination.manager.empty_output_buffer = &DeviceDestination::empty;
    destination.manager.term_destination = &DeviceDestination::term;
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 4;
    // Alpha is not written: the colour bytes are coded as they are (premultiplied pixels as
    // if over black).
    info.in_color_space = kRgb32Layout;
    jpeg_set_defaults(&info); // 2x2 luma sampling: 4:2:0
    info.density_unit = 1;    // dots per inch
    info.X_density = UINT16(std::lround(image.dotsPerMeterX() * kInchesPerMetre));
    info.Y_density = UINT16(std::lround(image.dotsPerMeterY() * kInchesPerMetre));
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    writeMetadataMarkers(&info, metadata);
    if (!icc.isEmpty() && icc.size() <= kMaxIccProfile)
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(icc.constData()), unsigned(icc.size()));
    JSAMPROW rows[kRowsAtOnce];
    while (info.next_scanline < info.image_height) {
        const int first = int(info.next_scanline);
        const int count = std::min<int>(kRowsAtOnce, int(info.image_height) - first);
        for (int i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(image.constScanLine(first + i));
        jpeg_write_scanlines(&info, rows, JDIMENSION(count));
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return !destination.failed;
}
