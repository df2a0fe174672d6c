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
            set(false);
    });
}

void LMNeedsSavingFlag::set(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    emit switched(on);
}

void LMNeedsSavingFlag::setFromWatermarks()
{
    set(m_document.hasWatermarks());
}

void LMNeedsSavingFlag::markSaved()
{
    set(false);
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
            set(true);
        break;
    case Aspect::WatermarkMembership:
        if (change.added)
            set(true);
        else
            setFromWatermarks();
        break;
    case Aspect::WatermarkOrder:
    case Aspect::Frame:
    case Aspect::Angle:
    case Aspect::Style:
    case Aspect::Text:
        set(true);
        break;
    }
}
