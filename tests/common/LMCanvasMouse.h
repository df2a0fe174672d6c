#pragma once

#include "LMWaterEffectView.h"

#include <QApplication>
#include <QList>
#include <QMouseEvent>

// Left-button events sent straight to the canvas at points of its view space, fractions kept.

inline void sendMouse(LMWaterEffectView &canvas, QEvent::Type type, const QPointF &viewPoint,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local = canvas.viewToWidgetTransform().map(viewPoint);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, canvas.mapToGlobal(local), button, held, modifiers);
    QApplication::sendEvent(&canvas, &event);
}

// Press at from, one drag event per point of path, release at the last point.
inline void drag(LMWaterEffectView &canvas, const QPointF &from, const QList<QPointF> &path,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(canvas, QEvent::MouseButtonPress, from, modifiers);
    for (const QPointF &point : path)
        sendMouse(canvas, QEvent::MouseMove, point, modifiers);
    sendMouse(canvas, QEvent::MouseButtonRelease, path.isEmpty() ? from : path.last(), modifiers);
}

// Press at from, ten drag events along the line to to, release there.
inline void dragStraight(LMWaterEffectView &canvas, const QPointF &from, const QPointF &to)
{
    QList<QPointF> path;
    for (int i = 1; i <= 10; ++i)
        path << from + (to - from) * (i / 10.0);
    drag(canvas, from, path);
}

inline void click(LMWaterEffectView &canvas, const QPointF &at)
{
    drag(canvas, at, {});
}

// Press, release, second press as a double-click, release.
inline void doubleClick(LMWaterEffectView &canvas, const QPointF &at)
{
    click(canvas, at);
    sendMouse(canvas, QEvent::MouseButtonDblClick, at);
    sendMouse(canvas, QEvent::MouseButtonRelease, at);
}
