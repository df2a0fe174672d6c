#include "LMJpegCodec.h"

#include "LMFrameBufferPool.h"
#include "LMImageIO.h"
#include "LMJpegStreams.h"

#include <QColorSpace>
#include <QIODevice>
#include <QtEndian>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <jpeglib.h>

using namespace LMJpegStreams;

namespace {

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
    source->attach(&info, device);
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
    // Full-size frames (a save's) reuse the memory of those before; reductions are small.
    const QSize outputSize(int(info.output_width), int(info.output_height));
    const QImage::Format format = grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    image = info.scale_num == info.scale_denom ? LMFrameBufferPool::image(outputSize, format) : QImage(outputSize, format);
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
    return LMJpegStreams::canCarry(metadata);
}

bool LMJpegCodec::encode(const QImage &image, QIODevice *device, int quality, const LMEmbeddedMetadata &metadata)
{
    if (image.isNull() || !canEncode(image) || !device || !device->isWritable())
        return false;
    jpeg_compress_struct info;
    ErrorJump error;
    info.err = jumpingErrors(error);
    DeviceDestination destination;
    const QByteArray icc = image.colorSpace().isValid() ? image.colorSpace().iccProfile() : metadata.icc;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.attach(&info, device);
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
    writeIccProfile(&info, icc);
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
