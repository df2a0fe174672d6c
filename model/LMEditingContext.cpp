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
    if (isTextEditing())
        requestStopTextEditing();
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
    if (editing == m_textEditingIndex)
        return;
    m_textEditingIndex = editing;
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
    // A pick beyond the list's end (after a removal or an undone insertion) is gone.
    if (m_textEditingIndex >= watermarkCount()) {
        m_textEditingIndex = -1;
        emit textEditingChanged();
    }
    if (m_pickedIndex >= watermarkCount()) {
        m_pickedIndex = -1;
        emit pickChanged();
    }
}
