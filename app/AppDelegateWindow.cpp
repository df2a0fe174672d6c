#include "AppDelegate.h"
#include "ui_MainWindow.h"

#include "LMFocusRing.h"
#include "LMImageTabViewController.h"
#include "LMStatusBar.h"
#include "LMTextTabViewController.h"
#include "LMThemeIcon.h"
#include "LMWaterEffectView.h"
#include "LMWaterParamViewController.h"
#include "LMWorkspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QUndoStack>
#include <QWheelEvent>

// The window's chrome: menus, shortcuts, icons, the status bar, the strip's context menu,
// keyboard navigation and the canvas area's own events.

namespace {

// The platform's keys for a standard action; fallback where the platform names none.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const QKeySequence &fallback)
{
    const QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    return keys.isEmpty() ? QList<QKeySequence>{fallback} : keys;
}

// One wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;

// The focusable controls inside widget, in its own focus chain's order.
QList<QWidget *> tabStopsInside(QWidget *widget)
{
    QList<QWidget *> stops;
    for (QWidget *next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain()) {
        if (widget->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy())
            stops.append(next);
    }
    return stops;
}

} // namespace

// Menus and shortcuts ------------------------------------------------------------------------

void AppDelegate::setUpMenus()
{
    Ui::MainWindow &ui = *m_ui;
    ui.m_aboutMenuItem->setText(tr("About Tessivo Lumora"));
    ui.m_quitMenuItem->setText(tr("Quit Tessivo Lumora"));
    ui.m_productHelp->setText(tr("Tessivo Lumora help"));
    setUpEditMenu();
    setUpShortcuts();
}

