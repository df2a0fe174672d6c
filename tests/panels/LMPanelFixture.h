#pragma once

// A stand-in for the application controller as the panels see it: a document with one
// photo, the picked watermark's index and, for the text tab, an in-place editor.

#include "LMPhotoItemTestPeer.h"
#include "LMComposeFixture.h"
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
    }

    std::shared_ptr<LMImageItemDataItem> photo() const { return m_document.photo(0); }
    LMPhotoDocument &document() { return m_document; }
    QUndoStack &undo() { return *m_document.undoStack(); }

    // Puts the watermarks on the photo and picks one of them (-1: none).
    void setWatermarks(const LMWatermarkList &list, qint64 picked)
    {
        LMPhotoItemTestPeer::setArrWaterObj(*photo(), list);
        m_picked = picked;
    }
    void pick(qint64 index) { m_picked = index; }
    std::shared_ptr<LMWatermarkBaseItem> picked() const { return m_document.watermark(photo(), m_picked); }
    void setTextView(QGraphicsView *view) { m_textView = view; }

    // LMWaterParamViewCtrlDelegate
    std::shared_ptr<LMWatermarkBaseItem> watermarkBaseItemToWaterParamViewCtrl() override { return picked(); }
    std::shared_ptr<LMImageItemDataItem> imageItemDataToWaterParamViewCtrl() override { return photo(); }
    LMPhotoDocument *photoDocumentToWaterParamViewCtrl() override { return &m_document; }

    // LMTextTabViewControllerDelegate
    LMPhotoDocument *photoDocumentToLMTextTabViewCtrl() override { return &m_document; }
    std::shared_ptr<LMWatermarkBaseItem> watermarkBaseItemToLMTextTabViewCtrl() override { return picked(); }
    qint64 editingWaterIndexToLMTextTabViewCtrl() override { return m_picked; }
    std::shared_ptr<LMImageItemDataItem> imageItemDataToLMTextTabViewCtrl() override { return photo(); }
    QGraphicsView *textViewToLMTextTabViewCtrl() override { return m_textView; }

private:
    QTemporaryDir m_dir;
    LMPhotoDocument m_document;
    qint64 m_picked = -1;
    QGraphicsView *m_textView = nullptr;
};
