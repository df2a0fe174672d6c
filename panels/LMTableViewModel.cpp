/*
 * Answers the view's questions by forwarding them to the data source, keeping only the row count
 * itself. That count changes in the reload alone, so rows added to the source stay unseen until
 * then.
 */
#include "LMTableViewModel.h"

#include "LMTableView.h"

LMTableViewModel::LMTableViewModel(LMTableView *table)
    : QAbstractTableModel(table)
    , m_table(table)
{
}

int LMTableViewModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : m_rows;
}

int LMTableViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant LMTableViewModel::data(const QModelIndex &index, int role) const
{
    LMTableViewDataSource *source = m_table->dataSource();
    // Guards the source from rows beyond the count taken at the last reload.
    if (!source || !index.isValid() || index.row() >= m_rows)
        return {};
    const QString column(LMTableView::kTextValueColumn);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (const std::unique_ptr<QTextDocument> text = source->tableViewObjectValue(m_table, column, index.row()))
            return text->toPlainText();
        return {};
    case Qt::ToolTipRole: {
        const QString tip = source->tableViewToolTip(m_table, column, index.row());
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
        return {};
    }
}

Qt::ItemFlags LMTableViewModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void LMTableViewModel::reload()
{
    beginResetModel();
    LMTableViewDataSource *source = m_table->dataSource();
    // A negative count becomes 0 and one above INT_MAX is cut to it, since Qt's models count rows
    // in int.
    m_rows = source ? int(qBound(qint64(0), source->numberOfRowsInTableView(m_table), qint64(INT_MAX))) : 0;
    endResetModel();
}
