#include "LMHeifHandler.h"

#include "LMCicpColour.h"
#include "LMCodecSignatures.h"
#include "LMHeifItems.h"
#include "LMImageIO.h"

#include <QColorSpace>
#include <QIODevice>
#include <QImage>
#include <QVariant>
#include <libheif/heif.h>
#include <memory>
#include <vector>

namespace {

// libheif reads through the handler's device.
int64_t devicePosition(void *device)
{
    return static_cast<QIODevice *>(device)->pos();
}

int deviceRead(void *data, size_t size, void *device)
{
    return static_cast<QIODevice *>(device)->read(static_cast<char *>(data), qint64(size)) == qint64(size) ? 0 : 1;
}

int deviceSeek(int64_t position, void *device)
{
    return static_cast<QIODevice *>(device)->seek(position) ? 0 : 1;
}

heif_reader_grow_status deviceSizeAtLeast(int64_t size, void *device)
{
    return size <= static_cast<QIODevice *>(device)->size() ? heif_reader_grow_status_size_reached
                                                           : heif_reader_grow_status_size_beyond_eof;
}

const heif_reader kDeviceReader = {1, devicePosition, deviceRead, deviceSeek, deviceSizeAtLeast};

struct ImageDeleter {
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};

QColorSpace colourSpaceOf(const heif_image_handle *handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), Qt::Uninitialized);
        if (!icc.isEmpty() && heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            return QColorSpace::fromIccProfile(icc);
        return {};
    }
    heif_color_profile_nclx *nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
        return QColorSpace(QColorSpace::SRgb);
    const QColorSpace space = LMCicpColour::colourSpace(nclx->color_primaries, nclx->transfer_characteristics);
    heif_nclx_color_profile_free(nclx);
    return space;
}

// Interleaved 8-bit rows copied into image, or deeper ones widened to 16 bits.
void copyRows(const heif_image *decoded, int bits, bool alpha, QImage *image)
{
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    const quint32 top = (1u << bits) - 1;
    const auto widened = [top](quint16 value) { return quint16((quint32(value) * 65535 + top / 2) / top); };
    for (int y = 0; y < image->height(); ++y) {
        const uint8_t *row = plane + qint64(y) * stride;
        if (bits <= 8) {
            memcpy(image->scanLine(y), row, size_t(image->width()) * channels);
            continue;
        }
        const auto *in = reinterpret_cast<const quint16 *>(row);
        auto *out = reinterpret_cast<quint16 *>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            for (int c = 0; c < 3; ++c)
                out[x * 4 + c] = widened(in[x * channels + c]);
            out[x * 4 + 3] = alpha ? widened(in[x * 4 + 3]) : 65535;
        }
    }
}

} // namespace

LMHeifHandler::LMHeifHandler() = default;

LMHeifHandler::~LMHeifHandler()
{
    if (m_primary)
        heif_image_handle_release(m_primary);
    if (m_context)
        heif_context_free(m_context);
}

bool LMHeifHandler::canRead() const
{
    if (!device() || !canRead(device()))
        return false;
    setFormat("lmheif");
    return true;
}

bool LMHeifHandler::canRead(QIODevice *device)
{
    return device && LMCodecSignatures::heif(device->peek(LMCodecSignatures::kBytes));
}

bool LMHeifHandler::parse() const
{
    if (m_parsed)
        return m_primary;
    m_parsed = true;
    if (!device() || !canRead(device()) || !LMHeifItems(device()).sizesAgree())
        return false;
    m_context = heif_context_alloc();
    heif_context_set_maximum_image_size_limit(m_context, 1 << 16);
    if (heif_context_read_from_reader(m_context, &kDeviceReader, device(), nullptr).code != heif_error_Ok
        || heif_context_get_primary_image_handle(m_context, &m_primary).code != heif_error_Ok) {
        m_primary = nullptr;
        return false;
    }
    const qint64 area = qint64(heif_image_handle_get_width(m_primary)) * heif_image_handle_get_height(m_primary);
    return area > 0 && area <= LMImageIO::kMaxPixels;
}

heif_image_handle *LMHeifHandler::thumbnailOfAtLeast(const QSize &size) const
{
    const int count = heif_image_handle_get_number_of_thumbnails(m_primary);
    if (count <= 0 || size.isEmpty())
        return nullptr;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(m_primary, ids.data(), count);
    const QSize full(heif_image_handle_get_width(m_primary), heif_image_handle_get_height(m_primary));
    for (const heif_item_id id : ids) {
        heif_image_handle *thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(m_primary, id, &thumbnail).code != heif_error_Ok)
            continue;
        const QSize thumbSize(heif_image_handle_get_width(thumbnail), heif_image_handle_get_height(thumbnail));
        // Large enough and of the same proportions (within a pixel of rounding).
        const bool fits = thumbSize.width() >= size.width() && thumbSize.height() >= size.height()
            && qAbs(qint64(thumbSize.width()) * full.height() - qint64(thumbSize.height()) * full.width())
                <= qMax(full.width(), full.height());
        if (fits)
            return thumbnail;
        heif_image_handle_release(thumbnail);
    }
    return nullptr;
}

QImage LMHeifHandler::decoded(heif_image_handle *handle)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    const int bits = qMax(8, heif_image_handle_get_luma_bits_per_pixel(handle));
    const heif_chroma chroma = bits <= 8 ? (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB)
                                         : (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE);
    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    options->convert_hdr_to_8bit = 0;
    heif_image *raw = nullptr;
    if (heif_decode_image(handle, &raw, heif_colorspace_RGB, chroma, options.get()).code != heif_error_Ok || !raw)
        return {};
    const std::unique_ptr<heif_image, ImageDeleter> image(raw);
    const int width = heif_image_get_width(raw, heif_channel_interleaved);
    const int height = heif_image_get_height(raw, heif_channel_interleaved);
    const int decodedBits = heif_image_get_bits_per_pixel_range(raw, heif_channel_interleaved);
    if (width <= 0 || height <= 0)
        return {};
    const QImage::Format format = decodedBits <= 8 ? (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                                                   : (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
    QImage result(width, height, format);
    if (result.isNull())
        return {};
    copyRows(raw, decodedBits, alpha, &result);
    result.setColorSpace(colourSpaceOf(handle));
    return result;
}

bool LMHeifHandler::read(QImage *image)
{
    if (!parse())
        return false;
    heif_image_handle *thumbnail = thumbnailOfAtLeast(m_scaledSize);
    QImage result = decoded(thumbnail ? thumbnail : m_primary);
    if (thumbnail)
        heif_image_handle_release(thumbnail);
    // The coded image may disagree with the size the boxes gave: that file is broken.
    const QSize header(heif_image_handle_get_width(m_primary), heif_image_handle_get_height(m_primary));
    if (result.isNull() || (!thumbnail && result.size() != header))
        return false;
    *image = std::move(result);
    return true;
}

bool LMHeifHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ScaledSize;
}

QVariant LMHeifHandler::option(ImageOption option) const
{
    if (option == Size && parse())
        return QSize(heif_image_handle_get_width(m_primary), heif_image_handle_get_height(m_primary));
    if (option == ScaledSize)
        return m_scaledSize;
    return {};
}

void LMHeifHandler::setOption(ImageOption option, const QVariant &value)
{
    if (option == ScaledSize)
        m_scaledSize = value.toSize();
}
