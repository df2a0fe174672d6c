#pragma once

#include <QStyledItemDelegate>

// Paints one cell of an image browser: the thumbnail (or a placeholder while it is
// being made) centred in a square with a soft shadow, and the title elided under it.
// The selection is a rounded highlight behind both.
class LMImageBrowserItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // A cell is about 135 pixels high, so a strip 150 high holds it with a scroll bar.
    static constexpr int kPictureSide = 110;
    static constexpr int kPadding = 4;
    static constexpr int kTitleGap = 3;

    using QStyledItemDelegate::QStyledItemDelegate;

    // Every cell has this size for a given font.
    static QSize cellSize(const QFontMetrics &metrics);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    static QRect pictureBox(const QRect &cell);
    static void paintThumbnail(QPainter *painter, const QRect &box, const QPixmap &pixmap);
    static void paintPlaceholder(QPainter *painter, const QRect &box, const QPalette &palette, bool failed);
    static void paintTitle(QPainter *painter, const QStyleOptionViewItem &option, const QRect &box,
                           const QString &title, bool selected);
};
