#include "AppDelegate.h"
#include "ui_MainWindow.h"

#include "LMPhotoListController.h"
#include "LMStatusBar.h"
#include "LMThemeIcon.h"
#include "LMWaterEffectView.h"
#include "LMWorkspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

// The Edit menu's Delete, the strip's context menu, the status bar and the canvas area's
// own events.

namespace {

// One wheel notch, in eighths of a degree.
constexpr int kWheelNotch = 120;

} // namespace

// Edit menu -----------------------------------------------------------------------------------

void AppDelegate::deleteSelection()
{
    LMWaterEffectView *canvas = m_ui->m_waterBrowseView;
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    QWidget *focused = m_lumoraWnd->focusWidget();
    if (!focused)
        return;
    if (focused == strip || strip->isAncestorOf(focused)) {
        m_photoList->imageBrowserRemoveItemsAtIndexes(strip, strip->selectionIndexes());
        return;
    }
    // The canvas and the template lists handle Delete themselves.
    const bool handlesDelete =
        focused == canvas || canvas->isAncestorOf(focused) || qobject_cast<QAbstractItemView *>(focused);
    if (!handlesDelete)
        return;
    // Off while the key is delivered, or the shortcut would take it again.
    m_ui->m_deleteMenuItem->setEnabled(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(focused, &press);
    updateActions();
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
    QAction *remove = menu->addAction(LMThemeIcon::fromTheme(QStringLiteral("edit-clear")), tr("Remove"), this, [this] {
        m_photoList->imageBrowserRemoveItemsAtIndexes(m_ui->m_imageBrowser, m_ui->m_imageBrowser->selectionIndexes());
    });
    remove->setEnabled(selection && !actionState().saveRunning);
    QAction *show = menu->addAction(QIcon::fromTheme(QStringLiteral("system-file-manager")), tr("Show in File Manager"),
                                    this, &AppDelegate::showSelectionInFileManager);
    show->setEnabled(selection);
    menu->addSeparator();
    QAction *all = menu->addAction(tr("Select All"), m_photoList.get(), &LMPhotoListController::selectAllPhotos);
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
