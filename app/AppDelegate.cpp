#include "AppDelegate.h"
#include "ui_MainWindow.h"

#include "LMDialogs.h"
#include "LMDisplayPhotoCache.h"
#include "LMFontManager.h"
#include "LMHelpCommands.h"
#include "LMImageTabViewController.h"
#include "LMTextTabViewController.h"
#include "LMWaterEffectView.h"
#include "LMUserDefaults.h"
#include "LMWaterParamViewController.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The grey of the main window's background, 53/255 in each channel.
QColor windowBackgroundColor()
{
    const float grey = 0.2078431f;
    return QColor::fromRgbF(grey, grey, grey, 1.0f);
}

void putIntoPage(QWidget *page, QWidget *view)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_terminateHandler([] { QCoreApplication::quit(); })
{
    init();
    loadMainWindow();
    awakeFromNib();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        app->setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
        connect(app, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
    }
}

AppDelegate::~AppDelegate()
{
    m_ui->m_scrollView->viewport()->removeEventFilter(this);
    m_ui->m_waterBrowseView->removeEventFilter(this);
    releaseSaveControllers();
    // The window goes first: its strip and canvas still ask for the list while they close.
    // With it go the strips' thumbnail loaders, which wait for their running decodes.
    m_lumoraWnd.reset();
    // The display cache, a member, waits for its running decode as it goes.
    m_displayPhotoCache.clear();
    m_displayPhotoCache.waitForIdle();
}

void AppDelegate::init()
{
    setSelectedPhotoIndex(-1);
    m_isNeedSave = false;
    connect(&m_document, &LMPhotoDocument::changed, this, &AppDelegate::documentDidChange);
    m_waterParamViewCtrl = new LMWaterParamViewController;
    m_textTabViewCtrl = new LMTextTabViewController;
    m_imageTabViewCtrl = new LMImageTabViewController;
}

void AppDelegate::loadMainWindow()
{
    m_lumoraWnd = std::make_unique<LMMainWindow>();
    m_ui = std::make_unique<Ui::MainWindow>();
    m_ui->setupUi(m_lumoraWnd.get());
    m_ui->m_waterBrowseView->awakeFromNib();
}

void AppDelegate::awakeFromNib()
{
    setUpMenus();

    QPalette palette = m_lumoraWnd->palette();
    palette.setColor(QPalette::Window, windowBackgroundColor());
    m_lumoraWnd->setPalette(palette);
    m_ui->m_scrollView->setBackgroundRole(QPalette::Window);

    setUpPhotoStrip();
    m_lumoraWnd->setDelegate(this);
    connectCanvas();

    embedPanels();
    // Font panel changes that no focused widget takes go to the text tab.
    LMFontManager::sharedFontManager().setDefaultTarget(m_textTabViewCtrl);
    m_waterParamViewCtrl->setDelegate(this);
    m_textTabViewCtrl->setDelegate(this);
    m_imageTabViewCtrl->setDelegate(this);
    m_ui->sideLayout->addWidget(m_waterParamViewCtrl);
    connectActions();
    setUpIcons();
    setUpStripContextMenu();
    setUpKeyboardNavigation();
    m_ui->m_scrollView->viewport()->installEventFilter(this);
    m_ui->m_waterBrowseView->installEventFilter(this);

    // No photo: the list, zoom, apply-to-all, parameter and template controls start off.
    updateActions();
}

void AppDelegate::setUpPhotoStrip()
{
    LMImageBrowserView *strip = m_ui->m_imageBrowser;
    strip->setDataSource(this);
    strip->setDelegate(this);
    strip->setDraggingDestinationDelegate(this);
    strip->setAllowsReordering(true);
    strip->setAllowsMultipleSelection(true);
    strip->setAcceptDrops(true);
    strip->reloadData();
}

void AppDelegate::embedPanels()
{
    QTabWidget *tabs = m_ui->m_tabView;
    tabs->tabBar()->hide();
    tabs->setCurrentWidget(m_ui->textTab);
    putIntoPage(m_ui->textTab, m_textTabViewCtrl);
    putIntoPage(m_ui->imageTab, m_imageTabViewCtrl);
    setTextWatermarkTabItemState();
}

