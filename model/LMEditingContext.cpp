#include "LMEditingContext.h"

#include "LMPhotoDocument.h"

LMEditingContext::LMEditingContext(LMPhotoDocument &document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    connect(&m_document, &LMPhotoDocument::changed, this, &LMEditingContext::followDocument);
}

qint64 LMEditingContext::shownPhotoIndex() const
{
    return m_shownPhoto ? m_document.photos().indexOf(m_shownPhoto) : -1;
}

void LMEditingContext::setShownPhotoIndex(qint64 index)
{
    setShownPhoto(m_document.photo(index));
}

void LMEditingContext::setShownPhoto(const std::shared_ptr<LMImageItemDataItem> &photo)
{
    const std::shared_ptr<LMImageItemDataItem> shown = m_document.contains(photo) ? photo : nullptr;
    if (shown == m_shownPhoto)
        return;
    requestStopTextEditing();
    setTextEditingIndex(-1);
    setPickedWatermarkIndex(-1);
    m_shownPhoto = shown;
    emit shownPhotoChanged();
}

qint64 LMEditingContext::watermarkCount() const
{
    return m_shownPhoto ? m_shownPhoto->arrWaterObj().size() : 0;
}

std::shared_ptr<LMWatermarkBaseItem> LMEditingContext::pickedWatermark() const
{
    return m_document.watermark(m_shownPhoto, m_pickedIndex);
}

void LMEditingContext::setPickedWatermarkIndex(qint64 index)
{
    const qint64 picked = index >= 0 && index <= watermarkCount() ? index : -1;
    if (picked == m_pickedIndex)
        return;
    m_pickedIndex = picked;
    emit pickChanged();
}

void LMEditingContext::setTextEditingIndex(qint64 index)
{
    const qint64 editing = index >= 0 && index < watermarkCount() ? index : -1;
    if (editing == m_textEditingIndex && (editing >= 0) == m_textEditorOpen)
        return;
    m_textEditingIndex = editing;
    m_textEditorOpen = editing >= 0;
    emit textEditingChanged();
}

void LMEditingContext::requestStopTextEditing()
{
    if (isTextEditing())
        emit stopTextEditingRequested();
}

void LMEditingContext::followDocument(const LMDocumentChange &change)
{
    if (change.isPhotoListChange()) {
        if (m_shownPhoto && !m_document.contains(m_shownPhoto)) {
            m_textEditingIndex = -1;
            m_textEditorOpen = false;
            m_pickedIndex = -1;
            m_shownPhoto.reset();
            emit textEditingChanged();
            emit pickChanged();
            emit shownPhotoChanged();
        }
        return;
    }
    if (change.photo != m_shownPhoto)
        return;
    const qint64 editing = followedIndex(m_textEditingIndex, change);
    const qint64 picked = followedIndex(m_pickedIndex, change);
    if (editing != m_textEditingIndex) {
        m_textEditingIndex = editing;
        emit textEditingChanged();
    }
    if (picked != m_pickedIndex) {
        m_pickedIndex = picked;
        emit pickChanged();
    }
}

// An index keeps naming its watermark when one is inserted or removed ahead of it; the
// removed watermark itself, or an index at or beyond the list's end, is none (a pick just
// past the end is taken by the watermark inserted there, and dropped by any other change).
qint64 LMEditingContext::followedIndex(qint64 index, const LMDocumentChange &change) const
{
    if (index < 0)
        return -1;
    if (change.aspect == LMDocumentChange::Aspect::WatermarkMembership && change.watermarkIndex >= 0) {
        // A pick just past the end names the watermark added there.
        const bool pendingAdded = change.added && change.watermarkIndex == index && index == watermarkCount() - 1;
        if (pendingAdded)
            return index;
        if (change.added && change.watermarkIndex <= index)
            ++index;
        else if (!change.added && change.watermarkIndex == index)
            return -1;
        else if (!change.added && change.watermarkIndex < index)
            --index;
    }
    return index < watermarkCount() ? index : -1;
}
