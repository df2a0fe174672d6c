#include "LMTextEditorGeometry.h"

#include "LMCanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kScreenFontSize = 12.0;
constexpr double kSmallestFontSize = 9.0;
constexpr double kLargestFontSize = 72.0;

} // namespace

double LMTextEditorGeometry::defaultFontSize(double scaleX)
{
    // Vanishing scales ask for the largest size, as 12 ÷ sx grows without bound.
    if (!(scaleX > 0.0))
        return kLargestFontSize;
    return std::min(kLargestFontSize, std::max(kSmallestFontSize, kScreenFontSize / scaleX));
}

std::optional<LMTextEditorGeometry::Settings> LMTextEditorGeometry::settings(const QRectF &viewRect,
                                                                             const QRectF &photoRect,
                                                                             const QSizeF &photoSize)
{
    const double sx = photoRect.width() / photoSize.width();
    const double sy = photoRect.height() / photoSize.height();
    if (!(std::isfinite(sx) && sx > 0.0 && std::isfinite(sy) && sy > 0.0) || !LMCanvasGeometry::isFinite(viewRect))
        return std::nullopt;
    const double textWidth = viewRect.width() / sx;
    Settings result;
    result.frame = viewRect;
    result.scale = QSizeF(sx, sy);
    result.textWidth = textWidth;
    result.fontSize = defaultFontSize(sx);
    result.minimumSize = QSizeF(textWidth, 0.0);
    result.maximumSize = QSizeF(textWidth, kUnlimitedHeight);
    return result;
}

QRectF LMTextEditorGeometry::followedFrame(const QRectF &editorFrame, const QRectF &dragCreateRect)
{
    if (editorFrame.height() <= dragCreateRect.height())
        return editorFrame;
    return QRectF(editorFrame.x(), editorFrame.y() - kFrameExtension, editorFrame.width(),
                  editorFrame.height() + kFrameExtension);
}