void AppDelegate::connectActions()
{
    Ui::MainWindow &ui = *m_ui;
    connect(ui.m_quitMenuItem, &QAction::triggered, this, &AppDelegate::quitApplication);
    connect(ui.m_hideMenuItem, &QAction::triggered, this, &AppDelegate::hideApplication);
    connect(ui.m_addFilesMenuItem, &QAction::triggered, this, &AppDelegate::addFiles);
    connect(ui.m_btnAddFiles, &QToolButton::clicked, this, &AppDelegate::addFiles);
    connect(ui.m_addFoldersMenuItem, &QAction::triggered, this, &AppDelegate::addFolders);
    connect(ui.m_btnAddFolders, &QToolButton::clicked, this, &AppDelegate::addFolders);
    connect(ui.m_clearMenuItem, &QAction::triggered, this, &AppDelegate::clearPhotos);
    connect(ui.m_btnClearPhotos, &QToolButton::clicked, this, &AppDelegate::clearPhotos);
    connect(ui.m_saveMenuItem, &QAction::triggered, this, &AppDelegate::saveFile);
    connect(ui.m_btnSaveFiles, &QToolButton::clicked, this, &AppDelegate::saveFile);
    connect(ui.m_btnTextmarkTabItem, &QToolButton::clicked, this, &AppDelegate::selectTextWaterTabViewItem);
    connect(ui.m_btnImagemarkTabItem, &QToolButton::clicked, this, &AppDelegate::selectImageWaterTabViewItem);
    connect(ui.m_btnWaterApplyToAll, &QAbstractButton::clicked, this, &AppDelegate::applyWaterToAll);
    for (QToolButton *zoom : {ui.m_btnDecreaseViewScale, ui.m_btnIncreaseViewScale, ui.m_btnOneToOneViewScale,
                              ui.m_btnAdaptViewScale})
        connectZoomButton(zoom);
    for (QAction *zoom : {ui.m_zoomOutMenuItem, ui.m_zoomInMenuItem, ui.m_actualSizeMenuItem, ui.m_fitMenuItem}) {
        const int tag = zoom->property("tag").toInt();
        connect(zoom, &QAction::triggered, this, [this, tag] { setViewFrameType(tag); });
    }
    connect(ui.m_deleteMenuItem, &QAction::triggered, this, &AppDelegate::deleteSelection);
    connect(ui.m_selectAllMenuItem, &QAction::triggered, this, &AppDelegate::selectAllPhotos);
    new LMHelpCommands(ui.m_productHelp, ui._feedback, ui.m_aboutMenuItem, m_lumoraWnd.get());
}

void AppDelegate::connectZoomButton(QToolButton *button)
{
    const int tag = button->property("tag").toInt();
    connect(button, &QToolButton::clicked, this, [this, tag] { setViewFrameType(tag); });
}

void AppDelegate::applicationDidFinishLaunching()
{
}

// Window and termination ----------------------------------------------------------------

void AppDelegate::windowDidResize()
{
    // The parameter panel sits in the side column's layout, under the tabs and aligned
    // with the tab buttons, at its own height; only the canvas needs telling.
    m_ui->m_waterBrowseView->setViewFrame();
    // The first call sizes the canvas at the old scale; the frame change refits photos in
    // fit mode to the new area, so size it again for the refitted scale.
    m_ui->m_waterBrowseView->setViewFrame();
}

bool AppDelegate::windowShouldClose(QWidget *window)
{
    if (window != m_lumoraWnd.get())
        return false;
    if (m_terminating)
        return true;
    return queryCanQuitWhenWndClose(true);
}

bool AppDelegate::applicationShouldTerminate()
{
    return queryCanQuitWhenWndClose(false);
}

void AppDelegate::quitApplication()
{
    if (applicationShouldTerminate())
        terminate();
}

void AppDelegate::hideApplication()
{
    m_lumoraWnd->showMinimized();
}

void AppDelegate::terminate()
{
    m_terminating = true;
    if (m_terminateHandler)
        m_terminateHandler();
}

bool AppDelegate::queryCanQuitWhenWndClose(bool fromClose)
{
    if (!m_isNeedSave)
        return true;
    LMDialogs::Alert alert;
    alert.title = tr("Warning");
    alert.message = m_document.count() >= 2 ? tr("The edited photos are not saved. Do you want to save them?")
                                               : tr("The edited photo is not saved. Do you want to save it?");
    alert.defaultButton = tr("Save");
    alert.alternateButton = tr("Don't Save");
    alert.otherButton = tr("Cancel");
    LMDialogs::instance().beginAlertSheet(m_lumoraWnd.get(), alert,
                                          [this, fromClose](int returnCode) { queryDidEnd(returnCode, fromClose); });
    return false;
}

