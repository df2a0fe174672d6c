#include "LMPhotoReader.h"

#include "LMFileTypes.h"

#include "LMCodecSignatures.h"
#include "LMImageHandlers.h"
#include "LMImageHeader.h"
#include "LMImageIO.h"
#include "LMJpegCodec.h"
#include "LMTiffHandler.h"
#include "LMWebpHandler.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QTransform>

namespace {

qint64 area(const QSize &size)
{
    return qint64(size.width()) * size.height();
}

// The image upright: mirrored and flipped first, then turned a quarter clockwise, keeping
// its colour space.
QImage transformed(QImage image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    const bool mirror = transformation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = transformation.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip)
        image = std::move(image).mirrored(mirror, flip);
    if (!transformation.testFlag(QImageIOHandler::TransformationRotate90))
        return image;
    const QColorSpace space = image.colorSpace();
    QImage turned = image.transformed(QTransform().rotate(90));
    if (turned.colorSpace() != space)
        turned.setColorSpace(space);
    return turned;
}

} // namespace

LMPhotoReader::LMPhotoReader(const QString &path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    m_format = formatFor(m_file.peek(kSignatureBytes), path);
    // Qt reads most TIFF sample formats; those it cannot are ours, and the rest no one's.
    if (m_format == "tiff") {
        const LMTiffHandler::Decoder decoder = LMTiffHandler::decoderFor(&m_file);
        m_undecodable = decoder == LMTiffHandler::Decoder::None;
        if (decoder == LMTiffHandler::Decoder::Ours)
            m_format = "lmtiff";
    }
    if (m_format.isEmpty())
        return;
    m_reader.setDevice(&m_file);
    m_reader.setFormat(m_format);
    m_reader.setAutoDetectImageFormat(false);
    // Qt's own transform drops the colour space of rotated images; read() applies it.
    m_reader.setAutoTransform(false);
}

QByteArray LMPhotoReader::formatFor(const QByteArray &head, const QString &fileName)
{
    const auto starts = [&head](const char *magic, int size) { return head.startsWith(QByteArray(magic, size)); };
    if (starts("\xff\xd8\xff", 3))
        return "jpeg";
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return "gif";
    if (LMCodecSignatures::avif(head))
        return "lmavif";
    if (LMCodecSignatures::heif(head))
        return "lmheif";
    if (LMWebpHandler::hasSignature(head))
        return "lmwebp";
    if (LMCodecSignatures::jxl(head))
        return "lmjxl";
    // Camera raw files are mostly TIFF inside: their extension tells them apart.
    const QByteArray byExtension = LMFileTypes::readerForExtension(QFileInfo(fileName).suffix());
    if (byExtension == "lmraw" || starts("FUJIFILM", 8) || head.mid(4, 8) == "ftypcrx ")
        return "lmraw";
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return "tiff";
    if (starts("8BPS", 4))
        return "lmpsd";
    if (starts("icns", 4))
        return "icns";
    if (starts("\0\0\1\0", 4))
        return "ico";
    if (starts("BM", 2))
        return "bmp";
    return byExtension;
}

bool LMPhotoReader::inspect()
{
    if (m_inspected)
        return m_valid;
    m_inspected = true;
    if (m_format.isEmpty())
        return false;
    if (m_format == "icns") {
        m_storedSize = LMImageHeader::largestIcnsIcon(&m_file);
        m_file.seek(0);
    } else if (m_format == "ico") {
        if (!inspectLargestIco())
            return false;
    } else if (!inspectWithPluginHandler()) {
        m_storedSize = m_reader.size();
        m_transposed = m_reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    }
    m_valid = !m_undecodable && !m_storedSize.isEmpty() && area(m_storedSize) <= LMImageIO::kMaxPixels
        && LMImageHeader::decodable(&m_file, m_format);
    return m_valid;
}

// The largest image, by the sizes its data gives; among equal sizes the one with the most
// bits per pixel. Read from the directory alone: the reader goes to it when decoding.
bool LMPhotoReader::inspectLargestIco()
{
    const QList<LMImageHeader::IcoImage> images = LMImageHeader::icoImages(&m_file);
    m_file.seek(0);
    int best = -1;
    for (int i = 0; i < images.size(); ++i) {
        const LMImageHeader::IcoImage &image = images[i];
        if (image.size.isEmpty())
            continue;
        const qint64 bestArea = best < 0 ? -1 : area(images[best].size);
        if (area(image.size) > bestArea || (area(image.size) == bestArea && image.bitsPerPixel > images[best].bitsPerPixel))
            best = i;
    }
    if (best < 0)
        return false;
    m_imageIndex = best;
    m_storedSize = images[best].size;
    return true;
}

