#include "LMPanelPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

int keptInRange(int start, int length, int first, int available)
{
    return std::max(first, std::min(start, first + available - length));
}

QString nameOf(const QWidget *panel)
{
    return panel->objectName().isEmpty() ? QString::fromLatin1(panel->metaObject()->className()) : panel->objectName();
}

// The available area of the screen at the point, else of the window's screen.
QRect availableAt(const QPoint &point, const QWidget *window)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

LMPanelPlacement::LMPanelPlacement(const QString &panelName, QWidget *openerWindow)
    : QObject(openerWindow)
    , m_openerWindow(openerWindow)
{
    setObjectName(panelName);
}

void LMPanelPlacement::open(QWidget *panel, const QWidget *opener)
{
    if (!panel->isVisible() && opener) {
        QWidget *window = opener->window();
        const QString name = nameOf(panel);
        auto *placement = window->findChild<LMPanelPlacement *>(name, Qt::FindDirectChildrenOnly);
        if (!placement)
            placement = new LMPanelPlacement(name, window);
        placement->place(panel);
        panel->installEventFilter(placement);
    }
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void LMPanelPlacement::place(QWidget *panel) const
{
    if (!panel->testAttribute(Qt::WA_Resized))
        panel->adjustSize();
    if (m_left) {
        panel->move(keptInside(*m_left, availableAt(m_left->center(), m_openerWindow)));
        return;
    }
    // The panel's frame is not known before it is shown: the opener's decorations stand in.
    const QRect openerFrame = m_openerWindow->frameGeometry();
    const QSize frameSize = panel->size() + openerFrame.size() - m_openerWindow->size();
    panel->setScreen(m_openerWindow->screen());
    panel->move(besideOpener(frameSize, openerFrame, availableAt(openerFrame.center(), m_openerWindow)));
}

bool LMPanelPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        const auto *panel = static_cast<const QWidget *>(watched);
        if (panel->isWindow())
            m_left = panel->frameGeometry();
    }
    return QObject::eventFilter(watched, event);
}

QPoint LMPanelPlacement::besideOpener(const QSize &panelSize, const QRect &openerFrame, const QRect &available)
{
    const int roomRight = available.right() - openerFrame.right();
    const int roomLeft = openerFrame.left() - available.left();
    QPoint corner(openerFrame.right() + 1, openerFrame.top());
    if (roomRight < panelSize.width() && roomLeft >= panelSize.width())
        corner.setX(openerFrame.left() - panelSize.width());
    else if (roomRight < panelSize.width() && roomLeft > roomRight)
        corner.setX(available.left());
    // Else on the right, pushed back over the opener as far as the screen asks.
    return keptInside(QRect(corner, panelSize), available);
}

QPoint LMPanelPlacement::keptInside(const QRect &frame, const QRect &available)
{
    if (available.isEmpty())
        return frame.topLeft();
    return QPoint(keptInRange(frame.left(), frame.width(), available.left(), available.width()),
                  keptInRange(frame.top(), frame.height(), available.top(), available.height()));
}
