#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

// Where the in-place text editor lies and how it lays text out: over the watermark's
// unrotated view rectangle, in photo units at the watermark's width, shown scaled by the
// display scale of each axis.
class LMTextEditorGeometry
{
public:
    // A height that never limits the text.
    static constexpr double kUnlimitedHeight = 10'000'000.0;
    // How far the watermark reaches below an editor grown past its rubber band.
    static constexpr double kFrameExtension = 4.0;

    struct Settings {
        QRectF frame;        // view space, unrotated
        QSizeF scale;        // (sx, sy): view points per photo unit
        double textWidth = 0.0;  // photo units
        double fontSize = 0.0;   // photo units
        QSizeF minimumSize;  // photo units
        QSizeF maximumSize;  // photo units
    };

    // The editor for a watermark with view rectangle viewRect on the photo drawn in
    // photoRect; none when the photo has no drawable area.
    static std::optional<Settings> settings(const QRectF &viewRect, const QRectF &photoRect,
                                            const QSizeF &photoSize);
    // 12 points on screen, kept within 9 to 72 photo units.
    static double defaultFontSize(double scaleX);
    // The watermark's new view rectangle for the editor's frame: reaching 4 below it
    // once the editor is taller than the rubber band the watermark was drawn with.
    static QRectF followedFrame(const QRectF &editorFrame, const QRectF &dragCreateRect);
};
