#include "LMInPlaceTyping.h"

#include "LMCanvasEditTool.h"
#include "LMEditingContext.h"
#include "LMGestureCommand.h"
#include "LMPhotoDocument.h"
#include "LMSetWatermarkValueCommand.h"
#include "LMTextEditingView.h"
#include "LMTextEditorGeometry.h"
#include "LMWaterEffectView.h"

#include <QApplication>
#include <QTextDocument>

LMInPlaceTyping::LMInPlaceTyping(LMCanvasEditTool &tool, LMWaterEffectView &view)
    : m_tool(tool)
    , m_view(view)
{
}

LMInPlaceTyping::~LMInPlaceTyping()
{
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
}

LMTextEditingView *LMInPlaceTyping::newEditingViewWithWaterRect(const QRectF &r) const
{
    const std::shared_ptr<LMImageItemDataItem> photo = m_view.imageItemData();
    const std::shared_ptr<LMWatermarkBaseItem> entry = m_view.objectInWaterArrAtIndex(m_view.pickedIndex());
    const std::optional<LMRichText> text = entry ? entry->textValue() : std::nullopt;
    if (!photo || !text)
        return nullptr;
    const std::optional<LMTextEditorGeometry::Settings> settings
        = LMTextEditorGeometry::settings(r, m_view.drawImageRectOfImageScale(*photo), photo->photoSize());
    if (!settings)
        return nullptr;
    return new LMTextEditingView(*settings, *text->toDocument(), m_view.viewToWidgetTransform(), &m_view);
}

QGraphicsTextItem *LMInPlaceTyping::textItem() const
{
    return m_editor ? m_editor->textItem() : nullptr;
}

bool LMInPlaceTyping::open(const QRectF &r)
{
    LMTextEditingView *editor = newEditingViewWithWaterRect(r);
    LMEditingContext *context = m_view.editingContext();
    if (!editor || !context)
        return false;
    const qint64 index = m_view.pickedIndex();
    const std::shared_ptr<LMWatermarkBaseItem> entry = m_view.objectInWaterArrAtIndex(index);
    m_editor = editor;
    m_session = Session{m_view.imageItemData(), entry, index, *entry->textValue(), LMCanvasEditTool::newGestureNumber()};
    context->setTextEditingIndex(index);
    editor->show();
    editor->setFocus();
    connect(editor, &LMTextEditingView::frameChanged, this, &LMInPlaceTyping::followFrame);
    connect(editor, &LMTextEditingView::escapePressed, this, &LMInPlaceTyping::escapePressed);
    connect(editor->text(), &QTextDocument::contentsChanged, this, &LMInPlaceTyping::commit);
    connect(&context->document(), &LMPhotoDocument::changed, this, &LMInPlaceTyping::followDocument);
    return true;
}

bool LMInPlaceTyping::types(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index) const
{
    return m_session && m_session->index == index && m_session->photo.lock() == photo;
}

void LMInPlaceTyping::moveTo(qint64 index)
{
    if (!m_session)
        return;
    m_session->index = index;
    if (LMEditingContext *context = m_view.editingContext())
        context->setTextEditingIndex(index);
}

void LMInPlaceTyping::commit()
{
    if (m_committing)
        return;
    LMPhotoDocument *document = m_view.photoDocument();
    const std::shared_ptr<LMImageItemDataItem> photo = m_session ? m_session->photo.lock() : nullptr;
    const std::shared_ptr<LMWatermarkBaseItem> entry = m_session ? m_session->watermark.lock() : nullptr;
    // The watermark must still be where the editor found it.
    if (!m_editor || !document || !entry || document->watermark(photo, m_session->index) != entry)
        return;
    LMRichText typed = LMRichText::fromDocument(*m_editor->text());
    if (typed == m_session->committed)
        return;
    const LMRichText before = std::exchange(m_session->committed, typed);
    const qint64 index = m_session->index;
    const quint64 gesture = m_session->gesture;
    m_committing = true;
    m_tool.pushGesture(tr("Typing"), gesture, photo, [&](LMGestureCommand &step) {
        step.addStep(new LMSetWatermarkValueCommand(*document, photo, index, LMSetWatermarkValueCommand::Property::Text,
                                                    before, std::move(typed), gesture));
    });
    m_committing = false;
}

void LMInPlaceTyping::followFrame(const QRectF &frame)
{
    // Not while another command is being pushed.
    const std::shared_ptr<LMImageItemDataItem> photo = m_session ? m_session->photo.lock() : nullptr;
    if (!photo || m_committing)
        return;
    const QRectF followed = LMTextEditorGeometry::followedFrame(frame, m_tool.creationRect());
    const qint64 index = m_session->index;
    const quint64 gesture = m_session->gesture;
    m_tool.pushGesture(tr("Typing"), gesture, photo,
                       [&](LMGestureCommand &step) { step.addStep(m_tool.rectStep(photo, index, followed, gesture)); });
    m_view.update();
}

// A command of other code changed the text being typed: the editor shows it, and what is
// typed next is a step after that command.
void LMInPlaceTyping::followDocument(const LMDocumentChange &change)
{
    if (m_committing || !m_session || !m_editor || change.aspect != LMDocumentChange::Aspect::Text
        || change.photo != m_session->photo.lock() || change.watermarkIndex != m_session->index)
        return;
    const std::shared_ptr<LMWatermarkBaseItem> entry = m_session->watermark.lock();
    const std::optional<LMRichText> text = entry ? entry->textValue() : std::nullopt;
    if (!text)
        return;
    m_session->committed = *text;
    QTextDocument &copy = *m_editor->text();
    m_committing = true;
    m_session->committed.applyTo(copy);
    m_committing = false;
    copy.clearUndoRedoStacks();
}

void LMInPlaceTyping::stop(bool keep)
{
    if (keep)
        commit();
    if (LMTextEditingView *editor = m_editor.data()) {
        m_editor = nullptr;
        disconnect(editor, nullptr, this, nullptr);
        disconnect(editor->text(), nullptr, this, nullptr);
        const QWidget *focused = QApplication::focusWidget();
        const bool editorHadFocus = focused && (focused == editor || editor->isAncestorOf(focused));
        editor->hide();
        if (editorHadFocus)
            m_view.setFocus();
        editor->deleteLater();
        m_view.update();
    }
    if (LMEditingContext *context = m_view.editingContext()) {
        disconnect(&context->document(), nullptr, this, nullptr);
        context->setTextEditingIndex(-1);
    }
    m_session.reset();
}
