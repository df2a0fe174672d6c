#pragma once

#include <QPointer>
#include <QWidget>

// A ring around the control that has the keyboard focus in one window, shown when the
// focus came from the keyboard (Tab, Backtab, a shortcut), so that every control shows
// where the keys go, whatever its style draws. It follows the control's visible part and
// lets the mouse through.
class LMFocusRing : public QWidget
{
    Q_OBJECT

public:
    // One ring for window, owned by it.
    static LMFocusRing *install(QWidget *window);

    // The control the ring is around, or nullptr while it is hidden.
    QWidget *target() const { return isVisible() ? m_target.data() : nullptr; }
    // The part of widget its ancestors leave on the screen, in its window's coordinates.
    static QRect visibleRectInWindow(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit LMFocusRing(QWidget *window);
    void follow(QWidget *target);
    void release();
    void place();

    QPointer<QWidget> m_target;
};
