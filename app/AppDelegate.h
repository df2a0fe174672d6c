#pragma once

#include "LMActionState.h"
#include "LMDisplayPhotoCache.h"
#include "LMEditingContext.h"
#include "LMImageBrowserView.h"
#include "LMImageItemDataItem.h"
#include "LMImageTabViewControllerDelegate.h"
#include "LMMainWindow.h"
#include "LMParallelBands.h"
#include "LMPhotoDocument.h"
#include "LMTextTabViewControllerDelegate.h"
#include "LMWaterEffectViewDelegate.h"
#include "LMWaterParamViewCtrlDelegate.h"

#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QToolButton;
class LMImageTabViewController;
class LMImageWatermarkItem;
class LMTextTabViewController;
class LMWaterEffectView;
class LMWaterParamViewController;
class LMSaveOptionViewController;
class LMProgressWndController;
namespace Ui { class MainWindow; }

inline constexpr char kLMCancelProgress[] = "LMCancelProgress";

// The application controller: owns the photo document, the index of the shown photo and
// the needs-saving flag; builds the main window and the three panels; answers the canvas, the
// panels and the photo strip; sets every enabled state; guards closing and quitting while
// edited photos are unsaved; stores the templates at termination.
class AppDelegate : public QObject,
                    public LMMainWindowDelegate,
                    public LMImageBrowserDataSource,
                    public LMImageBrowserDelegate,
                    public LMImageBrowserDraggingDestination,
                    public LMWaterEffectViewDelegate,
                    public LMWaterParamViewCtrlDelegate,
                    public LMTextTabViewControllerDelegate,
                    public LMImageTabViewControllerDelegate
{
    Q_OBJECT

public:
    // Creates the list and the panels, builds the main window and wires it (awakeFromNib).
    explicit AppDelegate(QObject *parent = nullptr);
    // Ends the save thread and the window's and the display cache's background work.
    ~AppDelegate() override;

    // Application -------------------------------------------------------------------------
    void applicationDidFinishLaunching();
    // The quit guard: true to terminate now; false when the answer comes later from the
    // unsaved-work alert.
    bool applicationShouldTerminate();
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
    // Stores the templates and removes the temporary template folder.
    void applicationWillTerminate();
    // The Quit item: asks the guard, then terminates.
    void quitApplication();
    // The Minimize item: minimises the main window.
    void hideApplication();
    // What terminating does; QCoreApplication::quit() unless replaced (tests).
    void setTerminateHandler(std::function<void()> handler) { m_terminateHandler = std::move(handler); }

    // Main window (LMMainWindowDelegate) ----------------------------------------------------
    bool windowShouldClose(QWidget *window) override;
    void windowDidResize() override;
    // Whether the close or quit may go ahead now; shows the unsaved-work alert when not.
    bool queryCanQuitWhenWndClose(bool fromClose);
    void queryDidEnd(int returnCode, bool fromClose);

    // Enable state -----------------------------------------------------------------------------
    // Sets every enabled state from actionState(); runs after every change.
    void updateActions();
    LMActionState actionState() const;
    // The grouped operations below set their controls; those for the parameter controls
    // and the save-and-share menus record the state that updateActions() derives from.
    void setEnableStatus(bool enabled);
    void setSaveAndShareEnableStatus(bool enabled);
    // The form worker threads invoke on the main thread.
    Q_INVOKABLE void setSaveAndShareThreadEnableStatus(bool enabled);
    void setBtnViewScaleStatus(bool enabled);
    void setTextWaterParameterControlStatus(bool enabled);
    void setImageWaterParameterControlStatus(bool enabled);
    void setBtnWaterApplyToAllStatus();
    void setBtnIncreaseViewAndDecreaseViewStatus();
    void setTextWatermarkTabItemState();
    void setImageWatermarkTabItemState();

    // Photo list ---------------------------------------------------------------------------
    void addFiles();
    void addFolders();
    void clearPhotos();
    void addAnImageWithPath(const QString &path, qint64 insertIndex);
    void addImagesWithPath(const QString &path, qint64 insertIndex, bool recursive);
    // Needs-saving := some photo of the list has a watermark.
    void setIsNeedSaveOfAllPhoto();

    // LMImageBrowserDataSource
    qint64 numberOfItemsInImageBrowser(LMImageBrowserView *browser) override;
    std::shared_ptr<LMImageBrowserItem> imageBrowserItemAtIndex(LMImageBrowserView *browser, qint64 index) override;
    qint64 imageBrowserWriteItemsAtIndexesToPasteboard(LMImageBrowserView *browser, const QList<qint64> &indexes,
                                                       QMimeData *pasteboard) override;
    bool imageBrowserMoveItemsAtIndexesToIndex(LMImageBrowserView *browser, const QList<qint64> &indexes,
                                               qint64 destination) override;
    void imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *browser, const QList<qint64> &indexes) override;
    // LMImageBrowserDelegate
    void imageBrowserSelectionDidChange(LMImageBrowserView *browser) override;
    // LMImageBrowserDraggingDestination
    Qt::DropAction draggingEntered(const QMimeData *data) override;
    Qt::DropAction draggingUpdated(const QMimeData *data) override;
    bool performDragOperation(const QMimeData *data) override;

    // Coordination --------------------------------------------------------------------------
    // The watermark picked on the canvas, or nullptr.
    std::shared_ptr<LMWatermarkBaseItem> watermarkBaseItem() const;
    void setWatermarkInPhotoRect(const QRectF &canvasRect);
    // Zoom buttons by tag: 1 out, 2 in, 3 actual size, 4 fit.
    void setViewFrameType(int tag);
    void selectTextWaterTabViewItem();
    void selectImageWaterTabViewItem();

    // Window chrome (AppDelegateWindow.cpp) ---------------------------------------------------
    // Edit > Delete: the Delete key for the canvas or a list that has the focus (each
    // handles it its own way), else the photos selected in the strip are removed.
    void deleteSelection();
    // Edit > Select All: every photo of the strip.
    void selectAllPhotos();
    // The strip's right-click menu at a point of its viewport.
    void showStripContextMenu(const QPoint &position);
    // The photos selected in the strip, in the file manager.
    void showSelectionInFileManager();
    // The status bar's texts from the list, the strip and the shown photo.
    void updateStatusBar();

    // LMWaterEffectViewDelegate (the canvas is given the editing context for the rest)
    QTabWidget *tabView() override;
    QScrollArea *scrollView() override;
    void refreshWaterParaPanel(qint64 index) override;
    void setParaCtrlStatus(const QString &command) override;
    void importPhotosFromView(const QStringList &paths) override;

    // LMWaterParamViewCtrlDelegate
    std::shared_ptr<LMWatermarkBaseItem> watermarkBaseItemToWaterParamViewCtrl() override { return watermarkBaseItem(); }
    LMWaterEffectView *waterEffectViewToWaterParamViewCtrl() override { return waterEffectView(); }
    std::shared_ptr<LMImageItemDataItem> imageItemDataToWaterParamViewCtrl() override { return shownPhoto(); }
    void setWatermarkInPhotoRectToWaterParamViewCtrl(const QRectF &rect) override { setWatermarkInPhotoRect(rect); }
    LMPhotoDocument *photoDocumentToWaterParamViewCtrl() override { return &m_document; }
    bool isTextEditingToWaterParamViewCtrl() override;
    void stopEditingToWaterParamViewCtrl() override;
    std::optional<QRectF> placedWatermarkInViewRectToWaterParamViewCtrl(int tag) override;

    // LMTextTabViewControllerDelegate
    const LMImageItemList *imgDataArrayToLMTextTabViewCtrl() override { return &m_document.photos(); }
    LMPhotoDocument *photoDocumentToLMTextTabViewCtrl() override { return &m_document; }
    std::shared_ptr<LMWatermarkBaseItem> watermarkBaseItemToLMTextTabViewCtrl() override { return watermarkBaseItem(); }
    LMWaterEffectView *waterEffectViewToLMTextTabViewCtrl() override { return waterEffectView(); }
    std::shared_ptr<LMImageItemDataItem> imageItemDataToLMTextTabViewCtrl() override { return shownPhoto(); }
    void setNeedSaveToLMTextTabViewCtrl(bool needSave) override { setNeedsSaving(needSave); }
    void refreshWaterParaToLMTextTabViewCtrl(qint64 index) override { refreshWaterParaPanel(index); }
    void setBtnApplyToAllStatusToLMTextTabViewCtrl() override { setBtnWaterApplyToAllStatus(); }
    qint64 editingWaterIndexToLMTextTabViewCtrl() override;
    void setEditingWaterIndexToLMTextTabViewCtrl(qint64 index) override;
    bool isTextEditingToLMTextTabViewCtrl() override;
    void stopEditingToLMTextTabViewCtrl() override;
    QGraphicsView *textViewToLMTextTabViewCtrl() override;

    // LMImageTabViewControllerDelegate
    const LMImageItemList *imgDataArrayToLMImageTabViewCtrl() override { return &m_document.photos(); }
    LMPhotoDocument *photoDocumentToLMImageTabViewCtrl() override { return &m_document; }
    std::shared_ptr<LMWatermarkBaseItem> watermarkBaseItemToLMImageTabViewCtrl() override { return watermarkBaseItem(); }
    LMWaterEffectView *waterEffectViewToLMImageTabViewCtrl() override { return waterEffectView(); }
    std::shared_ptr<LMImageItemDataItem> imageItemDataToLMImageTabViewCtrl() override { return shownPhoto(); }
    void setNeedSaveToLMImageTabViewCtrl(bool needSave) override { setNeedsSaving(needSave); }
    void refreshWaterParaToLMImageTabViewCtrl(qint64 index) override { refreshWaterParaPanel(index); }
    void setBtnApplyToAllStatusToLMImageTabViewCtrl() override { setBtnWaterApplyToAllStatus(); }
    qint64 editingWaterIndexToLMImageTabViewCtrl() override;
    void setEditingWaterIndexToLMImageTabViewCtrl(qint64 index) override;
    QRectF photoDrawRectToLMImageTabViewCtrl(const LMImageItemDataItem &photo) override;
    void initWaterRectInViewAndPhotoToLMImageTabViewCtrl(const QSizeF &naturalSize, const QRectF &photoDrawRect) override;

    // Apply to all (AppDelegateApplyToAll.cpp) ---------------------------------------------
    // Replaces every other photo's watermarks with copies of the shown photo's, each placed
    // for its photo's size, as one undo step. Nothing changes when the shown photo's file
    // can no longer be read.
    void applyWaterToAll();
    // Sets the new watermark's rectangle from the reference's by the picture rule, for a
    // reference photo of referencePhotoSize (nominal); false, and nothing set, without sizes.
    static bool processEachImageWaterArrDataInSameScale(LMImageWatermarkItem &newWater,
                                                        const LMImageItemDataItem &eachPhoto,
                                                        const LMImageWatermarkItem &referenceWater,
                                                        const QSizeF &referencePhotoSize);
    // -------------------------------------------------------------------------------------

    // Batch save (implemented in AppDelegateSave.cpp) ----------------------------------------
    void saveFile();
    // normalMode false: the closing mode of the unsaved-work alert, which closes the
    // window when the save ends or its folder panel is cancelled.
    void saveFromClickSaveBtn(bool normalMode);
    void saveDataDidEnd(bool normalMode);
    void uploadMessage(const QVariantList &message);
    void cancelProgress();
    void closeWindow();
    LMSaveOptionViewController *saveOptionViewCtr();
    LMProgressWndController *progressWndCtr();
    // -------------------------------------------------------------------------------------

    // State and parts, for the other pieces and for tests.
    LMMainWindow *mainWindow() const { return m_lumoraWnd.get(); }
    Ui::MainWindow *ui() const { return m_ui.get(); }
    LMImageBrowserView *imageBrowser() const;
    LMWaterEffectView *waterEffectView() const;
    LMWaterParamViewController *waterParamViewCtrl() const { return m_waterParamViewCtrl; }
    LMTextTabViewController *textTabViewCtrl() const { return m_textTabViewCtrl; }
    LMImageTabViewController *imageTabViewCtrl() const { return m_imageTabViewCtrl; }
    const LMImageItemList &imgDataArray() const { return m_document.photos(); }
    LMPhotoDocument &document() { return m_document; }
    // The shown photo, the pick and the text typed in place, as the canvas sees them.
    LMEditingContext &editingContext() { return m_editingContext; }
    qint64 selectedPhotoIndex() const { return m_selectedPhotoIndex; }
    bool isNeedSave() const { return m_isNeedSave; }
    void setIsNeedSave(bool needSave) { setNeedsSaving(needSave); }
    // The photo shown on the canvas, or nullptr.
    std::shared_ptr<LMImageItemDataItem> shownPhoto() const;
    // The shown photo has a size and the canvas has not found it undecodable.
    bool isShownPhotoReadable() const;

