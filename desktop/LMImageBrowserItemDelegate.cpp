#include "LMImageBrowserItemDelegate.h"

#include "LMImageBrowserModel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QRectF fitted(const QSizeF &size, const QRectF &box)
{
    QSizeF shown = size;
    if (shown.width() > box.width() || shown.height() > box.height())
        shown.scale(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2,
                  shown.width(), shown.height());
}

} // namespace

QSize LMImageBrowserItemDelegate::cellSize(const QFontMetrics &metrics)
{
    const int side = kPictureSide + 2 * kPadding;
    return QSize(side + 6, kPadding + kPictureSide + kTitleGap + metrics.height() + kPadding - 1);
}

QSize LMImageBrowserItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return cellSize(option.fontMetrics);
}

QRect LMImageBrowserItemDelegate::pictureBox(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - kPictureSide) / 2, cell.top() + kPadding, kPictureSide, kPictureSide);
}

void LMImageBrowserItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    const QRect box = pictureBox(option.rect);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    if (selected) {
        QColor fill = option.palette.color(QPalette::Highlight);
        fill.setAlpha(70);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(box.adjusted(-4, -4, 4, 4)), 6, 6);
    }

    const auto state = LMImageBrowserModel::ThumbnailState(index.data(LMImageBrowserModel::ThumbnailStateRole).toInt());
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    if (state == LMImageBrowserModel::ThumbnailReady && !pixmap.isNull())
        paintThumbnail(painter, box, pixmap);
    else
        paintPlaceholder(painter, box, option.palette, state == LMImageBrowserModel::ThumbnailFailed);

    paintTitle(painter, option, box, index.data(Qt::DisplayRole).toString(), selected);
    painter->restore();
}

void LMImageBrowserItemDelegate::paintThumbnail(QPainter *painter, const QRect &box, const QPixmap &pixmap)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QRectF target = fitted(QSizeF(pixmap.size()) / ratio, QRectF(box));
    // Shadow: two soft layers under the picture, offset down and right.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 60));
    painter->drawRoundedRect(target.translated(1.5, 2.5).adjusted(-1, -1, 1, 1), 3, 3);
    painter->setBrush(QColor(0, 0, 0, 90));
    painter->drawRect(target.translated(1, 1.5));
    painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    painter->setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(target.adjusted(0.5, 0.5, -0.5, -0.5));
}

void LMImageBrowserItemDelegate::paintPlaceholder(QPainter *painter, const QRect &box, const QPalette &palette,
                                                  bool failed)
{
    // A 3:2 card with a faint landscape pictogram, or a cross when the file gave no picture.
    const QRectF card = fitted(QSizeF(3, 2) * 100, QRectF(box).adjusted(8, 8, -8, -8));
    const QColor base = palette.color(QPalette::Base);
    const QColor fill = base.lightness() < 128 ? base.lighter(160) : base.darker(115);
    QColor ink = palette.color(QPalette::Text);
    ink.setAlpha(70);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(card, 4, 4);
    painter->setPen(QPen(ink, 1.5));
    painter->setBrush(Qt::NoBrush);
    const QPointF c = card.center();
    const qreal u = card.height() / 8;
    if (failed) {
        painter->drawLine(c + QPointF(-u, -u), c + QPointF(u, u));
        painter->drawLine(c + QPointF(u, -u), c + QPointF(-u, u));
        return;
    }
    QPainterPath hills;
    hills.moveTo(c + QPointF(-2.5 * u, 1.5 * u));
    hills.lineTo(c + QPointF(-0.8 * u, -0.4 * u));
    hills.lineTo(c + QPointF(0.4 * u, 0.8 * u));
    hills.lineTo(c + QPointF(1.2 * u, 0.1 * u));
    hills.lineTo(c + QPointF(2.5 * u, 1.5 * u));
    painter->drawPath(hills);
    painter->drawEllipse(c + QPointF(1.3 * u, -1.2 * u), 0.5 * u, 0.5 * u);
}

void LMImageBrowserItemDelegate::paintTitle(QPainter *painter, const QStyleOptionViewItem &option, const QRect &box,
                                            const QString &title, bool selected)
{
    const QFontMetrics &metrics = option.fontMetrics;
    const int width = option.rect.width() - 2 * kPadding;
    const QString shown = metrics.elidedText(title, Qt::ElideMiddle, width);
    const int textWidth = metrics.horizontalAdvance(shown);
    const QRect line(option.rect.left() + (option.rect.width() - textWidth) / 2, box.bottom() + 1 + kTitleGap,
                     textWidth, metrics.height());
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.palette.color(QPalette::Highlight));
        painter->drawRoundedRect(QRectF(line.adjusted(-5, 0, 5, 0)), line.height() / 2.0, line.height() / 2.0);
    }
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(line, Qt::AlignCenter, shown);
}
