#include "LMMainWindow.h"

#include <QCloseEvent>

LMMainWindow::LMMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
}

void LMMainWindow::closeEvent(QCloseEvent *event)
{
    if (m_delegate && !m_delegate->windowShouldClose(this)) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void LMMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (m_delegate)
        m_delegate->windowDidResize();
}
