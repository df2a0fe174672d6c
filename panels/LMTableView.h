#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTableView>
#include <QTextDocument>
#include <memory>

class LMTableView;
class LMTableViewModel;

// What the table asks for its rows. Defaults answer "no answer".
class LMTableViewDataSource
{
public:
    virtual ~LMTableViewDataSource() = default;
    virtual qint64 numberOfRowsInTableView(LMTableView *table) { Q_UNUSED(table); return 0; }
    // The styled text of a cell; nullptr for none.
    virtual std::unique_ptr<QTextDocument> tableViewObjectValue(LMTableView *table, const QString &column, qint64 row)
    { Q_UNUSED(table); Q_UNUSED(column); Q_UNUSED(row); return nullptr; }
    // The row's height in the view; 0 or less leaves the style's height.
    virtual double tableViewHeightOfRow(LMTableView *table, qint64 row) { Q_UNUSED(table); Q_UNUSED(row); return 0.0; }
    virtual QString tableViewToolTip(LMTableView *table, const QString &column, qint64 row)
    { Q_UNUSED(table); Q_UNUSED(column); Q_UNUSED(row); return {}; }
    virtual void tableViewSelectionDidChange(LMTableView *table) { Q_UNUSED(table); }
};

// A one-column table of styled texts over a data source, with single row selection. The
// Delete key (Backspace or Delete) sends the action to the target; a table tagged
// kTipTag draws the template tip picture while it has no rows.
class LMTableView : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)

public:
    static constexpr int kTipTag = 222;
    // The identifier of the one column.
    static constexpr QLatin1StringView kTextValueColumn{"textValue"};

    explicit LMTableView(QWidget *parent = nullptr);
    ~LMTableView() override;

    void setDataSource(LMTableViewDataSource *dataSource);
    LMTableViewDataSource *dataSource() const { return m_dataSource; }
    // The object and the name of its invokable method without arguments that the Delete
    // key sends; they replace the table's own key handling for that key.
    void setTarget(QObject *target) { m_target = target; }
    void setAction(const QByteArray &action) { m_action = action; }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Asks the data source again for the rows and their heights; the selection is emptied
    // and the data source told when there was one.
    void reloadData();
    // The selected row, -1 for none.
    qint64 selectedRow() const;
    // The width of the column with the identifier, or 0.
    double widthOfColumn(const QString &identifier) const;

    // The bundle picture the empty tagged table shows; its double-resolution drawing on a
    // device of more than one pixel per unit.
    static QImage tipImage(double devicePixelRatio = 1.0);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    bool sendsAction() const;
    void updateRowHeights();

    LMTableViewModel *m_model = nullptr;
    LMTableViewDataSource *m_dataSource = nullptr;
    QPointer<QObject> m_target;
    QByteArray m_action;
    int m_tag = 0;
};
