#include "LMFileTypes.h"

#include <algorithm>

const QList<LMFileTypes::ReadType> &LMFileTypes::readTypes()
{
    static const QList<ReadType> types = {
        {QStringLiteral("jpg"), "jpeg"},  {QStringLiteral("bmp"), "bmp"},   {QStringLiteral("jpeg"), "jpeg"},
        {QStringLiteral("gif"), "gif"},   {QStringLiteral("png"), "png"},   {QStringLiteral("tiff"), "tiff"},
        {QStringLiteral("tif"), "tiff"},  {QStringLiteral("ico"), "ico"},   {QStringLiteral("icns"), "icns"},
        {QStringLiteral("tga"), "lmtga"}, {QStringLiteral("psd"), "lmpsd"},
    };
    return types;
}

const QList<LMFileTypes::SaveFormat> &LMFileTypes::saveFormats()
{
    static const QList<SaveFormat> formats = {
        {QStringLiteral("jpg"), "jpeg", true}, {QStringLiteral("jpeg"), "jpeg", true},
        {QStringLiteral("bmp"), "bmp", false}, {QStringLiteral("png"), "png", true},
        {QStringLiteral("gif"), "lmgif", false}, {QStringLiteral("tiff"), "tiff", true},
    };
    return formats;
}

QStringList LMFileTypes::readExtensions()
{
    QStringList extensions;
    for (const ReadType &type : readTypes())
        extensions << type.extension;
    return extensions;
}

QStringList LMFileTypes::saveExtensions()
{
    QStringList extensions;
    for (const SaveFormat &format : saveFormats())
        extensions << format.extension;
    return extensions;
}

QByteArray LMFileTypes::readerForExtension(const QString &extension)
{
    const QList<ReadType> &types = readTypes();
    const auto it = std::find_if(types.cbegin(), types.cend(), [&extension](const ReadType &type) {
        return type.extension.compare(extension, Qt::CaseInsensitive) == 0;
    });
    return it == types.cend() ? QByteArray() : it->reader;
}

const LMFileTypes::SaveFormat &LMFileTypes::saveFormat(int index)
{
    const QList<SaveFormat> &formats = saveFormats();
    return index >= 0 && index < formats.size() ? formats[index] : formats.first();
}

const LMFileTypes::SaveFormat *LMFileTypes::saveFormatForExtension(const QString &extension)
{
    const QList<SaveFormat> &formats = saveFormats();
    const auto it = std::find_if(formats.cbegin(), formats.cend(), [&extension](const SaveFormat &format) {
        return format.extension.compare(extension, Qt::CaseInsensitive) == 0;
    });
    return it == formats.cend() ? nullptr : &*it;
}
