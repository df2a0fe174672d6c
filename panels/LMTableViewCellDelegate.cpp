#include "LMTableViewCellDelegate.h"

#include "LMTableView.h"
#include "LMTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>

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
    if (!text)
        return;
    text->documentLayout()->setPaintDevice(LMTextLayout::photoUnitDevice());
    text->setDocumentMargin(0.0);
    text->setTextWidth(option.rect.width());
    painter->save();
    painter->translate(option.rect.topLeft());
    const QRectF clip(0.0, 0.0, option.rect.width(), option.rect.height());
    painter->setClipRect(clip);
    text->drawContents(painter, clip);
    painter->restore();
}
