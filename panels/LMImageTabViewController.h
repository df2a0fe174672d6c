#pragma once

#include "LMImageTabViewControllerDelegate.h"
#include "LMImageBrowserView.h"
#include "LMImageTemplateStore.h"

#include <QWidget>
#include <memory>

class QPushButton;
class LMImageBrowserView;
class LMImageWaterTemplateTipView;
class LMImageWatermarkItem;
namespace Ui { class LMImageTabViewController; }

// The image tab: adding picture watermarks and the image templates.
class LMEditingContext;

class LMImageTabViewController : public QWidget, public LMImageBrowserDataSource, public LMImageBrowserDelegate
{
    Q_OBJECT

public:
    // The tab shows and edits the store's templates; the store outlives it.
    explicit LMImageTabViewController(LMImageTemplateStore &templates, QWidget *parent = nullptr);
    ~LMImageTabViewController() override;

    void setDelegate(LMImageTabViewControllerDelegate *delegate) { m_idDelegate = delegate; }
    LMImageTabViewControllerDelegate *delegate() const { return m_idDelegate; }
    // The document, the shown photo and the pick the tab works on.
    void setEditingContext(LMEditingContext *context) { m_context = context; }

    void setBtnAddImgWaterEnabled(bool enabled);
    void setBtnApplyImageTemplateEnabled(bool enabled);
    // Whether an image template is selected in the template browser.
    bool doesBrowserSelectItem() const;

    // The template list, stored by the controller at termination.
    const LMImageWaterTemplateList &waterImgDataArray() const { return m_templates.templates(); }
    LMImageTemplateStore &templateStore() const { return m_templates; }

    QPushButton *btnAddImgWater() const;
    QPushButton *btnApplyImageTemplate() const;
    LMImageBrowserView *waterImageBrowser() const;
    LMImageWaterTemplateTipView *imageWaterTemplateTips() const;

    // Picture watermarks and image templates (LMImageTabViewControllerTemplates.cpp) -------
    // Asks for one picture file and puts it on the shown photo, fitted into the middle cell,
    // as one undo step; the picture becomes a template.
    void addImageWater();
    // Adds the picture file as a watermark; false when it cannot be decoded.
    bool addImageWaterFromPath(const QString &path);
    // Copies the picked image watermark's file into the template folder as a new template.
    void addToImageWaterTemplate();
    // Puts the selected template's picture on the shown photo with default style, through
    // its copy in the temporary folder, as one undo step.
    void applyImageWaterTemplate();
    qint64 imageWaterTemplateIndex() const { return m_ImageWaterTemplateIndex; }
    void setImageWaterTemplateScrollviewHidden(bool hidden);
    void setImageWaterTemplateTipsHidden(bool hidden);

    // LMImageBrowserDataSource
    qint64 numberOfItemsInImageBrowser(LMImageBrowserView *browser) override;
    std::shared_ptr<LMImageBrowserItem> imageBrowserItemAtIndex(LMImageBrowserView *browser, qint64 index) override;
    qint64 imageBrowserWriteItemsAtIndexesToPasteboard(LMImageBrowserView *browser, const QList<qint64> &indexes,
                                                       QMimeData *pasteboard) override;
    void imageBrowserRemoveItemsAtIndexes(LMImageBrowserView *browser, const QList<qint64> &indexes) override;
    // LMImageBrowserDelegate
    void imageBrowserSelectionDidChange(LMImageBrowserView *browser) override;

signals:
    // A template was selected or the selection emptied; the controller sets the enabled states.
    void templateSelectionChanged();

private:
    void setUpTemplateBrowser();
    void showBrowserOrTips();
    // The new watermark on the shown photo, picked and fitted into the middle cell.
    void insertPickedImageWater(const std::shared_ptr<LMImageWatermarkItem> &watermark, const QString &undoText);
    qint64 m_ImageWaterTemplateIndex = -1;
    // -------------------------------------------------------------------------------------

private:
    std::unique_ptr<Ui::LMImageTabViewController> m_ui;
    LMImageTemplateStore &m_templates;
    LMImageTabViewControllerDelegate *m_idDelegate = nullptr;
    LMEditingContext *m_context = nullptr;
};
