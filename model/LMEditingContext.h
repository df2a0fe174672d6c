#pragma once

#include <QObject>
#include <memory>

class LMImageItemDataItem;
class LMPhotoDocument;
class LMWatermarkBaseItem;
struct LMDocumentChange;

// What is being edited: the document, the photo shown on the canvas, the watermark picked on
// it and the text watermark being typed in place. The canvas, the panels and the application
// read and set it here instead of asking each other. It follows the document: a shown photo
// that leaves the list is no longer shown, a pick whose watermark is gone is dropped, and a
// pick follows its watermark when another is inserted or removed ahead of it (a reorder
// leaves it to whoever moves the watermark). Indexes are -1 for none.
class LMEditingContext : public QObject
{
    Q_OBJECT

public:
    explicit LMEditingContext(LMPhotoDocument &document, QObject *parent = nullptr);

    LMPhotoDocument &document() const { return m_document; }

    // Shown photo -----------------------------------------------------------------------------
    std::shared_ptr<LMImageItemDataItem> shownPhoto() const { return m_shownPhoto; }
    // Its index in the document, -1 when none is shown.
    qint64 shownPhotoIndex() const;
    // Shows the photo at index (-1 or out of range: none); ends the pick and the typing.
    void setShownPhotoIndex(qint64 index);
    void setShownPhoto(const std::shared_ptr<LMImageItemDataItem> &photo);

    // Picked watermark, an index into the shown photo's list ---------------------------------
    qint64 pickedWatermarkIndex() const { return m_pickedIndex; }
    std::shared_ptr<LMWatermarkBaseItem> pickedWatermark() const;
    // Out of range picks nothing. The index just past the end picks the watermark about to
    // be added there (pickedWatermark() is none until it is); any other change of the
    // shown photo's list first drops that pick.
    void setPickedWatermarkIndex(qint64 index);

    // Typing in place ---------------------------------------------------------------------------
    // The index of the text watermark whose editor is open; -1 when none is, or when the
    // watermark left the list while the editor stays open.
    qint64 textEditingIndex() const { return m_textEditingIndex; }
    // The editor is open, until its owner closes it.
    bool isTextEditing() const { return m_textEditorOpen; }
    // Set by the canvas when its editor opens (an index in the shown photo's list) and
    // closes (-1).
    void setTextEditingIndex(qint64 index);
    // Asks whoever owns the editor (the canvas) to end typing, committing what was typed.
    void requestStopTextEditing();

signals:
    void shownPhotoChanged();
    void pickChanged();
    void textEditingChanged();
    void stopTextEditingRequested();

private:
    void followDocument(const LMDocumentChange &change);
    qint64 followedIndex(qint64 index, const LMDocumentChange &change) const;
    qint64 watermarkCount() const;

    LMPhotoDocument &m_document;
    std::shared_ptr<LMImageItemDataItem> m_shownPhoto;
    qint64 m_pickedIndex = -1;
    qint64 m_textEditingIndex = -1;
    bool m_textEditorOpen = false;
};
