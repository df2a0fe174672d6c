// The moc output of this plugin is compiled here, as a static plugin.
#define QT_STATICPLUGIN

#include "LMImageFormatsPlugin.h"

#include "LMAvifHandler.h"
#include "LMGifHandler.h"
#include "LMHeifHandler.h"
#include "LMJxlHandler.h"
#include "LMPsdHandler.h"
#include "LMRawHandler.h"
#include "LMTgaHandler.h"
#include "LMTiffHandler.h"
#include "LMWebpHandler.h"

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
    else if (format == "lmheif")
        handler = new LMHeifHandler;
    else if (format == "lmavif")
        handler = new LMAvifHandler;
    else if (format == "lmwebp")
        handler = new LMWebpHandler;
    else if (format == "lmjxl")
        handler = new LMJxlHandler;
    else if (format == "lmraw")
        handler = new LMRawHandler;
    else if (format == "lmpsd" || (format.isEmpty() && LMPsdHandler::canRead(device)))
        handler = new LMPsdHandler;
    if (handler) {
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("lmpsd") : format);
    }
    return handler;
}

#include "moc_LMImageFormatsPlugin.cpp"
