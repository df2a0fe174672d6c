#pragma once

#include "LMImageItemDataItem.h"
#include "LMRichText.h"
#include "LMTextEditingView.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <memory>
#include <optional>

class LMCanvasEditTool;
class LMWaterEffectView;
class QGraphicsTextItem;
struct LMDocumentChange;

// Typing a text watermark in place. The editor laid over the watermark edits a copy of its
// text; each change of the copy goes to the document as a part of the session's "Typing"
// step (LMSetWatermarkValueCommand), and so does each change of the editor's frame, which
// the watermark follows. The model thus always reads what is typed, and the whole session
// is one undo step. A command of other code that changes the text while the editor is open
// is taken into the copy, and the typing after it becomes a step of its own.
class LMInPlaceTyping : public QObject
{
    Q_OBJECT

public:
    LMInPlaceTyping(LMCanvasEditTool &tool, LMWaterEffectView &view);
    ~LMInPlaceTyping() override;

    // The editor over the view rectangle r of the picked text watermark, holding a copy of
    // its text; nullptr when nothing is picked or the photo has no drawable area. Owned by
    // the caller.
    LMTextEditingView *newEditingViewWithWaterRect(const QRectF &r) const;
    // Opens the editor over r on the picked text watermark and tells the editing context;
    // false when no editor can be made.
    bool open(const QRectF &r);
    LMTextEditingView *editor() const { return m_editor; }
    QGraphicsTextItem *textItem() const;
    // The session types into this photo's entry at index.
    bool types(const std::shared_ptr<LMImageItemDataItem> &photo, qint64 index) const;
    quint64 gesture() const { return m_session ? m_session->gesture : 0; }
    // Follows the watermark to its new index (it was raised).
    void moveTo(qint64 index);
    // Closes the editor, the pick ends. With keep false (the undo stack replays) nothing is
    // pushed.
    void stop(bool keep = true);

signals:
    void escapePressed();

private:
    struct Session {
        std::weak_ptr<LMImageItemDataItem> photo;
        std::weak_ptr<LMWatermarkBaseItem> watermark;
        qint64 index = -1;
        // The text as the document holds it.
        LMRichText committed;
        quint64 gesture = 0;
    };

    // Puts the copy's text into the document when it differs.
    void commit();
    void followFrame(const QRectF &frame);
    void followDocument(const LMDocumentChange &change);

    LMCanvasEditTool &m_tool;
    LMWaterEffectView &m_view;
    QPointer<LMTextEditingView> m_editor;
    std::optional<Session> m_session;
    bool m_committing = false;
};
