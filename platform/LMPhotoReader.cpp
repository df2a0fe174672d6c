#include "LMPhotoReader.h"

#include "LMImageHandlers.h"
#include "LMImageHeader.h"
#include "LMImageIO.h"
#include "LMJpegCodec.h"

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
    m_format = formatFor(m_file.peek(16), path);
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
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"tga")
        return "lmtga";
    if (suffix == u"jpg" || suffix == u"jpeg")
        return "jpeg";
    if (suffix == u"tif" || suffix == u"tiff")
        return "tiff";
    if (suffix == u"psd")
        return "lmpsd";
    if (suffix == u"png" || suffix == u"gif" || suffix == u"bmp" || suffix == u"ico" || suffix == u"icns")
        return suffix.toLatin1();
    return {};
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
        // The largest image; among equal sizes the one with the most bits per pixel.
        int best = -1;
        int bestDepth = -1;
        const int count = m_reader.imageCount();
        for (int i = 0; i < count; ++i) {
            if (!m_reader.jumpToImage(i))
                continue;
            const QSize size = m_reader.size();
            const int depth = QImage::toPixelFormat(m_reader.imageFormat()).bitsPerPixel();
            if (size.isValid() && (best < 0 || area(size) > area(m_storedSize) || (area(size) == area(m_storedSize) && depth > bestDepth))) {
                best = i;
                bestDepth = depth;
                m_storedSize = size;
            }
        }
        if (best < 0 || !m_reader.jumpToImage(best))
            return false;
    } else if (!inspectWithPluginHandler()) {
        m_storedSize = m_reader.size();
        m_transposed = m_reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    }
    m_valid = !m_storedSize.isEmpty() && area(m_storedSize) <= LMImageIO::kMaxPixels;
    return m_valid;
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
    QSize target;
    if (bound.isValid() && !bound.isEmpty()) {
        target = pixelSize().scaled(bound, Qt::KeepAspectRatio).boundedTo(pixelSize());
        if (target == pixelSize())
            target = QSize();
    }
    // JPEG scales in its DCT; the decoder's size is the stored one, before orientation.
    const QSize storedTarget = m_transposed ? target.transposed() : target;
    QImage image;
    bool leftToQt = m_format != "jpeg" || !m_knowsTransformation;
    if (!leftToQt) {
        image = readJpeg(storedTarget, &leftToQt);
        if (image.isNull() && !leftToQt)
            return {};
        m_file.seek(0);
    }
    if (leftToQt) {
        if (target.isValid() && m_format == "jpeg") {
            m_reader.setScaledSize(storedTarget);
            m_reader.setQuality(100); // the accurate DCT and a smooth final reduction
        }
        image = m_format == "icns" ? readLargestIcns() : m_reader.read();
        if (image.isNull())
            return {};
        m_transformation = m_reader.transformation();
    }
    image = transformed(std::move(image), m_transformation);
    if (target.isValid() && image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage LMPhotoReader::readJpeg(const QSize &storedTarget, bool *unsupported)
{
    m_file.seek(0);
    return LMJpegCodec::decode(&m_file, storedTarget, unsupported);
}
