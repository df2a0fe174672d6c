#pragma once

#include "LMTextEditorGeometry.h"

#include <QFont>
#include <QGraphicsView>
#include <QRectF>
#include <QTransform>

class QGraphicsTextItem;
class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QTextDocument;

// The in-place text editor: a view laid over a text watermark's unrotated view rectangle
// holding a text item whose document is a copy of the watermark's text, its own, with its
// own undo. The text is laid out in photo units at the watermark's width
// with the compositing's line padding, shown scaled by the display scale of each axis;
// the editor's height follows the text, its top and left edges and its width stay.
class LMTextEditingView : public QGraphicsView
{
    Q_OBJECT

public:
    // viewToWidget maps the canvas's view space to the parent's own coordinates.
    LMTextEditingView(const LMTextEditorGeometry::Settings &settings, const QTextDocument &text,
                      const QTransform &viewToWidget, QWidget *parent);
    ~LMTextEditingView() override;

    // The item and its text cursor, for those that restyle the text being typed.
    QGraphicsTextItem *textItem() const { return m_textItem; }
    // The editor's frame in view space.
    QRectF frame() const { return m_frame; }
    // The font the editor starts typed text with.
    const QFont &editorFont() const { return m_editorFont; }
    // The text being typed, the editor's copy.
    QTextDocument *text() const { return m_text; }
    // The editor's context menu: "Insert Token" with the tokens filled in per photo
    // (LMTextTokens), each inserted at the cursor. Owned by parent.
    QMenu *makeTokenMenu(QWidget *parent);

signals:
    void frameChanged(const QRectF &frame);
    // Escape was pressed: the typing is to end. The key goes no further than the editor.
    void escapePressed();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Shows makeTokenMenu.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void followText(const QSizeF &documentSize);
    void place();

    QSizeF m_scale;
    QTransform m_viewToWidget;
    QRectF m_frame;
    QFont m_editorFont;
    QTextDocument *m_text;
    QGraphicsTextItem *m_textItem;
};