void AppDelegate::queryDidEnd(int returnCode, bool fromClose)
{
    switch (returnCode) {
    case LMDialogs::AlertDefault:
        // From quitting, the pending termination is refused: the save closes the window.
        saveFromClickSaveBtn(false);
        break;
    case LMDialogs::AlertAlternate:
        if (fromClose) {
            setNeedsSaving(false);
            m_lumoraWnd->close();
        } else {
            terminate();
        }
        break;
    default:
        break;
    }
}

void AppDelegate::applicationWillTerminate()
{
    storeTemplates();
    removeTemporaryTemplateFolder();
}

void AppDelegate::storeTemplates()
{
    LMUserDefaults &defaults = LMUserDefaults::standardUserDefaults();
    defaults.setData(QString::fromLatin1(kLMTextWaterTemplateData),
                     archivedTextWaterTemplates(m_textTabViewCtrl->waterTxtDataArray()));
    defaults.setData(QString::fromLatin1(kLMImageWaterTemplateData),
                     archivedImageWaterTemplates(m_imageTabViewCtrl->waterImgDataArray()));
    defaults.sync();
}

void AppDelegate::removeTemporaryTemplateFolder()
{
    const QString tempFolder = LMImageWaterTemplateItem::temporaryFolderPath();
    if (tempFolder.isEmpty())
        return;
    const QFileInfo info(tempFolder);
    // A link is removed itself, never what it points to.
    if (info.isDir() && !info.isSymLink())
        QDir(tempFolder).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(tempFolder);
}

// Enable state ----------------------------------------------------------------------------

LMActionState AppDelegate::actionState() const
{
    LMActionState state;
    state.photoCount = m_document.count();
    if (const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto()) {
        state.photoShown = true;
        state.shownReadable = isShownPhotoReadable();
        state.shownScale = photo->imageScaleValue();
        state.shownWatermarkCount = photo->arrWaterObj().size();
    }
    state.commonParameters = m_commonParameters;
    state.textParameters = m_textParameters;
    state.textFontOnly = m_textFontOnly;
    state.saveRunning = m_saveRunning;
    state.textTemplateSelected = m_textTabViewCtrl->doesTabViewSelectItem();
    state.imageTemplateSelected = m_imageTabViewCtrl->doesBrowserSelectItem();
    return state;
}

bool AppDelegate::isShownPhotoReadable() const
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    return photo && LMActionState::isReadable(photo->photoSize()) && !waterEffectView()->isPhotoUnreadable(photo);
}

void AppDelegate::updateActions()
{
    applyEnabledControls(actionState().enabled());
}

void AppDelegate::applyEnabledControls(const LMActionState::Enabled &e)
{
    Ui::MainWindow &ui = *m_ui;
    setEnableStatus(e.listButtons);
    ui.m_shareToFacebookMenuItem->setEnabled(e.shareMenuItems);
    ui.m_shareToTwitterMenuItem->setEnabled(e.shareMenuItems);
    ui.m_saveMenuItem->setEnabled(e.saveMenuItem);
    ui.m_clearMenuItem->setEnabled(e.clearMenuItem);
    ui.m_addFilesMenuItem->setEnabled(e.addMenuItems);
    ui.m_addFoldersMenuItem->setEnabled(e.addMenuItems);
    ui.m_btnDecreaseViewScale->setEnabled(e.zoomOut);
    ui.m_btnIncreaseViewScale->setEnabled(e.zoomIn);
    ui.m_btnOneToOneViewScale->setEnabled(e.oneToOneAndFit);
    ui.m_btnAdaptViewScale->setEnabled(e.oneToOneAndFit);
    ui.m_btnWaterApplyToAll->setEnabled(e.applyToAll);
    m_waterParamViewCtrl->setCommonParameterControlStatus(e.commonParameters);
    m_textTabViewCtrl->setBtnSaveToTextTemplateEnabled(e.saveToTextTemplate);
    m_textTabViewCtrl->setBtnTextFontEnabled(e.textFont);
    LMFontManager::sharedFontManager().setFontPanelEnabled(e.textFont);
    m_textTabViewCtrl->setWaterTextTableViewEnabled(e.textTemplateTable);
    m_textTabViewCtrl->setBtnApplyTextTemplateEnabled(e.applyTextTemplate);
    m_imageTabViewCtrl->setBtnAddImgWaterEnabled(e.addImageWatermark);
    m_imageTabViewCtrl->setBtnApplyImageTemplateEnabled(e.applyImageTemplate);
    ui.m_deleteMenuItem->setEnabled(e.deleteItem);
    ui.m_selectAllMenuItem->setEnabled(e.selectAll);
    syncZoomMenuItems();
    updateStatusBar();
}

