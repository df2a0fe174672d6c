#pragma once

#include <QColor>
#include <QSizeF>
#include <QStyledItemDelegate>

class LMTableView;
class QTextDocument;

// Draws a cell of an LMTableView: the style's row background and selection, then a
// preview of the data source's styled text in its own fonts and colours, unwrapped and
// scaled down to fit the cell, over a backdrop it stands out against.
class LMTableViewCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit LMTableViewCellDelegate(LMTableView *table);

    // The free border around a preview, in pixels.
    static constexpr double kPreviewMargin = 4.0;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The text laid out for its preview: photo units, no margin, its lines unwrapped.
    static void layOutPreview(QTextDocument &text);
    // How much the laid-out text is scaled to fit within size, the margin kept (at most 1).
    static double previewScale(const QTextDocument &text, const QSizeF &size);
    // Dark behind a light text, light behind a dark one, by its first character's colour.
    static QColor backdropFor(const QTextDocument &text);

private:
    LMTableView *m_table;
};
