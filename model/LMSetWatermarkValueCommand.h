#pragma once

#include "LMImageItemDataItem.h"
#include "LMWatermarkProperty.h"

#include <QUndoCommand>
#include <optional>

class LMPhotoDocument;

// Sets one property of a watermark: its rectangle, angle, shadow, transparency (image
// watermarks) or text (content and formats). The steps of one gesture (a drag, a slider
// being moved) carry the same non-zero gesture number and merge into one command, so undo
// goes back to before the gesture; 0 never merges.
class LMSetWatermarkValueCommand : public QUndoCommand
{
public:
    using Property = LMWatermarkProperty;
    using Value = LMWatermarkValue;

    // value must be of the property's type (QRectF; double for angle and transparency;
    // LMShadow; LMRichText). A command for a watermark that is not there, or of the wrong
    // kind, changes nothing and is dropped by the stack.
    LMSetWatermarkValueCommand(LMPhotoDocument &document, std::shared_ptr<LMImageItemDataItem> photo, qint64 index,
                               Property property, Value value, quint64 gesture = 0,
                               QUndoCommand *parent = nullptr);
    // For an edit already made in place (text typed into the watermark's own document):
    // before is the value the property had, after the one it has now.
    LMSetWatermarkValueCommand(LMPhotoDocument &document, std::shared_ptr<LMImageItemDataItem> photo, qint64 index,
                               Property property, Value before, Value after, quint64 gesture = 0,
                               QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

    // The property's present value, or nothing for a missing watermark or one without the
    // property.
    static std::optional<Value> currentValue(const LMPhotoDocument &document,
                                             const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index,
                                             Property property);

private:
    void apply(const Value &value);

    LMPhotoDocument &m_document;
    std::shared_ptr<LMImageItemDataItem> m_photo;
    std::shared_ptr<LMWatermarkBaseItem> m_watermark;
    qint64 m_index;
    Property m_property;
    Value m_before;
    Value m_after;
    quint64 m_gesture;
};