void AppDelegate::setEnableStatus(bool enabled)
{
    Ui::MainWindow &ui = *m_ui;
    ui.m_shareToFacebookMenuItem->setEnabled(enabled);
    ui.m_shareToTwitterMenuItem->setEnabled(enabled);
    ui.m_saveMenuItem->setEnabled(enabled);
    ui.m_clearMenuItem->setEnabled(enabled);
    ui.m_btnShareFiles->setEnabled(enabled);
    ui.m_btnSaveFiles->setEnabled(enabled);
    ui.m_btnClearPhotos->setEnabled(enabled);
}

void AppDelegate::setSaveAndShareEnableStatus(bool enabled)
{
    m_saveRunning = !enabled;
    updateActions();
}

void AppDelegate::setSaveAndShareThreadEnableStatus(bool enabled)
{
    setSaveAndShareEnableStatus(enabled);
}

void AppDelegate::setBtnViewScaleStatus(bool enabled)
{
    m_ui->m_btnDecreaseViewScale->setEnabled(enabled);
    m_ui->m_btnIncreaseViewScale->setEnabled(enabled);
    m_ui->m_btnOneToOneViewScale->setEnabled(enabled);
    m_ui->m_btnAdaptViewScale->setEnabled(enabled);
    syncZoomMenuItems();
}

void AppDelegate::setTextWaterParameterControlStatus(bool enabled)
{
    m_textParameters = enabled;
    m_commonParameters = enabled;
    m_textFontOnly = false;
    updateActions();
}

void AppDelegate::setImageWaterParameterControlStatus(bool enabled)
{
    m_commonParameters = enabled;
    updateActions();
}

void AppDelegate::setBtnWaterApplyToAllStatus()
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    if (!photo)
        return;
    m_ui->m_btnWaterApplyToAll->setEnabled(!photo->arrWaterObj().isEmpty() && m_document.count() >= 2);
}

void AppDelegate::setBtnIncreaseViewAndDecreaseViewStatus()
{
    const std::shared_ptr<LMImageItemDataItem> photo = shownPhoto();
    // A photo that cannot be read keeps its zoom off.
    if (!photo || !isShownPhotoReadable())
        return;
    const double scale = photo->imageScaleValue();
    m_ui->m_btnDecreaseViewScale->setEnabled(LMActionState::canZoomOut(scale));
    m_ui->m_btnIncreaseViewScale->setEnabled(LMActionState::canZoomIn(scale));
    syncZoomMenuItems();
}

void AppDelegate::setTextWatermarkTabItemState()
{
    m_ui->m_tabView->setCurrentWidget(m_ui->textTab);
    m_ui->m_btnTextmarkTabItem->setChecked(true);
    m_ui->m_btnImagemarkTabItem->setChecked(false);
}

void AppDelegate::setImageWatermarkTabItemState()
{
    m_ui->m_tabView->setCurrentWidget(m_ui->imageTab);
    m_ui->m_btnTextmarkTabItem->setChecked(false);
    m_ui->m_btnImagemarkTabItem->setChecked(true);
}

// Parts -------------------------------------------------------------------------------------

LMImageBrowserView *AppDelegate::imageBrowser() const
{
    return m_ui->m_imageBrowser;
}

LMWaterEffectView *AppDelegate::waterEffectView() const
{
    return m_ui->m_waterBrowseView;
}

QTabWidget *AppDelegate::tabView()
{
    return m_ui->m_tabView;
}

QScrollArea *AppDelegate::scrollView()
{
    return m_ui->m_scrollView;
}

std::shared_ptr<LMImageItemDataItem> AppDelegate::shownPhoto() const
{
    return m_document.photo(m_selectedPhotoIndex);
}
