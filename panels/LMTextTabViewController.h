#pragma once

#include "LMTextTabViewControllerDelegate.h"
#include "LMTextWaterTemplate.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QTableView;
namespace Ui { class LMTextTabViewController; }

// The text tab: the font button for the picked text watermark and the text templates.
class LMTextTabViewController : public QWidget
{
    Q_OBJECT

public:
    explicit LMTextTabViewController(QWidget *parent = nullptr);
    ~LMTextTabViewController() override;

    void setDelegate(LMTextTabViewControllerDelegate *delegate) { m_idDelegate = delegate; }
    LMTextTabViewControllerDelegate *delegate() const { return m_idDelegate; }

    void setBtnSaveToTextTemplateEnabled(bool enabled);
    void setBtnTextFontEnabled(bool enabled);
    void setWaterTextTableViewEnabled(bool enabled);
    void setBtnApplyTextTemplateEnabled(bool enabled);
    // Whether a template row is selected.
    bool doesTabViewSelectItem() const { return m_TableViewRowIndex >= 0; }

    // The template list, stored by the controller at termination.
    const LMTextWaterTemplateList &watertxtDataArry() const { return m_waterTxtDataArry; }

    QPushButton *btnSaveToTextTemplate() const;
    QPushButton *btnApplyTextTemplate() const;
    QPushButton *btnTextFont() const;
    QTableView *waterTextTableView() const;

private:
    // The stored list; data that cannot be read is kept aside under a key of its own.
    void readTemplates();

    std::unique_ptr<Ui::LMTextTabViewController> m_ui;
    qint64 m_TableViewRowIndex = -1;
    LMTextWaterTemplateList m_waterTxtDataArry;
    LMTextTabViewControllerDelegate *m_idDelegate = nullptr;
};
