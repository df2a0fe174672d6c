#pragma once

#include "LMMouseAction.h"

#include <QCursor>
#include <optional>

// The canvas's cursors and the rules that choose them. Three are drawings of our own,
// made on first request and kept for the life of the process; the rest are Qt's.
class LMCanvasCursors
{
public:
    enum class Kind {
        Arrow,
        Crosshair,
        ResizeLeftRight,
        ResizeUpDown,
        OpenHand,
        ClosedHand,
        LeftUpRightDown,
        RightUpLeftDown,
        Rotate,
    };

    static const QCursor &creationLeftUpRightDownCursor();
    static const QCursor &creationRightUpLeftDownCursor();
    static const QCursor &creationRotateCursor();
    static QCursor cursor(Kind kind);

    // The cursor of a shape while hovering or releasing over the selected watermark, and
    // while pressing or dragging it; none for MouseActionNone and other numbers.
    static std::optional<Kind> hoverCursorOfShape(qint32 shape);
    static std::optional<Kind> pressCursorOfShape(qint32 shape);

    // A pointer movement over a shown photo.
    struct HoverState {
        bool textTabShown = false;
        bool photoListEmpty = false;
        qint64 hoveredIndex = -1;  // the topmost watermark under the pointer
        qint64 selectedIndex = -1;
        bool editingInPlace = false;
        qint32 shapeOfSelected = MouseActionNone;  // under the pointer, in press order
    };
    struct Reaction {
        std::optional<Kind> cursor;  // none: the cursor stays
        bool redraw = false;
    };
    static Reaction hoverReaction(const HoverState &state);

    // A release over a shown photo that ends no text-creation drag; none: no change.
    struct ReleaseState {
        bool textTabShown = false;
        bool photoListEmpty = false;
        qint64 hitIndex = -1;  // the topmost watermark under the release point
        qint64 selectedIndex = -1;
        qint32 shapeOfSelected = MouseActionNone;
    };
    static std::optional<Kind> releaseCursor(const ReleaseState &state);
};
