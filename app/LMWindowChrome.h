#pragma once

#include "LMActionState.h"

#include <QObject>
#include <QPointF>
#include <functional>

class LMImageTabViewController;
class LMPhotoListController;
class QWheelEvent;
class LMMainWindow;
class LMTextTabViewController;
class LMWaterParamViewController;
class QUndoStack;
namespace Ui { class MainWindow; }

// The main window's chrome: menu titles, the Edit menu's Undo, Redo and Delete, shortcuts,
// icons, the keyboard's tab order, every control's enabled state set from LMActionState,
// and the canvas area's own events (its resize, Ctrl with the wheel).
class LMWindowChrome : public QObject
{
    Q_OBJECT

public:
    struct Panels {
        LMWaterParamViewController *parameters = nullptr;
        LMTextTabViewController *textTab = nullptr;
        LMImageTabViewController *imageTab = nullptr;
    };

    struct Handlers {
        // Runs before the menu's Undo or Redo reaches the stack.
        std::function<void()> beforeUndoRedo;
        // The canvas's area changed size.
        std::function<void()> areaResized;
        // A zoom step by the zoom buttons' tag, keeping the photo point under a point of the
        // canvas area's viewport where it is.
        std::function<void(int, const QPointF &)> zoom;
        // Sets every enabled state anew.
        std::function<void()> updateActions;
    };

    LMWindowChrome(Ui::MainWindow &ui, LMMainWindow &window, const Panels &panels, QUndoStack &undoStack,
                   LMPhotoListController &photoList, Handlers handlers);
    ~LMWindowChrome() override;

    // Sets every control and menu item as the state enables it.
    void applyEnabled(const LMActionState::Enabled &enabled);
    // The tab order: toolbar, canvas, zoom row, strip, tab buttons, then each panel's own.
    void setUpKeyboardNavigation();
    // Edit > Delete acts on what has the focus: the strip's selected photos, the canvas's
    // picked watermark, a template list's selected template; nothing elsewhere.
    void deleteSelection();

private:
    void setUpMenus();
    void setUpEditMenu();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Ctrl with the wheel over the canvas zooms by the zoom buttons' steps; true when the
    // event was used.
    bool zoomByWheel(const QWheelEvent &event);
    void setUpShortcuts();
    void setUpIcons();
    void syncZoomMenuItems();

    Ui::MainWindow &m_ui;
    LMMainWindow &m_window;
    Panels m_panels;
    QUndoStack &m_undoStack;
    LMPhotoListController &m_photoList;
    Handlers m_handlers;
    // Wheel steps of a Ctrl+wheel gesture not yet turned into zoom steps (eighths of a degree).
    int m_wheelZoomRemainder = 0;
};
