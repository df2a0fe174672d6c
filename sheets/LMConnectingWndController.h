#pragma once

#include <QDialog>
#include <memory>

class QProgressBar;

namespace Ui {
class LMConnectingWndController;
}

// The small sheet over the main window while access to a network is being obtained: a
// line and a progress indicator. It closes only through endSheet().
class LMConnectingWndController : public QDialog
{
    Q_OBJECT

public:
    explicit LMConnectingWndController(QWidget *parent = nullptr);
    ~LMConnectingWndController() override;

    // Opens as a window-modal sheet on window.
    void beginSheetForModalWindow(QWidget *window);
    // An indeterminate indicator moves without a value.
    void setProgressIndeterminate(bool indeterminate);
    bool isProgressIndeterminate() const;
    void endSheet();

    QProgressBar *progressIndicator() const;

protected:
    void reject() override {}
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::LMConnectingWndController> ui;
};
