// The canvas's Delete key and file drops.
#include "LMWaterEffectView.h"

#include "LMGestureCommand.h"
#include "LMImageWatermarkItem.h"
#include "LMPhotoDocument.h"
#include "LMPublicResource.h"
#include "LMRemoveWatermarkCommand.h"
#include "LMTextWatermarkItem.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <algorithm>

namespace {

const QString kTextRemovedCommand = QStringLiteral("textwatermarkReset");
const QString kImageRemovedCommand = QStringLiteral("imagewatermarkReset");

} // namespace

// Delete and Backspace (a keyboard may have either for erasing backwards) remove the
// picked watermark; no key goes on to the parent.
void LMWaterEffectView::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    const bool erases = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    const std::shared_ptr<LMImageItemDataItem> item = imageItemData();
    const std::shared_ptr<LMWatermarkBaseItem> entry = objectInWaterArrAtIndex(m_editingWaterIndex);
    LMPhotoDocument *document = photoDocument();
    if (!erases || !item || !entry || !document)
        return;
    QString command;
    if (dynamic_cast<const LMTextWatermarkItem *>(entry.get()))
        command = kTextRemovedCommand;
    else if (dynamic_cast<const LMImageWatermarkItem *>(entry.get()))
        command = kImageRemovedCommand;
    const qint64 index = m_editingWaterIndex;
    if (m_mouseMoveWaterIndex == index)
        m_mouseMoveWaterIndex = -1;
    // Nothing is picked by the time the document reports the removal.
    m_editingWaterIndex = -1;
    pushGesture(tr("Delete"), 0, item, [&](LMGestureCommand &step) {
        step.addStep(new LMRemoveWatermarkCommand(*document, item, index));
    });
    update();
    if (m_idDelegate)
        m_idDelegate->setParaCtrlStatus(command);
}

// Offered as a copy when one path is a photo file or a folder holding one directly.
void LMWaterEffectView::dragEnterEvent(QDragEnterEvent *event)
{
    const QStringList paths = LMPublicResource::droppedPaths(event->mimeData());
    if (std::any_of(paths.cbegin(), paths.cend(), &LMPublicResource::offersSupportedFile)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void LMWaterEffectView::dropEvent(QDropEvent *event)
{
    dragDropViewFileList(LMPublicResource::droppedPaths(event->mimeData()));
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void LMWaterEffectView::dragDropViewFileList(const QStringList &paths)
{
    if (!paths.isEmpty() && m_idDelegate)
        m_idDelegate->importPhotosFromView(paths);
}
