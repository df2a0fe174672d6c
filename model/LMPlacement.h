#pragma once

#include <QLatin1StringView>
#include <QRectF>

class LMKeyedArchiver;
class LMKeyedUnarchiver;

// How a watermark goes onto other photos. Scaled: its kind's rule from the ratios of the
// photo sizes. Anchored: in one of the nine cells of a 3 x 3 grid over the photo (0 top
// left, row by row, 8 bottom right), kept marginPercent of the photo's short edge from
// the cell's edges, its width sizePercent of the short edge and its height following its
// own aspect; so the mark sits in the same corner at the same relative size on portrait,
// landscape and square photos.
struct LMPlacement {
    enum class Mode { Scaled, Anchored };
    static constexpr int kCellCount = 9;
    static constexpr double kMaxPercent = 100.0;

    Mode mode = Mode::Scaled;
    int cell = 8;
    double marginPercent = 3.0;
    double sizePercent = 20.0;

    bool isAnchored() const { return mode == Mode::Anchored; }
    bool operator==(const LMPlacement &other) const = default;

    // Where a mark of the given aspect (height / width) lies on a photo of photoSize
    // (photo space, y upward).
    QRectF rectOn(const QSizeF &photoSize, double aspect) const;
    // The anchored placement that puts rect where it lies on photoSize: the cell its
    // centre is in, the margin from that cell's edges (their mean for a corner, 0 in
    // the middle) and its width.
    static LMPlacement fittedTo(const QRectF &rect, const QSizeF &photoSize);
    // Values out of range brought into it; anything not finite gives the default.
    LMPlacement clamped() const;

    // Optional keys, written for an anchored placement only: an archive without them
    // decodes as Scaled.
    void encodeWithCoder(LMKeyedArchiver &coder) const;
    static LMPlacement initWithCoder(const LMKeyedUnarchiver &coder);
};

inline constexpr QLatin1StringView kLMPlacementAnchored("LMPlacementAnchored");
inline constexpr QLatin1StringView kLMPlacementCell("LMPlacementCell");
inline constexpr QLatin1StringView kLMPlacementMargin("LMPlacementMargin");
inline constexpr QLatin1StringView kLMPlacementSize("LMPlacementSize");
