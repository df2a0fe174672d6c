#include "LMFocusRing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

namespace {

constexpr int kRingWidth = 2;
constexpr int kMargin = kRingWidth + 1;

bool cameFromKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

LMFocusRing *LMFocusRing::install(QWidget *window)
{
    return new LMFocusRing(window);
}

LMFocusRing::LMFocusRing(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("m_focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    qApp->installEventFilter(this);
}

bool LMFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == window()) {
            if (cameFromKeyboard(static_cast<QFocusEvent *>(event)->reason()))
                follow(widget);
            else
                release();
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_target && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
            release();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (watched == m_target || (m_target && watched->isWidgetType() &&
                                    static_cast<QWidget *>(watched)->isAncestorOf(m_target)))
            place();
        break;
    case QEvent::Hide:
    case QEvent::EnabledChange:
        if (watched == m_target && !(m_target->isVisible() && m_target->isEnabled()))
            release();
        break;
    default:
        break;
    }
    return false;
}

void LMFocusRing::follow(QWidget *target)
{
    m_target = target;
    place();
}

void LMFocusRing::release()
{
    m_target = nullptr;
    hide();
}

void LMFocusRing::place()
{
    if (!m_target)
        return;
    // The visible part only: a canvas larger than its scroll area is ringed where it shows.
    const QRect visible = visibleRectInWindow(m_target);
    if (visible.isEmpty()) {
        hide();
        return;
    }
    setGeometry(visible.adjusted(-kMargin, -kMargin, kMargin, kMargin));
    raise();
    show();
    update();
}

QRect LMFocusRing::visibleRectInWindow(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return QRect();
    const QWidget *top = widget->window();
    QRect visible(widget->mapTo(top, QPoint(0, 0)), widget->size());
    for (const QWidget *parent = widget->parentWidget(); parent && parent != top; parent = parent->parentWidget())
        visible &= QRect(parent->mapTo(top, QPoint(0, 0)), parent->size());
    return visible;
}

void LMFocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), kRingWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double inset = kRingWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 3.0, 3.0);
}