void AppDelegate::setUpEditMenu()
{
    QMenu *edit = m_ui->m_editMenu;
    QAction *first = edit->actions().value(0);
    QAction *undo = m_document.undoStack()->createUndoAction(edit, tr("Undo"));
    undo->setObjectName(QStringLiteral("m_undoMenuItem"));
    undo->setToolTip(tr("Undo the last change to the watermarks"));
    undo->setShortcuts(standardKeys(QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z)));
    QAction *redo = m_document.undoStack()->createRedoAction(edit, tr("Redo"));
    redo->setObjectName(QStringLiteral("m_redoMenuItem"));
    redo->setToolTip(tr("Redo the change last undone"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Typing in place ends first, so the menu's Undo takes the whole typing session back
    // with the editor closed.
    QUndoStack *stack = m_document.undoStack();
    disconnect(undo, &QAction::triggered, stack, &QUndoStack::undo);
    disconnect(redo, &QAction::triggered, stack, &QUndoStack::redo);
    connect(undo, &QAction::triggered, this, [this, stack] {
        waterEffectView()->stopEditing();
        stack->undo();
    });
    connect(redo, &QAction::triggered, this, [this, stack] {
        waterEffectView()->stopEditing();
        stack->redo();
    });
    edit->insertAction(first, undo);
    edit->insertAction(first, redo);
    edit->insertSeparator(first);
}

void AppDelegate::setUpShortcuts()
{
    Ui::MainWindow &ui = *m_ui;
    ui.m_addFilesMenuItem->setShortcuts(standardKeys(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    ui.m_saveMenuItem->setShortcuts(standardKeys(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)));
    ui.m_quitMenuItem->setShortcuts(standardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    ui.m_deleteMenuItem->setShortcuts(standardKeys(QKeySequence::Delete, QKeySequence(Qt::Key_Delete)));
    ui.m_selectAllMenuItem->setShortcuts(standardKeys(QKeySequence::SelectAll, QKeySequence(Qt::CTRL | Qt::Key_A)));
    ui.m_productHelp->setShortcuts(standardKeys(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
    // Ctrl+= as well: on most layouts + is the shifted =.
    ui.m_zoomInMenuItem->setShortcuts(standardKeys(QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus))
                                      << QKeySequence(Qt::CTRL | Qt::Key_Equal));
    ui.m_zoomOutMenuItem->setShortcuts(standardKeys(QKeySequence::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)));
}

void AppDelegate::syncZoomMenuItems()
{
    Ui::MainWindow &ui = *m_ui;
    ui.m_zoomOutMenuItem->setEnabled(ui.m_btnDecreaseViewScale->isEnabled());
    ui.m_zoomInMenuItem->setEnabled(ui.m_btnIncreaseViewScale->isEnabled());
    ui.m_actualSizeMenuItem->setEnabled(ui.m_btnOneToOneViewScale->isEnabled());
    ui.m_fitMenuItem->setEnabled(ui.m_btnAdaptViewScale->isEnabled());
}

void AppDelegate::setUpIcons()
{
    Ui::MainWindow &ui = *m_ui;
    const std::pair<QToolButton *, const char *> buttons[] = {
        {ui.m_btnAddFiles, "document-open"},        {ui.m_btnAddFolders, "folder-open"},
        {ui.m_btnClearPhotos, "edit-clear"},        {ui.m_btnWaterApplyToAll, "edit-copy"},
        {ui.m_btnSaveFiles, "document-save"},       {ui.m_btnShareFiles, "document-send"},
        {ui.m_btnDecreaseViewScale, "zoom-out"},    {ui.m_btnIncreaseViewScale, "zoom-in"},
        {ui.m_btnOneToOneViewScale, "zoom-original"}, {ui.m_btnAdaptViewScale, "zoom-fit-best"},
        {ui.m_btnTextmarkTabItem, "insert-text"},   {ui.m_btnImagemarkTabItem, "insert-image"},
    };
    for (const auto &[button, name] : buttons)
        button->setIcon(LMThemeIcon::fromTheme(QLatin1String(name)));
    const std::pair<QAction *, const char *> actions[] = {
        {ui.m_addFilesMenuItem, "document-open"}, {ui.m_addFoldersMenuItem, "folder-open"},
        {ui.m_saveMenuItem, "document-save"},     {ui.m_clearMenuItem, "edit-clear"},
        {ui.m_zoomOutMenuItem, "zoom-out"},       {ui.m_zoomInMenuItem, "zoom-in"},
        {ui.m_actualSizeMenuItem, "zoom-original"}, {ui.m_fitMenuItem, "zoom-fit-best"},
    };
    for (const auto &[action, name] : actions)
        action->setIcon(LMThemeIcon::fromTheme(QLatin1String(name)));
    // The rest only when the desktop's theme has them.
    const std::pair<QAction *, const char *> themeOnly[] = {
        {ui.m_quitMenuItem, "application-exit"}, {ui.m_deleteMenuItem, "edit-delete"},
        {ui.m_selectAllMenuItem, "edit-select-all"}, {ui.m_productHelp, "help-contents"},
        {ui.m_aboutMenuItem, "help-about"},
    };
    for (const auto &[action, name] : themeOnly)
        action->setIcon(QIcon::fromTheme(QLatin1String(name)));
}

// Edit menu -----------------------------------------------------------------------------------

void AppDelegate::deleteSelection()
{
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    QWidget *focused = m_lumoraWnd->focusWidget();
    // The canvas and the lists (the strip, the template lists) handle Delete themselves.
    const bool handlesDelete = focused && (focused == canvas || canvas->isAncestorOf(focused) ||
                                           qobject_cast<QAbstractItemView *>(focused));
    if (handlesDelete) {
        // Off while the key is delivered, or the shortcut would take it again.
        m_ui->m_deleteMenuItem->setEnabled(false);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(focused, &press);
        updateActions();
        return;
    }
    const QList<qint64> selection = m_ui->m_imageBrowser->selectionIndexes();
    if (!selection.isEmpty())
        imageBrowserRemoveItemsAtIndexes(m_ui->m_imageBrowser, selection);
}

void AppDelegate::selectAllPhotos()
{
    m_ui->m_imageBrowser->selectAll();
}

// The strip's context menu ----------------------------------------------------------------------

void AppDelegate::setUpStripContextMenu()
{
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    strip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(strip, &QWidget::customContextMenuRequested, this, &AppDelegate::showStripContextMenu);
}

void AppDelegate::showStripContextMenu(const QPoint &position)
{
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    // A right click on a photo outside the selection acts on that photo alone.
    const qint64 clicked = strip->indexOfItemAtPoint(position);
    if (clicked >= 0 && !strip->selectionIndexes().contains(clicked))
        strip->setSelectionIndexes({clicked}, false);
    const bool selection = !strip->selectionIndexes().isEmpty();

    auto *menu = new QMenu(strip);
    menu->setObjectName(QStringLiteral("m_stripContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(LMThemeIcon::fromTheme(QStringLiteral("edit-clear")), tr("Remove"), this,
                                      [this] { imageBrowserRemoveItemsAtIndexes(m_ui->m_imageBrowser, m_ui->m_imageBrowser->selectionIndexes()); });
    remove->setEnabled(selection && !actionState().saveRunning);
    QAction *show = menu->addAction(QIcon::fromTheme(QStringLiteral("system-file-manager")), tr("Show in File Manager"),
                                    this, &AppDelegate::showSelectionInFileManager);
    show->setEnabled(selection);
    menu->addSeparator();
    QAction *all = menu->addAction(tr("Select All"), this, &AppDelegate::selectAllPhotos);
    all->setEnabled(!m_document.isEmpty());
    menu->popup(strip->viewport()->mapToGlobal(position));
}

void AppDelegate::showSelectionInFileManager()
{
    QStringList paths;
    for (qint64 index : m_ui->m_imageBrowser->selectionIndexes()) {
        if (const std::shared_ptr<LMImageItemDataItem> photo = m_document.photo(index))
            paths.append(photo->pathFile());
    }
    if (!paths.isEmpty())
        LMWorkspace::instance().showFiles(paths);
}

// Status bar -------------------------------------------------------------------------------------

void AppDelegate::updateStatusBar()
{
    LMStatusBar::State state;
    state.photoCount = m_document.count();
    state.selectedCount = m_ui->m_imageBrowser->selectionIndexes().size();
    if (const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto()) {
        state.shownName = QFileInfo(photo->pathFile()).fileName();
        state.pixelSize = photo->photoSize().toSize();
        state.readable = isShownPhotoReadable();
        state.zoom = photo->imageScaleValue();
    }
    m_ui->m_statusBar->showState(state);
}

// Keyboard navigation -----------------------------------------------------------------------------

// Tab goes through the window as it reads: the toolbar, the canvas, the zoom row, the strip,
// then the side column from the tab buttons down through the shown tab and the parameters.
void AppDelegate::setUpKeyboardNavigation()
{
    Ui::MainWindow &ui = *m_ui;
    // Containers pass the focus on to what they hold.
    ui.m_scrollView->setFocusPolicy(Qt::NoFocus);
    ui.m_tabView->setFocusPolicy(Qt::NoFocus);
    ui.m_tabView->tabBar()->setFocusPolicy(Qt::NoFocus);
    ui.m_waterBrowseView->setFocusPolicy(Qt::StrongFocus);

    QList<QWidget *> order = {ui.m_btnAddFiles, ui.m_btnAddFolders, ui.m_btnClearPhotos, ui.m_btnWaterApplyToAll,
                              ui.m_btnSaveFiles, ui.m_btnShareFiles, ui.m_waterBrowseView,
                              ui.m_btnDecreaseViewScale, ui.m_btnIncreaseViewScale, ui.m_btnOneToOneViewScale,
                              ui.m_btnAdaptViewScale, ui.m_imageBrowser, ui.m_btnTextmarkTabItem,
                              ui.m_btnImagemarkTabItem};
    order += tabStopsInside(m_textTabViewCtrl);
    order += tabStopsInside(m_imageTabViewCtrl);
    order += tabStopsInside(m_waterParamViewCtrl);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    // Until the first Tab the window itself holds the focus, so that Tab begins at the
    // toolbar's first button: shown without a focus, the window would give it silently
    // to that button and the first Tab would pass it by.
    m_lumoraWnd->setFocus(Qt::OtherFocusReason);
    LMFocusRing::install(m_lumoraWnd.get());
}

// The canvas area's events ----------------------------------------------------------------------

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    QScrollArea *scroll = m_ui->m_scrollView;
    if (watched == scroll->viewport()) {
        // The canvas follows its area, which the layout sizes after the window's first
        // resize: sizing it from the window alone left it at a widget's default size.
        if (event->type() == QEvent::Resize)
            windowDidResize();
        else if (event->type() == QEvent::Wheel)
            return zoomByWheel(*static_cast<QWheelEvent *>(event));
    } else if (watched == m_ui->m_waterBrowseView && event->type() == QEvent::Wheel) {
        return zoomByWheel(*static_cast<QWheelEvent *>(event));
    }
    return QObject::eventFilter(watched, event);
}

bool AppDelegate::zoomByWheel(const QWheelEvent &event)
{
    if (!(event.modifiers() & Qt::ControlModifier))
        return false;
    m_wheelZoomRemainder += event.angleDelta().y();
    while (qAbs(m_wheelZoomRemainder) >= kWheelNotch) {
        const bool in = m_wheelZoomRemainder > 0;
        QToolButton *button = in ? m_ui->m_btnIncreaseViewScale : m_ui->m_btnDecreaseViewScale;
        m_wheelZoomRemainder += in ? -kWheelNotch : kWheelNotch;
        if (button->isEnabled())
            setViewFrameType(button->property("tag").toInt());
    }
    return true;
}
