#include "LMLosslessJpegSave.h"

#include "LMComposer.h"
#include "LMFileTypes.h"
#include "LMJpegBlockEditor.h"
#include "LMJpegCodec.h"
#include "LMMetadataCopier.h"
#include "LMParallelBands.h"
#include "LMPhotoReader.h"
#include "LMPhotoSnapshot.h"

#include <QFile>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <vector>

namespace {

using Transformations = QImageIOHandler::Transformations;

// Stored pixel edges to those of the photo as shown, for a stored size: mirrored, flipped,
// then turned a quarter clockwise, as the reader turns photos upright.
QTransform storedToShown(Transformations transformation, const QSize &stored)
{
    QTransform t;
    if (transformation.testFlag(QImageIOHandler::TransformationMirror))
        t *= QTransform(-1, 0, 0, 1, stored.width(), 0);
    if (transformation.testFlag(QImageIOHandler::TransformationFlip))
        t *= QTransform(1, 0, 0, -1, 0, stored.height());
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        t *= QTransform(0, 1, -1, 0, stored.height(), 0);
    return t;
}

QRect mapped(const QTransform &t, const QRect &rect)
{
    return t.mapRect(QRectF(rect)).toAlignedRect();
}

QImage shown(const QImage &stored, Transformations transformation)
{
    QImage image = stored.mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                   transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

QImage storedAgain(const QImage &shownImage, Transformations transformation)
{
    QImage image = shownImage;
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(-90));
    return image.mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                          transformation.testFlag(QImageIOHandler::TransformationFlip));
}

// Whether some pixel is not a shade of grey.
bool hasColour(const QImage &image)
{
    if (image.isGrayscale())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(line[x]) != qGreen(line[x]) || qGreen(line[x]) != qBlue(line[x]))
                return true;
    }
    return false;
}

// The stored pixels the snapshot's watermarks may change, in whole MCUs.
QRegion touchedMcus(const LMJpegBlockEditor &editor, const LMPhotoSnapshot &snapshot, const QSize &shownSize,
                    const QTransform &toStored)
{
    QRegion region;
    for (const QRect &rect : LMComposer::touchedRegion(shownSize, snapshot))
        region += editor.mcuAligned(mapped(toStored, rect));
    return region;
}

// The touched MCUs decoded, composed as the whole photo would be and coded again; the
// rectangles decode and code on the helper threads.
bool recompose(LMJpegBlockEditor &editor, const QRegion &touched, const LMPhotoSnapshot &snapshot,
               const QSize &shownSize, Transformations transformation, const QTransform &toShown)
{
    const std::vector<QRect> rects(touched.begin(), touched.end());
    const int count = int(rects.size());
    std::vector<QImage> originals(rects.size());
    std::vector<LMComposer::Region> regions(rects.size());
    LMParallelBands::run(count, [&](int i) {
        originals[size_t(i)] = editor.decodeRegion(rects[size_t(i)]);
        regions[size_t(i)] = {shown(originals[size_t(i)], transformation), mapped(toShown, rects[size_t(i)]).topLeft()};
    });
    if (std::any_of(originals.begin(), originals.end(), [](const QImage &image) { return image.isNull(); }))
        return false;
    LMComposer::composeRegions(regions, shownSize, snapshot);
    // A grey file cannot hold coloured watermarks: those photos are composed whole, in colour.
    if (editor.isGrey()
        && std::any_of(regions.begin(), regions.end(), [](const LMComposer::Region &r) { return hasColour(r.image); }))
        return false;
    std::atomic<bool> coded{true};
    LMParallelBands::run(count, [&](int i) {
        if (!editor.replaceRegion(rects[size_t(i)], storedAgain(regions[size_t(i)].image, transformation),
                                  originals[size_t(i)]))
            coded = false;
    });
    return coded;
}

} // namespace

bool LMLosslessJpegSave::servesSaveType(const QString &saveType)
{
    const LMFileTypes::SaveFormat *format = LMFileTypes::saveFormatForExtension(saveType);
    return format && format->encoder == QByteArrayLiteral("jpeg");
}

bool LMLosslessJpegSave::save(const LMPhotoSnapshot &snapshot, QIODevice *device)
{
    const QString path = snapshot.path();
    LMPhotoReader reader(path);
    if (reader.format() != "jpeg")
        return false;
    const Transformations transformation = reader.transformation();
    QFile file(path);
    LMJpegBlockEditor editor;
    if (!file.open(QIODevice::ReadOnly) || !editor.read(&file))
        return false;
    const QSize stored = editor.size();
    const QSize shownSize =
        transformation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed() : stored;
    // The watermarks were placed on the photo as it was when added; a file changed since
    // is composed whole.
    if (snapshot.photoSize().toSize() != shownSize)
        return false;

    LMEmbeddedMetadata metadata;
    const LMMetadataCopier copier(path);
    if (!copier.isEmpty()
        && !copier.embedded(stored, QStringLiteral("jpg"), &metadata, LMMetadataCopier::Orientation::StoredOrientation))
        return false;
    if (!LMJpegCodec::canCarry(metadata))
        return false;

    const QTransform toShown = storedToShown(transformation, stored);
    const QRegion touched = touchedMcus(editor, snapshot, shownSize, toShown.inverted());
    return recompose(editor, touched, snapshot, shownSize, transformation, toShown) && editor.write(device, metadata);
}
