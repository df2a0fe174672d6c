#pragma once

#include "LMImageBrowserItem.h"
#include "LMWatermarkBaseItem.h"

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <memory>

class LMPhotoSnapshot;

// Asked by a photo item while it renders for display.
class LMImageItemDataItemDelegate
{
public:
    virtual ~LMImageItemDataItemDelegate() = default;
    // Index of the text watermark being edited in place, which the display rendering
    // leaves out; -1 when none is (also the answer of a delegate that does not answer).
    virtual qint64 noShowTextWaterIndex() const { return -1; }
};

// One photo of the photo list: the file's path, its pixel size, the canvas zoom chosen
// for it, its fit mode and its ordered watermarks (index 0 drawn first). It is also the
// item the photo strip shows. Made only from a path.
class LMImageItemDataItem : public LMImageBrowserItem
{
public:
    // The only way to make an item. photoSize comes from the file's header (orientation
    // applied); 0 by 0 when the file cannot be read as an image.
    static std::shared_ptr<LMImageItemDataItem> initWithPathFile(const QString &path);
    // Items for many paths, in their order, the headers read on a few threads at once.
    static QList<std::shared_ptr<LMImageItemDataItem>> initWithPathFiles(const QStringList &paths);

    LMImageItemDataItem(const LMImageItemDataItem &) = delete;
    LMImageItemDataItem &operator=(const LMImageItemDataItem &) = delete;
    ~LMImageItemDataItem() override;

    const QString &pathFile() const { return m_strOriginPath; }
    QSizeF photoSize() const { return m_photoSize; }

    // The watermarks, read only: they change only through LMPhotoDocument, which says
    // what changed.
    const LMWatermarkList &arrWaterObj() const { return m_arrWaterObj; }

    // Raised, never lowered, by every change of the watermarks (membership, order, frame,
    // angle, style, text): a drawing of them made at one revision is current while the
    // revision stays.
    quint64 revision() const { return m_revision; }

    double imageScaleValue() const { return m_imageScaleValue; }
    void setImageScaleValue(double scale) { m_imageScaleValue = scale; }

    bool isAdaptViewFrame() const { return m_isAdaptViewFrame; }
    void setIsAdaptViewFrame(bool adapt) { m_isAdaptViewFrame = adapt; }

    // Not owned.
    void setDelegate(LMImageItemDataItemDelegate *delegate) { m_idDelegate = delegate; }
    LMImageItemDataItemDelegate *delegate() const { return m_idDelegate; }

    // Strip item protocol.
    QString imageRepresentation() const override { return m_strOriginPath; }
    // A new identity on every call: the path, "_", and a counter starting at 1.
    QString imageUID() override;
    // The file name with its extension.
    QString imageTitle() const override;
    qint64 imgID() const { return imgID_; }

    // Turns the plane by degree (whole degrees) counterclockwise about rect's centre,
    // in photo space (y upward).
    static QTransform rotateTransform(const QRectF &rect, int degree);

    // Everything a worker thread needs to compose this photo for saving, copied on the
    // main thread: path, size and deep copies of the watermarks with their text.
    // counter: the photo's 1-based place in the list, for the {counter} token.
    LMPhotoSnapshot snapshotForSave(qint64 counter = 1) const;

private:
    // The document's, and the test peer's that sets up photos outside one
    // (tests/common/LMPhotoItemTestPeer.h). Setting the list raises the revision.
    friend class LMPhotoDocument;
    friend struct LMPhotoItemTestPeer;
    void setArrWaterObj(const LMWatermarkList &list);
    void raiseRevision() { ++m_revision; }

    explicit LMImageItemDataItem(const QString &path);

    QString m_strOriginPath;
    QSizeF m_photoSize;
    double m_imageScaleValue = 1.0;
    qint64 imgID_ = 0;
    LMWatermarkList m_arrWaterObj;
    quint64 m_revision = 0;
    bool m_isAdaptViewFrame = true;
    LMImageItemDataItemDelegate *m_idDelegate = nullptr;
};

using LMImageItemList = QList<std::shared_ptr<LMImageItemDataItem>>;
