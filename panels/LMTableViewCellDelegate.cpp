#include "LMTableViewCellDelegate.h"

#include "LMTableView.h"
#include "LMTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextCursor>
#include <algorithm>

LMTableViewCellDelegate::LMTableViewCellDelegate(LMTableView *table)
    : QStyledItemDelegate(table)
    , m_table(table)
{
}

void LMTableViewCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    LMTableViewDataSource *source = m_table->dataSource();
    if (!source)
        return;
    const std::unique_ptr<QTextDocument> text
        = source->tableViewObjectValue(m_table, QString(LMTableView::kTextValueColumn), index.row());
    if (!text || text->isEmpty())
        return;
    layOutPreview(*text);
    const QRectF cell(option.rect);
    painter->save();
    painter->setClipRect(cell);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(backdropFor(*text));
    const double inset = kPreviewMargin / 2.0;
    painter->drawRoundedRect(cell.adjusted(inset, inset, -inset, -inset), 3.0, 3.0);
    const double scale = previewScale(*text, cell.size());
    const QSizeF size = text->size() * scale;
    painter->translate(cell.left() + kPreviewMargin, cell.top() + (cell.height() - size.height()) / 2.0);
    painter->scale(scale, scale);
    text->drawContents(painter);
    painter->restore();
}

void LMTableViewCellDelegate::layOutPreview(QTextDocument &text)
{
    text.documentLayout()->setPaintDevice(LMTextLayout::photoUnitDevice());
    text.setDocumentMargin(0.0);
    text.setTextWidth(-1.0);
}

double LMTableViewCellDelegate::previewScale(const QTextDocument &text, const QSizeF &size)
{
    const QSizeF natural = text.size();
    const double width = size.width() - 2.0 * kPreviewMargin;
    const double height = size.height() - 2.0 * kPreviewMargin;
    if (!(natural.width() > 0.0 && natural.height() > 0.0) || width <= 0.0 || height <= 0.0)
        return 1.0;
    return std::min({1.0, width / natural.width(), height / natural.height()});
}

QColor LMTableViewCellDelegate::backdropFor(const QTextDocument &text)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&text));
    cursor.movePosition(QTextCursor::NextCharacter);
    const QBrush brush = cursor.charFormat().foreground();
    const QColor ink = brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
    // Relative luminance, roughly: light inks get a dark backdrop.
    const double luminance = 0.2126 * ink.redF() + 0.7152 * ink.greenF() + 0.0722 * ink.blueF();
    return luminance > 0.55 ? QColor(0x30, 0x30, 0x34) : QColor(0xf4, 0xf4, 0xf2);
}
