#include "BenchCodecFloor.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump *>(info->err)->jump, 1);
}

// RGB32 in memory: B, G, R, X on little-endian machines.
constexpr J_COLOR_SPACE kPixelLayout = JCS_EXT_BGRX;

using Pixels = std::unique_ptr<unsigned char[]>;
constexpr int kRowsAtOnce = 16;

Pixels decode(const QByteArray &jpeg, JDIMENSION &width, JDIMENSION &height)
{
    jpeg_decompress_struct info;
    ErrorJump error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpOut;
    Pixels pixels;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        qFatal("codec floor: cannot decode");
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()), (unsigned long)(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = kPixelLayout;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    // Left uninitialised, as an image buffer is.
    pixels.reset(new unsigned char[size_t(width) * height * 4]);
    JSAMPROW rows[kRowsAtOnce];
    while (info.output_scanline < height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsAtOnce, height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = &pixels[size_t(first + i) * width * 4];
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

void encode(const Pixels &pixels, JDIMENSION width, JDIMENSION height, std::FILE *file)
{
    jpeg_compress_struct info;
    ErrorJump error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpOut;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        qFatal("codec floor: cannot encode");
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    info.in_color_space = kPixelLayout;
    jpeg_set_defaults(&info); // 2x2 luma sampling: 4:2:0
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    JSAMPROW rows[kRowsAtOnce];
    while (info.next_scanline < height) {
        const JDIMENSION first = info.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsAtOnce, height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = &pixels[size_t(first + i) * width * 4];
        jpeg_write_scanlines(&info, rows, count);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
}

} // namespace

namespace BenchCodecFloor {

void reencode(const QString &photo, const QString &output)
{
    QFile in(photo);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("codec floor: cannot read %s", qPrintable(photo));
    const QByteArray jpeg = in.readAll();
    JDIMENSION width = 0, height = 0;
    Pixels pixels = decode(jpeg, width, height);
    std::FILE *file = std::fopen(QFile::encodeName(output).constData(), "wb");
    if (!file)
        qFatal("codec floor: cannot write %s", qPrintable(output));
    encode(pixels, width, height, file);
    pixels.reset();
    if (std::fflush(file) != 0 || ::fdatasync(fileno(file)) != 0 || std::fclose(file) != 0)
        qFatal("codec floor: cannot sync %s", qPrintable(output));
}

void reencodeAll(const QStringList &photos, const QString &folder, int jobs)
{
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next++; i < photos.size(); i = next++)
            reencode(photos.at(i), QStringLiteral("%1/floor%2.jpg").arg(folder).arg(i));
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace BenchCodecFloor
