#pragma once

#include "LMDocumentChange.h"
#include "LMImageItemDataItem.h"
#include "LMRichText.h"

#include <QObject>
#include <QUndoStack>

// The photo list and, through it, every photo's watermarks. They change only through the
// operations here; each that changes something raises the document's revision (and the
// photo's, for watermark changes) and emits changed() once with what it changed. An
// operation given an index out of range, a photo not in the list or a watermark of the
// wrong kind changes nothing and answers false. User edits go onto undoStack() as
// commands (LMWatermarkCommands) that call these operations.
class LMPhotoDocument : public QObject
{
    Q_OBJECT

public:
    explicit LMPhotoDocument(QObject *parent = nullptr);
    ~LMPhotoDocument() override;

    const LMImageItemList &photos() const { return m_photos; }
    qint64 count() const { return m_photos.size(); }
    bool isEmpty() const { return m_photos.isEmpty(); }
    // nullptr out of range.
    std::shared_ptr<LMImageItemDataItem> photo(qint64 index) const;
    bool contains(const std::shared_ptr<LMImageItemDataItem> &photo) const;
    quint64 revision() const { return m_revision; }
    // Whether some photo has at least one watermark.
    bool hasWatermarks() const;

    QUndoStack *undoStack() { return &m_undoStack; }

    // Photo list ------------------------------------------------------------------------
    // Inserts the items in their order from index (clamped into the list).
    void insertPhotos(qint64 index, const LMImageItemList &items);
    void appendPhotos(const LMImageItemList &items) { insertPhotos(m_photos.size(), items); }
    // Removes the photos at the given indexes; those out of range are ignored. The photos
    // keep their watermarks, so LMRemovePhotosCommand can put them back.
    void removePhotos(const QList<qint64> &indexes);
    // Puts photos back at the indexes they are to stand at afterwards (ascending, as
    // removePhotos left gaps), in one change.
    void restorePhotos(const QList<std::pair<qint64, std::shared_ptr<LMImageItemDataItem>>> &placed);
    void clearPhotos();
    // Takes the photos at the indexes out, from the highest index down, lowering the
    // destination for each below it, and inserts them there in their former relative
    // order. Answers the indexes they stand at afterwards.
    QList<qint64> movePhotos(const QList<qint64> &indexes, qint64 destination);

    // Watermarks of one photo ----------------------------------------------------------------
    // index may be the list's size (append).
    bool insertWatermark(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index,
                         const std::shared_ptr<LMWatermarkBaseItem> &watermark);
    // The removed watermark, or nullptr.
    std::shared_ptr<LMWatermarkBaseItem> removeWatermark(const std::shared_ptr<LMImageItemDataItem> &photo,
                                                         qint64 index);
    bool moveWatermark(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 from, qint64 to);
    bool setWatermarkRect(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index, const QRectF &rect);
    bool setWatermarkAngle(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index, double degree);
    bool setWatermarkShadow(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index, const LMShadow &shadow);
    // Any property the watermark has (LMWatermarkBaseItem::setValue); the operations below
    // are its short forms. A new rectangle of an anchored watermark refits its placement
    // (LMPlacement::fittedTo); a new placement of an anchored one moves it there on its
    // photo, its content scaled with its width, while turning anchoring on fits the
    // placement to where the watermark lies.
    bool setWatermarkValue(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index,
                           LMWatermarkProperty property, const LMWatermarkValue &value);
    // Image watermarks only.
    bool setWatermarkTransparency(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index,
                                  double transparency);
    // Text watermarks only: content and formats, changed in place, so an editor showing
    // the text keeps showing it.
    bool setWatermarkText(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index, const LMRichText &text);

    // The watermark at index of a photo in the list, or nullptr.
    std::shared_ptr<LMWatermarkBaseItem> watermark(const std::shared_ptr<LMImageItemDataItem> &photo,
                                                   qint64 index) const;

signals:
    void changed(const LMDocumentChange &change);

private:
    // The indexes in range, each once, highest first.
    QList<qint64> indexesInRange(const QList<qint64> &indexes) const;
    static LMDocumentChange::Aspect aspectOf(LMWatermarkProperty property);
    static void placeOnOwnPhoto(LMWatermarkBaseItem &entry, const LMPlacement &placement, const QSizeF &photoSize);
    void notify(LMDocumentChange::Aspect aspect, const std::shared_ptr<LMImageItemDataItem> &photo,
                qint64 watermarkIndex, bool added = false);
    void notifyMembership(const LMImageItemList &photos, bool added);

    LMImageItemList m_photos;
    quint64 m_revision = 0;
    QUndoStack m_undoStack;
};
