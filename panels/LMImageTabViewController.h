#pragma once

#include "LMImageTabViewControllerDelegate.h"
#include "LMImageWaterTemplateItem.h"

#include <QWidget>
#include <memory>

class QPushButton;
class LMImageBrowserView;
namespace Ui { class LMImageTabViewController; }

// The image tab: adding picture watermarks and the image templates.
class LMImageTabViewController : public QWidget
{
    Q_OBJECT

public:
    explicit LMImageTabViewController(QWidget *parent = nullptr);
    ~LMImageTabViewController() override;

    void setDelegate(LMImageTabViewControllerDelegate *delegate) { m_idDelegate = delegate; }
    LMImageTabViewControllerDelegate *delegate() const { return m_idDelegate; }

    void setBtnAddImgWaterEnabled(bool enabled);
    void setBtnApplyImageTemplateEnabled(bool enabled);
    // Whether an image template is selected in the template browser.
    bool doesBrowserSelectItem() const;

    // The template list, stored by the controller at termination.
    const LMImageWaterTemplateList &waterImgDataArry() const { return m_waterImgDataArry; }

    QPushButton *btnAddImgWater() const;
    QPushButton *btnApplyImageTemplate() const;
    LMImageBrowserView *waterImageBrowser() const;

private:
    // The stored list; data that cannot be read is kept aside under a key of its own.
    void readTemplates();

    std::unique_ptr<Ui::LMImageTabViewController> m_ui;
    LMImageWaterTemplateList m_waterImgDataArry;
    LMImageTabViewControllerDelegate *m_idDelegate = nullptr;
};
