#pragma once

// A stand-in for the application controller as the panels see it: a document with one
// photo, shown, the editing context the panels are given and, for the text tab, an
// in-place editor.

#include "LMPhotoItemTestPeer.h"
#include "LMComposeFixture.h"
#include "LMEditingContext.h"
#include "LMPhotoDocument.h"
#include "LMTextTabViewControllerDelegate.h"
#include "LMWaterParamViewCtrlDelegate.h"

#include <QGraphicsView>
#include <QTemporaryDir>

class LMFakePanelController : public LMWaterParamViewCtrlDelegate, public LMTextTabViewControllerDelegate
{
public:
    explicit LMFakePanelController(const QSize &photoSize = QSize(1600, 1200))
    {
        const QString path = ComposeFixture::writePhoto(m_dir, QStringLiteral("photo.png"), photoSize);
        m_document.appendPhotos({LMImageItemDataItem::initWithPathFile(path)});
        m_context.setShownPhotoIndex(0);
    }

    std::shared_ptr<LMImageItemDataItem> photo() const { return m_document.photo(0); }
    LMPhotoDocument &document() { return m_document; }
    LMEditingContext &context() { return m_context; }
    QUndoStack &undo() { return *m_document.undoStack(); }

    // Puts the watermarks on the photo and picks one of them (-1: none).
    void setWatermarks(const LMWatermarkList &list, qint64 picked)
    {
        LMPhotoItemTestPeer::setArrWaterObj(*photo(), list);
        m_context.setPickedWatermarkIndex(picked);
    }
    void pick(qint64 index) { m_context.setPickedWatermarkIndex(index); }
    std::shared_ptr<LMWatermarkBaseItem> picked() const { return m_context.pickedWatermark(); }
    void setTextView(QGraphicsView *view) { m_textView = view; }

    // LMTextTabViewControllerDelegate
    QGraphicsView *textViewToLMTextTabViewCtrl() override { return m_textView; }

private:
    QTemporaryDir m_dir;
    LMPhotoDocument m_document;
    LMEditingContext m_context{m_document};
    // Not owned: the test that sets it keeps the view alive. Null until setTextView() is called.
    QGraphicsView *m_textView = nullptr;
};