// The header read by a handler of our own, as QImageReader would read it but without its
// plugin search; the file is left at its start for the reader. False when no plugin
// handler reads the format.
bool LMPhotoReader::inspectWithPluginHandler()
{
    const std::unique_ptr<QImageIOHandler> handler = LMImageHandlers::create(&m_file, m_format);
    if (!handler) {
        m_file.seek(0);
        return false;
    }
    if (handler->supportsOption(QImageIOHandler::Size))
        m_storedSize = handler->option(QImageIOHandler::Size).toSize();
    if (handler->supportsOption(QImageIOHandler::ImageTransformation)) {
        m_transformation = QImageIOHandler::Transformations(handler->option(QImageIOHandler::ImageTransformation).toInt());
        m_knowsTransformation = true;
        m_transposed = m_transformation.testFlag(QImageIOHandler::TransformationRotate90);
    }
    m_file.seek(0);
    return true;
}

QSize LMPhotoReader::pixelSize()
{
    if (!inspect())
        return {};
    return m_transposed ? m_storedSize.transposed() : m_storedSize;
}

QSizeF LMPhotoReader::nominalSize()
{
    if (!inspect())
        return {};
    QSizeF size(m_storedSize);
    const QSizeF dpi = LMImageHeader::dotsPerInch(&m_file, m_format);
    if (dpi.isValid() && !dpi.isEmpty())
        size = QSizeF(size.width() * 72.0 / dpi.width(), size.height() * 72.0 / dpi.height());
    return m_transposed ? size.transposed() : size;
}

QImageIOHandler::Transformations LMPhotoReader::transformation()
{
    return inspect() ? m_transformation : QImageIOHandler::TransformationNone;
}

QImage LMPhotoReader::readLargestIcns()
{
    QImage best;
    const int count = m_reader.imageCount();
    for (int i = 0; i < count; ++i) {
        if (!m_reader.jumpToImage(i))
            continue;
        const QImage image = m_reader.read();
        if (!image.isNull() && area(image.size()) > area(best.size()))
            best = image;
    }
    return best;
}

QImage LMPhotoReader::read(const QSize &bound)
{
    if (!inspect())
        return {};
    const bool reducing = bound.isValid() && !bound.isEmpty();
    QSize storedTarget; // the reduced size before orientation, when reducing
    if (reducing) {
        const QSize target = pixelSize().scaled(bound, Qt::KeepAspectRatio).boundedTo(pixelSize());
        if (target != pixelSize())
            storedTarget = m_transposed ? target.transposed() : target;
    }
    // JPEG scales in its DCT, in our codec or in Qt's reader for the files it leaves; HEIF
    // and raw files may have a preview large enough.
    QImage image;
    bool leftToQt = m_format != "jpeg" || !m_knowsTransformation || m_imageIndex > 0;
    if (!leftToQt) {
        image = readJpeg(storedTarget, &leftToQt);
        if (image.isNull() && !leftToQt)
            return {};
        m_file.seek(0);
    }
    if (leftToQt) {
        if (storedTarget.isValid() && m_format == "jpeg") {
            m_reader.setScaledSize(storedTarget);
            m_reader.setQuality(100); // the accurate DCT and a smooth final reduction
        }
        // Their handlers read an embedded preview of at least this size when there is one.
        if (storedTarget.isValid() && (m_format == "lmheif" || m_format == "lmraw"))
            m_reader.setScaledSize(storedTarget);
        if (m_imageIndex > 0 && !m_reader.jumpToImage(m_imageIndex))
            return {};
        image = m_format == "icns" ? readLargestIcns() : m_reader.read();
        if (image.isNull())
            return {};
        m_transformation = m_reader.transformation();
    }
    image = transformed(std::move(image), m_transformation);
    if (!reducing)
        return image;
    // In the photo's proportions: a DCT-scaled decode or an embedded preview rounds its own
    // sides. Bounded by what was decoded, which a lying header cannot enlarge.
    const QSize target = pixelSize().scaled(bound, Qt::KeepAspectRatio).boundedTo(image.size());
    return LMImageIO::resizedForDisplay(image, target);
}

QImage LMPhotoReader::readJpeg(const QSize &storedTarget, bool *unsupported)
{
    m_file.seek(0);
    return LMJpegCodec::decode(&m_file, storedTarget, unsupported);
}

bool LMPhotoReader::decodesStoredJpeg()
{
    return inspect() && m_format == "jpeg" && m_knowsTransformation && m_imageIndex == 0
        && m_transformation == QImageIOHandler::TransformationNone;
}
