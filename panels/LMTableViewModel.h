#pragma once

#include <QAbstractTableModel>

class LMTableView;

// The one-column model of an LMTableView: asks the view's data source for the row count,
// the plain text (for accessibility) and the tool tips; the styled text is drawn by
// LMTableViewCellDelegate.
class LMTableViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit LMTableViewModel(LMTableView *table);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Takes the data source's rows anew.
    void reload();

private:
    LMTableView *m_table;
    int m_rows = 0;
};
