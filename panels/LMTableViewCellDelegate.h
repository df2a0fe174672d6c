#pragma once

#include <QStyledItemDelegate>

class LMTableView;

// Draws a cell of an LMTableView: the style's row background and selection, then the
// data source's styled text in its own fonts and colours, laid out at the cell's width in
// photo units (a 1-point font is one pixel).
class LMTableViewCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit LMTableViewCellDelegate(LMTableView *table);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    LMTableView *m_table;
};
