#include "LMPlacement.h"

#include "LMKeyedArchiver.h"
#include "LMKeyedUnarchiver.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace {

double shortEdge(const QSizeF &size)
{
    return std::min(size.width(), size.height());
}

// Column 0..2 from the left, row 0..2 from the top.
int columnOf(int cell)
{
    return cell % 3;
}
int rowOf(int cell)
{
    return cell / 3;
}

} // namespace

QRectF LMPlacement::rectOn(const QSizeF &photoSize, double aspect) const
{
    const double edge = shortEdge(photoSize);
    const double width = edge * sizePercent / 100.0;
    const double height = width * (std::isfinite(aspect) && aspect > 0.0 ? aspect : 1.0);
    const double margin = edge * marginPercent / 100.0;
    const double xs[] = {margin, (photoSize.width() - width) / 2.0, photoSize.width() - margin - width};
    // Photo space is y upward: the top row lies at the photo's height.
    const double ys[] = {photoSize.height() - margin - height, (photoSize.height() - height) / 2.0, margin};
    return QRectF(xs[columnOf(cell)], ys[rowOf(cell)], width, height);
}

LMPlacement LMPlacement::fittedTo(const QRectF &rect, const QSizeF &photoSize)
{
    LMPlacement placement;
    placement.mode = Mode::Anchored;
    const double edge = shortEdge(photoSize);
    if (!(edge > 0.0))
        return placement;
    const QPointF centre = rect.center();
    const int column = std::clamp(int(std::floor(3.0 * centre.x() / photoSize.width())), 0, 2);
    const int rowFromBottom = std::clamp(int(std::floor(3.0 * centre.y() / photoSize.height())), 0, 2);
    placement.cell = (2 - rowFromBottom) * 3 + column;
    double distances = 0.0;
    int count = 0;
    if (column != 1) {
        distances += column == 0 ? rect.left() : photoSize.width() - rect.right();
        ++count;
    }
    // QRectF's top() is the bottom edge in photo space.
    if (rowFromBottom != 1) {
        distances += rowFromBottom == 0 ? rect.top() : photoSize.height() - rect.bottom();
        ++count;
    }
    placement.marginPercent = count ? 100.0 * distances / count / edge : 0.0;
    placement.sizePercent = 100.0 * rect.width() / edge;
    return placement.clamped();
}

LMPlacement LMPlacement::clamped() const
{
    if (!std::isfinite(marginPercent) || !std::isfinite(sizePercent))
        return LMPlacement{mode};
    LMPlacement placement = *this;
    placement.cell = std::clamp(cell, 0, kCellCount - 1);
    placement.marginPercent = std::clamp(marginPercent, 0.0, kMaxPercent / 2.0);
    placement.sizePercent = std::clamp(sizePercent, 0.1, kMaxPercent);
    return placement;
}

void LMPlacement::encodeWithCoder(LMKeyedArchiver &coder) const
{
    // A scaled watermark is archived as it always was.
    if (!isAnchored())
        return;
    coder.encodeBool(kLMPlacementAnchored, isAnchored());
    coder.encodeInt64(kLMPlacementCell, cell);
    coder.encodeDouble(kLMPlacementMargin, marginPercent);
    coder.encodeDouble(kLMPlacementSize, sizePercent);
}

LMPlacement LMPlacement::initWithCoder(const LMKeyedUnarchiver &coder)
{
    LMPlacement placement;
    placement.mode = coder.decodeBoolIfPresent(kLMPlacementAnchored).value_or(false) ? Mode::Anchored : Mode::Scaled;
    placement.cell = int(std::clamp<qint64>(coder.decodeInt64IfPresent(kLMPlacementCell).value_or(8), 0, 8));
    placement.marginPercent = coder.decodeDoubleIfPresent(kLMPlacementMargin).value_or(placement.marginPercent);
    placement.sizePercent = coder.decodeDoubleIfPresent(kLMPlacementSize).value_or(placement.sizePercent);
    return placement.clamped();
}
