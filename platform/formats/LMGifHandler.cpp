#include "LMGifHandler.h"

#include <QIODevice>
#include <QImage>
#include <cgif.h>
#include <libimagequant.h>
#include <memory>
#include <vector>

namespace {

struct LiqDeleter {
    void operator()(liq_attr *p) const { liq_attr_destroy(p); }
    void operator()(liq_image *p) const { liq_image_destroy(p); }
    void operator()(liq_result *p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

int writeToDevice(void *context, const uint8_t *data, const size_t size)
{
    auto *device = static_cast<QIODevice *>(context);
    return device->write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size) ? 0 : -1;
}

struct Quantised {
    std::vector<uint8_t> palette; // RGB triples
    std::vector<uint8_t> indices;
    int transparentIndex = -1;
};

bool quantise(const QImage &rgba, Quantised *out)
{
    LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK)
        return false;
    std::vector<void *> rows(size_t(rgba.height()));
    for (int y = 0; y < rgba.height(); ++y)
        rows[size_t(y)] = const_cast<uchar *>(rgba.constScanLine(y));
    LiqPtr<liq_image> input(liq_image_create_rgba_rows(attr.get(), rows.data(), rgba.width(), rgba.height(), 0));
    if (!input)
        return false;
    liq_result *raw = nullptr;
    if (liq_image_quantize(input.get(), attr.get(), &raw) != LIQ_OK || !raw)
        return false;
    LiqPtr<liq_result> result(raw);
    liq_set_dithering_level(result.get(), 1.0f);
    out->indices.resize(size_t(rgba.width()) * size_t(rgba.height()));
    if (liq_write_remapped_image(result.get(), input.get(), out->indices.data(), out->indices.size()) != LIQ_OK)
        return false;
    const liq_palette *palette = liq_get_palette(result.get());
    if (!palette || palette->count < 1 || palette->count > 256)
        return false;

    // GIF has one fully transparent colour: every entry under half opacity maps to it.
    std::vector<uint8_t> remap(256);
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color &c = palette->entries[i];
        remap[i] = uint8_t(i);
        if (c.a < 128) {
            if (out->transparentIndex < 0)
                out->transparentIndex = int(i);
            remap[i] = uint8_t(out->transparentIndex);
        }
        out->palette.insert(out->palette.end(), {c.r, c.g, c.b});
    }
    if (out->transparentIndex >= 0)
        for (uint8_t &index : out->indices)
            index = remap[index];
    // A one-colour image still needs a two-entry table.
    if (out->palette.size() < 6)
        out->palette.insert(out->palette.end(), {0, 0, 0});
    return true;
}

} // namespace

bool LMGifHandler::write(const QImage &image)
{
    QIODevice *out = device();
    if (image.isNull() || !out || !out->isWritable() || image.width() > 0xffff || image.height() > 0xffff)
        return false;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return false;
    Quantised q;
    if (!quantise(rgba, &q))
        return false;

    CGIF_Config config = {};
    config.pGlobalPalette = q.palette.data();
    config.numGlobalPaletteEntries = uint16_t(q.palette.size() / 3);
    config.width = uint16_t(rgba.width());
    config.height = uint16_t(rgba.height());
    config.pWriteFn = writeToDevice;
    config.pContext = out;
    // cgif writes the graphic control block that carries the transparent index only for
    // animations: a one-frame animation that does not loop is a still image with it.
    if (q.transparentIndex >= 0)
        config.attrFlags = CGIF_ATTR_IS_ANIMATED | CGIF_ATTR_NO_LOOP;
    CGIF *gif = cgif_newgif(&config);
    if (!gif)
        return false;
    CGIF_FrameConfig frame = {};
    frame.pImageData = q.indices.data();
    if (q.transparentIndex >= 0) {
        frame.attrFlags = CGIF_FRAME_ATTR_HAS_SET_TRANS;
        frame.transIndex = uint8_t(q.transparentIndex);
    }
    const bool added = cgif_addframe(gif, &frame) == CGIF_OK;
    const bool closed = cgif_close(gif) == CGIF_OK;
    return added && closed;
}
