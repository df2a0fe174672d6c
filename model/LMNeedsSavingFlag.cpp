#include "LMNeedsSavingFlag.h"

#include "LMPhotoDocument.h"

#include <algorithm>

LMNeedsSavingFlag::LMNeedsSavingFlag(LMPhotoDocument &document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    connect(&document, &LMPhotoDocument::changed, this, &LMNeedsSavingFlag::follow);
    connect(document.undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean)
            m_on = false;
    });
}

void LMNeedsSavingFlag::setFromWatermarks()
{
    m_on = m_document.hasWatermarks();
}

void LMNeedsSavingFlag::markSaved()
{
    m_on = false;
    m_document.undoStack()->setClean();
}

void LMNeedsSavingFlag::follow(const LMDocumentChange &change)
{
    using Aspect = LMDocumentChange::Aspect;
    switch (change.aspect) {
    case Aspect::PhotoOrder:
        break;
    case Aspect::PhotoMembership:
        if (!change.added)
            setFromWatermarks();
        else if (std::any_of(change.photos.cbegin(), change.photos.cend(),
                             [](const auto &photo) { return photo && !photo->arrWaterObj().isEmpty(); }))
            m_on = true;
        break;
    case Aspect::WatermarkMembership:
        if (change.added)
            m_on = true;
        else
            setFromWatermarks();
        break;
    case Aspect::WatermarkOrder:
    case Aspect::Frame:
    case Aspect::Angle:
    case Aspect::Style:
    case Aspect::Text:
        m_on = true;
        break;
    }
}
