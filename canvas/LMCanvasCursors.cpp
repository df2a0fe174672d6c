#include "LMCanvasCursors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// The drawing of the named resource, at the screen's density, with its hot spot at the
// centre of the image.
QCursor cursorFromDrawing(const QString &name)
{
    QSvgRenderer renderer(QStringLiteral(":/%1.svg").arg(name));
    const QSize size = renderer.defaultSize();
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(size * ratio);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    return QCursor(pixmap, size.width() / 2, size.height() / 2);
}

LMCanvasCursors::Kind resizeOrRotateCursor(qint32 shape)
{
    switch (shape) {
    case MouseActionRotate:
        return LMCanvasCursors::Kind::Rotate;
    case MouseActionTopLeft:
    case MouseActionBottomRight:
        return LMCanvasCursors::Kind::LeftUpRightDown;
    case MouseActionBottomLeft:
    case MouseActionTopRight:
        return LMCanvasCursors::Kind::RightUpLeftDown;
    case MouseActionLeft:
    case MouseActionRight:
        return LMCanvasCursors::Kind::ResizeLeftRight;
    default:
        return LMCanvasCursors::Kind::ResizeUpDown;
    }
}

bool isShape(qint32 shape)
{
    return shape >= MouseActionRotate && shape <= MouseActionMove;
}

LMCanvasCursors::Kind emptyCanvasCursor(bool textTabShown)
{
    return textTabShown ? LMCanvasCursors::Kind::Crosshair : LMCanvasCursors::Kind::Arrow;
}

} // namespace

const QCursor &LMCanvasCursors::creationLeftUpRightDownCursor()
{
    static const QCursor cursor = cursorFromDrawing(QStringLiteral("leftUpRightDownCursor"));
    return cursor;
}

const QCursor &LMCanvasCursors::creationRightUpLeftDownCursor()
{
    static const QCursor cursor = cursorFromDrawing(QStringLiteral("rightUpLeftDownCursor"));
    return cursor;
}

const QCursor &LMCanvasCursors::creationRotateCursor()
{
    static const QCursor cursor = cursorFromDrawing(QStringLiteral("rotateCursor"));
    return cursor;
}

QCursor LMCanvasCursors::cursor(Kind kind)
{
    switch (kind) {
    case Kind::Arrow:
        return QCursor(Qt::ArrowCursor);
    case Kind::Crosshair:
        return QCursor(Qt::CrossCursor);
    case Kind::ResizeLeftRight:
        return QCursor(Qt::SizeHorCursor);
    case Kind::ResizeUpDown:
        return QCursor(Qt::SizeVerCursor);
    case Kind::OpenHand:
        return QCursor(Qt::OpenHandCursor);
    case Kind::ClosedHand:
        return QCursor(Qt::ClosedHandCursor);
    case Kind::LeftUpRightDown:
        return creationLeftUpRightDownCursor();
    case Kind::RightUpLeftDown:
        return creationRightUpLeftDownCursor();
    case Kind::Rotate:
        return creationRotateCursor();
    }
    return QCursor(Qt::ArrowCursor);
}

std::optional<LMCanvasCursors::Kind> LMCanvasCursors::hoverCursorOfShape(qint32 shape)
{
    if (!isShape(shape))
        return std::nullopt;
    return shape == MouseActionMove ? Kind::OpenHand : resizeOrRotateCursor(shape);
}

std::optional<LMCanvasCursors::Kind> LMCanvasCursors::pressCursorOfShape(qint32 shape)
{
    if (!isShape(shape))
        return std::nullopt;
    return shape == MouseActionMove ? Kind::ClosedHand : resizeOrRotateCursor(shape);
}

LMCanvasCursors::Reaction LMCanvasCursors::hoverReaction(const HoverState &state)
{
    if (state.selectedIndex < 0) {
        if (state.hoveredIndex >= 0)
            return {Kind::Arrow, true};
        if (state.photoListEmpty)
            return {Kind::Arrow, false};
        return {emptyCanvasCursor(state.textTabShown), true};
    }
    if (state.hoveredIndex == state.selectedIndex) {
        // Over the text being typed in place the editor keeps its own cursor.
        if (state.editingInPlace)
            return {std::nullopt, true};
        return {hoverCursorOfShape(state.shapeOfSelected), true};
    }
    if (state.hoveredIndex < 0)
        return {emptyCanvasCursor(state.textTabShown), true};
    return {Kind::Arrow, true};
}

std::optional<LMCanvasCursors::Kind> LMCanvasCursors::releaseCursor(const ReleaseState &state)
{
    if (state.selectedIndex < 0)
        return state.textTabShown && !state.photoListEmpty ? Kind::Crosshair : Kind::Arrow;
    if (state.hitIndex == state.selectedIndex)
        return hoverCursorOfShape(state.shapeOfSelected);
    return emptyCanvasCursor(state.textTabShown);
}
