// The canvas's in-place text editor and the replay of undone and redone gestures.
#include "LMWaterEffectView.h"

#include "LMGestureCommand.h"
#include "LMPhotoDocument.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTextEditingView.h"
#include "LMTextWatermarkItem.h"

#include <QApplication>

LMTextEditingView *LMWaterEffectView::newEditingViewWithWaterRect(const QRectF &r)
{
    const std::shared_ptr<LMImageItemDataItem> item = imageItemData();
    const auto *text = dynamic_cast<const LMTextWatermarkItem *>(objectInWaterArrAtIndex(m_editingWaterIndex).get());
    if (!item || !text)
        return nullptr;
    const std::optional<LMTextEditorGeometry::Settings> settings
        = LMTextEditorGeometry::settings(r, drawImageRectOfImageScale(*item), item->photoSize());
    if (!settings)
        return nullptr;
    return new LMTextEditingView(*settings, text->textStorage(), viewToWidgetTransform(), this);
}

QGraphicsTextItem *LMWaterEffectView::textEditingItem() const
{
    const auto *editor = qobject_cast<const LMTextEditingView *>(m_textView);
    return editor ? editor->textItem() : nullptr;
}

void LMWaterEffectView::openEditor(const QRectF &r)
{
    LMTextEditingView *editor = newEditingViewWithWaterRect(r);
    if (!editor)
        return;
    const std::shared_ptr<LMImageItemDataItem> item = imageItemData();
    const std::shared_ptr<LMWatermarkBaseItem> entry = objectInWaterArrAtIndex(m_editingWaterIndex);
    m_noShowTextWaterIndex = m_editingWaterIndex;
    m_textView = editor;
    editor->show();
    editor->setFocus();
    m_typing = TypingSession{item, entry, m_editingWaterIndex, LMRichText::fromDocument(*editor->text()),
                             newGestureNumber()};
    connect(editor, &LMTextEditingView::frameChanged, this,
            &LMWaterEffectView::setNeedsDisplayForEditingViewFrameChangeNotification);
    connect(editor, &LMTextEditingView::escapePressed, this, &LMWaterEffectView::escapeEditing);
    // A command of other code changing the text starts the next part of the typing there.
    if (LMPhotoDocument *document = photoDocument())
        connect(document, &LMPhotoDocument::changed, editor, [this](const LMDocumentChange &change) {
            if (m_typing && change.aspect == LMDocumentChange::Aspect::Text && change.photo == m_typing->photo.lock()
                && change.watermarkIndex == m_typing->index)
                if (const auto *text = dynamic_cast<const LMTextWatermarkItem *>(m_typing->watermark.lock().get()))
                    m_typing->before = LMRichText::fromDocument(*text->textStorage());
        });
}

void LMWaterEffectView::escapeEditing()
{
    if (const std::shared_ptr<LMImageItemDataItem> item = imageItemData())
        endTypingInPlace(item);
    else
        stopEditing();
    m_pressedWatermark.reset();
    m_mouseAction = MouseActionNone;
    m_oldEditedWaterIndex = -1;
    if (m_idDelegate)
        m_idDelegate->refreshWaterParaPanel(-1);
}

void LMWaterEffectView::setNeedsDisplayForEditingViewFrameChangeNotification(const QRectF &frame)
{
    const std::shared_ptr<LMImageItemDataItem> item = m_typing ? m_typing->photo.lock() : nullptr;
    if (!item)
        return;
    const QRectF followed = LMTextEditorGeometry::followedFrame(frame, m_textWaterDragCreateRect);
    const qint64 index = m_typing->index;
    pushGesture(tr("Typing"), m_typing->gesture, item,
                [&](LMGestureCommand &step) { step.addStep(rectStep(item, index, followed, m_typing->gesture)); });
    update();
}

void LMWaterEffectView::commitTyping()
{
    LMPhotoDocument *document = photoDocument();
    const std::shared_ptr<LMImageItemDataItem> item = m_typing ? m_typing->photo.lock() : nullptr;
    const std::shared_ptr<LMWatermarkBaseItem> entry = m_typing ? m_typing->watermark.lock() : nullptr;
    // The watermark must still be where the editor found it.
    if (!document || !entry || document->watermark(item, m_typing->index) != entry)
        return;
    const auto *text = dynamic_cast<const LMTextWatermarkItem *>(entry.get());
    LMRichText typed = LMRichText::fromDocument(*text->textStorage());
    if (typed == m_typing->before)
        return;
    const LMRichText before = std::exchange(m_typing->before, typed);
    pushGesture(tr("Typing"), m_typing->gesture, item, [&](LMGestureCommand &step) {
        step.addStep(new LMSetWatermarkValueCommand(*document, item, m_typing->index,
                                                    LMSetWatermarkValueCommand::Property::Text, before,
                                                    std::move(typed), m_typing->gesture));
    });
}

void LMWaterEffectView::stopEditing()
{
    // The text typed in place is drawn into the photo again: the composition is keyed on
    // the text left out, and the typing's commit below raises the photo's revision.
    m_noShowTextWaterIndex = -1;
    if (QGraphicsView *editor = std::exchange(m_textView, nullptr)) {
        disconnect(editor, nullptr, this, nullptr);
        const QWidget *focused = QApplication::focusWidget();
        const bool editorHadFocus = focused && (focused == editor || editor->isAncestorOf(focused));
        editor->hide();
        if (editorHadFocus)
            setFocus();
        if (auto *textEditor = qobject_cast<LMTextEditingView *>(editor))
            textEditor->detachText();
        editor->deleteLater();
    }
    commitTyping();
    m_typing.reset();
    if (m_editingWaterIndex >= 0)
        m_editingWaterIndex = -1;
}

void LMWaterEffectView::prepareGestureReplay(const std::shared_ptr<LMImageItemDataItem> &photo)
{
    // Nothing may be pushed while the stack replays: the text typed so far stays as it is.
    m_typing.reset();
    if (m_textView)
        stopEditing();
    m_isTextWaterNeedCreate = false;
    if (photo && photo != imageItemData() && m_idDelegate)
        m_idDelegate->showPhotoFromWaterEffectView(photo);
    m_editingWaterIndex = -1;
    m_mouseMoveWaterIndex = -1;
    m_oldEditedWaterIndex = -2;
    m_mouseAction = MouseActionNone;
    m_pressedWatermark.reset();
    if (m_idDelegate)
        m_idDelegate->refreshWaterParaPanel(-1);
    update();
}