signals:
    // Emitted where a document change repaints the canvas and refreshes the panels: once
    // each per change of the photo shown.
    void canvasRepaintRequested();
    void panelsRefreshed();

private:
    void init();
    // The one place the needs-saving flag is written.
    void setNeedsSaving(bool needSave);
    // What follows a change of the document: the needs-saving rule, the repaint, the panel
    // refresh and the enabled state.
    void documentDidChange(const LMDocumentChange &change);
    void applyNeedsSavingRule(const LMDocumentChange &change);
    void refreshPanelsAfterChange(const LMDocumentChange &change);
    // Loads the watermark's values into the parameter panel; writes nothing back.
    void loadWaterParaPanel(const LMWatermarkBaseItem &watermark);
    // The grid cell whose placement is where the watermark sits on the shown photo, 0 for none.
    int placedCellOf(const LMWatermarkBaseItem &watermark) const;
    // Nothing is picked: the parameter panel and the font panel show what they show at
    // launch; writes nothing back.
    void showNeutralParameters();
    void applyEnabledControls(const LMActionState::Enabled &enabled);
    void applySaveAndShareMenus(bool enabled);
    void loadMainWindow();
    void awakeFromNib();
    void setMenuTitles();
    void setUpHelpMenu();
    void setUpPhotoStrip();
    void embedPanels();
    void connectActions();
    void connectZoomButton(QToolButton *button);
    // Window chrome (AppDelegateWindow.cpp).
    void setUpMenus();
    void setUpEditMenu();
    void setUpShortcuts();
    void setUpIcons();
    void setUpStripContextMenu();
    void setUpKeyboardNavigation();
    void syncZoomMenuItems();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Ctrl with the wheel over the canvas zooms; true when the event was used.
    bool zoomByWheel(const class QWheelEvent &event);
    void terminate();
    void storeTemplates();
    void removeTemporaryTemplateFolder();
    // Deletes the save-options view and the progress sheet (AppDelegateSave.cpp).
    void releaseSaveControllers();

    // Photo list steps.
    std::shared_ptr<LMImageItemDataItem> newPhotoItem(const QString &path) const;
    LMImageItemList newPhotoItems(const QStringList &paths) const;
    void afterAddingPhotos(qint64 countBefore);
    // Inserts the supported files at the index in the reverse of their order, as inserting
    // each at the same index would.
    void insertSupportedFiles(const QStringList &paths, qint64 insertIndex);
    void clearCanvas();
    // The canvas (AppDelegateTabCanvas.cpp): given the context and the display cache; its
    // readability changes and the photo an undone step shows come back to the controller.
    void connectCanvas();
    void showPhotoOfEditingContext();
    // The shown photo's index, which the editing context follows.
    void setSelectedPhotoIndex(qint64 index);
    void disableControlsOfShownPhoto();
    void showPhotoOnCanvas(qint64 index);
    static QStringList directEntries(const QString &folder);
    // The folder's entries, and with recursive those of its sub-folders too (links to
    // folders are not followed).
    static QStringList folderEntries(const QString &folder, bool recursive);
    static QStringList supportedFiles(const QStringList &paths);

    // Threads kept for the whole run and joined when the controller goes, before the
    // application object: the compositor's helpers (first, so they go last, after the
    // save thread) and the canvas's photo decoder.
    LMParallelBands::Threads m_parallelBandsThreads;
    LMDisplayPhotoCache m_displayPhotoCache;

    // The batch save's state, kept by AppDelegateSave.cpp.
    LMSaveOptionViewController *m_saveOptionViewCtrl = nullptr; // owned
    LMProgressWndController *m_progressWndCtrl = nullptr;       // owned
    std::atomic<bool> _userCancel = false;
    // Snapshots the photos and starts the save thread on them.
    void startSaveThread(const QString &folder, bool normalMode);
    // The save thread's body: the loop, then the end of the run on the main thread.
    void saveData(class LMSaveThread &run, const std::shared_ptr<class LMBatchSave> &batch, bool normalMode);
    // Called by the save thread on the main thread: the phase messages it queued, the end
    // of the run with its outcome, the re-enabling of the menus.
    Q_INVOKABLE void deliverSaveMessages();
    void finishSaveRun(bool normalMode);
    void reenableAfterSave();
    std::shared_ptr<class LMSaveThread> m_saveThread;
    // Photos of the run that ended whose files could not be written.
    QStringList m_unsavedPhotoNames;

    LMPhotoDocument m_document;
    LMEditingContext m_editingContext{m_document};
    qint64 m_selectedPhotoIndex = -1;
    bool m_isNeedSave = false;
    // Recorded by the grouped enable operations; see LMActionState.
    bool m_commonParameters = false;
    bool m_textParameters = false;
    bool m_textFontOnly = false;
    bool m_saveRunning = false;
    bool m_terminating = false;
    // Wheel steps of a Ctrl+wheel gesture not yet turned into zoom steps (eighths of a degree).
    int m_wheelZoomRemainder = 0;
    std::function<void()> m_terminateHandler;

    std::unique_ptr<LMMainWindow> m_lumoraWnd;
    std::unique_ptr<Ui::MainWindow> m_ui;
    // Owned by the main window once embedded.
    LMWaterParamViewController *m_waterParamViewCtrl = nullptr;
    LMTextTabViewController *m_textTabViewCtrl = nullptr;
    LMImageTabViewController *m_imageTabViewCtrl = nullptr;
};
