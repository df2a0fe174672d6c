#pragma once

#include <QMainWindow>
#include <QTest>

// Shows the main window at size and waits until it is exposed and active, as window
// tests need before they send keys; a window that never gets there ends the run.
inline void lmShowActiveWindow(QMainWindow *window, const QSize &size)
{
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("the window never showed");
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qFatal("the window never became active");
}
