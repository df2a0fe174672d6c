#pragma once

#include "LMActionState.h"

#include <functional>

class LMImageTabViewController;
class LMMainWindow;
class LMTextTabViewController;
class LMWaterParamViewController;
class QUndoStack;
namespace Ui { class MainWindow; }

// The main window's chrome: menu titles, the Edit menu's Undo and Redo, shortcuts, icons,
// the keyboard's tab order, and every control's enabled state set from LMActionState.
class LMWindowChrome
{
public:
    struct Panels {
        LMWaterParamViewController *parameters = nullptr;
        LMTextTabViewController *textTab = nullptr;
        LMImageTabViewController *imageTab = nullptr;
    };

    // beforeUndoRedo runs before the menu's Undo or Redo reaches the stack.
    LMWindowChrome(Ui::MainWindow &ui, LMMainWindow &window, const Panels &panels, QUndoStack &undoStack,
                   std::function<void()> beforeUndoRedo);

    // Sets every control and menu item as the state enables it.
    void applyEnabled(const LMActionState::Enabled &enabled);
    // The tab order: toolbar, canvas, zoom row, strip, tab buttons, then each panel's own.
    void setUpKeyboardNavigation();

private:
    void setUpMenus();
    void setUpEditMenu(std::function<void()> beforeUndoRedo);
    void setUpShortcuts();
    void setUpIcons();
    void syncZoomMenuItems();

    Ui::MainWindow &m_ui;
    LMMainWindow &m_window;
    Panels m_panels;
    QUndoStack &m_undoStack;
};
