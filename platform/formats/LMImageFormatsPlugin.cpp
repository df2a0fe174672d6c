// The moc output of this plugin is compiled here, as a static plugin.
#define QT_STATICPLUGIN

#include "LMImageFormatsPlugin.h"

#include "LMCodecInterface.h"
#include "LMCodecModule.h"
#include "LMGifHandler.h"
#include "LMPsdHandler.h"
#include "LMTgaHandler.h"
#include "LMTiffHandler.h"
#include "LMWebpHandler.h"

namespace {

// A reader of the codecs module, loading it first; null when it cannot be loaded.
QImageIOHandler *moduleReader(const QByteArray &format)
{
    const LMCodecInterface *codecs = LMCodecModule::codecs();
    return codecs ? codecs->createReader(format) : nullptr;
}

} // namespace

QImageIOPlugin::Capabilities LMImageFormatsPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    if (format == "lmpsd" || format == "lmtga" || format == "lmtiff" || format == "lmheif" || format == "lmjxl"
        || format == "lmraw")
        return CanRead;
    if (format == "lmwebp" || format == "lmavif")
        return CanRead | CanWrite;
    if (format == "lmgif")
        return CanWrite;
    // Content detection: only PSD has a signature to recognise.
    if (format.isEmpty() && device && device->isReadable() && LMPsdHandler::canRead(device))
        return CanRead;
    return {};
}

QImageIOHandler *LMImageFormatsPlugin::create(QIODevice *device, const QByteArray &format) const
{
    QImageIOHandler *handler = nullptr;
    if (format == "lmtga")
        handler = new LMTgaHandler;
    else if (format == "lmtiff")
        handler = new LMTiffHandler;
    else if (format == "lmgif")
        handler = new LMGifHandler;
    else if (format == "lmwebp")
        handler = new LMWebpHandler;
    else if (format == "lmheif" || format == "lmavif" || format == "lmjxl" || format == "lmraw")
        handler = moduleReader(format);
    else if (format == "lmpsd" || (format.isEmpty() && LMPsdHandler::canRead(device)))
        handler = new LMPsdHandler;
    if (handler) {
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("lmpsd") : format);
    }
    return handler;
}

#include "moc_LMImageFormatsPlugin.cpp"
