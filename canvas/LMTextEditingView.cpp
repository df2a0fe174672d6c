#include "LMTextEditingView.h"

#include "LMTextLayout.h"
#include "LMTextTokens.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QGraphicsScene>
#include <QContextMenuEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Shows the text without the focus outline a text item draws around itself.
class LMPlainTextItem : public QGraphicsTextItem
{
public:
    using QGraphicsTextItem::QGraphicsTextItem;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override
    {
        QStyleOptionGraphicsItem plain(*option);
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QGraphicsTextItem::paint(painter, &plain, widget);
    }
};

// An empty text starts with the editor's font size; text already there keeps its own.
void startEmptyTextWith(QTextDocument &text, double pointSize)
{
    if (!text.isEmpty())
        return;
    QTextCharFormat format;
    format.setFontPointSize(pointSize);
    QTextCursor(&text).mergeBlockCharFormat(format);
}

} // namespace

LMTextEditingView::LMTextEditingView(const LMTextEditorGeometry::Settings &settings, const QTextDocument &text,
                                     const QTransform &viewToWidget, QWidget *parent)
    : QGraphicsView(parent)
    , m_scale(settings.scale)
    , m_viewToWidget(viewToWidget)
    , m_frame(settings.frame)
    , m_editorFont(QApplication::font())
    , m_text(text.clone(this))
    , m_textItem(new LMPlainTextItem)
{
    setAccessibleName(tr("Watermark text"));
    setToolTip(tr("Type the watermark's text"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // No background: the photo shows through.
    setBackgroundBrush(Qt::NoBrush);
    viewport()->setAutoFillBackground(false);
    setTransform(QTransform::fromScale(m_scale.width(), m_scale.height()));

    auto *scene = new QGraphicsScene(this);
    scene->addItem(m_textItem);
    setScene(scene);

    m_editorFont.setPointSizeF(settings.fontSize);
    // The copy lives as long as the item showing it.
    m_text->setParent(m_textItem);
    startEmptyTextWith(*m_text, settings.fontSize);
    m_textItem->setDocument(m_text);
    // Not the palette's text colour: text without a colour of its own shows as it is composed.
    m_textItem->setDefaultTextColor(LMTextLayout::kDefaultTextColor);
    LMTextLayout::usePhotoUnits(*m_text);
    m_textItem->setTextWidth(settings.textWidth);
    m_textItem->setTextInteractionFlags(Qt::TextEditorInteraction);
    // The editor's own undo starts with the editor.
    m_text->setUndoRedoEnabled(true);
    m_text->clearUndoRedoStacks();
    QTextCursor all(m_text);
    all.select(QTextCursor::Document);
    m_textItem->setTextCursor(all);
    m_textItem->setFocus();

    // Any change of the text may change its height, whether the layout reports a new size or not.
    connect(m_text->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &LMTextEditingView::followText);
    connect(m_text, &QTextDocument::contentsChanged, this,
            [this] { followText(m_text->documentLayout()->documentSize()); });
    place();
}

LMTextEditingView::~LMTextEditingView() = default;

bool LMTextEditingView::event(QEvent *event)
{
    // Escape is the editor's own, before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        event->accept();
        return true;
    }
    return QGraphicsView::event(event);
}

void LMTextEditingView::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(makeTokenMenu(this));
    menu->exec(event->globalPos());
    event->accept();
}

QMenu *LMTextEditingView::makeTokenMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("m_tokenMenu"));
    QMenu *tokens = menu->addMenu(tr("Insert Token"));
    tokens->setToolTip(tr("Text filled in for each photo when it is shown and saved"));
    for (const QString &token : LMTextTokens::names()) {
        QAction *item = tokens->addAction(token);
        item->setToolTip(tr("Insert %1").arg(token));
        connect(item, &QAction::triggered, this, [this, token] {
            QTextCursor cursor = m_textItem->textCursor();
            cursor.insertText(token);
            m_textItem->setTextCursor(cursor);
        });
    }
    return menu;
}

void LMTextEditingView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
    emit escapePressed();
}

void LMTextEditingView::followText(const QSizeF &documentSize)
{
    const double height = std::clamp(documentSize.height(), 0.0, LMTextEditorGeometry::kUnlimitedHeight)
        * m_scale.height();
    if (height == m_frame.height())
        return;
    const double top = m_frame.y() + m_frame.height();
    m_frame = QRectF(m_frame.x(), top - height, m_frame.width(), height);
    place();
    emit frameChanged(m_frame);
}

void LMTextEditingView::place()
{
    // Widgets lie on whole pixels: the text is moved by what the frame lies off them.
    const QRectF target = m_viewToWidget.mapRect(m_frame);
    const int left = int(std::floor(target.left()));
    const int top = int(std::floor(target.top()));
    const QRect pixels(left, top, int(std::ceil(target.right())) - left, int(std::ceil(target.bottom())) - top);
    setGeometry(pixels);
    m_textItem->setPos((target.left() - left) / m_scale.width(), (target.top() - top) / m_scale.height());
    setSceneRect(0.0, 0.0, pixels.width() / m_scale.width(), pixels.height() / m_scale.height());
}
