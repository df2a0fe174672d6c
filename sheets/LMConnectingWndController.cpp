#include "LMConnectingWndController.h"

#include "ui_LMConnectingWndController.h"

#include <QCloseEvent>

LMConnectingWndController::LMConnectingWndController(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::LMConnectingWndController>())
{
    ui->setupUi(this);
}

LMConnectingWndController::~LMConnectingWndController() = default;

void LMConnectingWndController::beginSheetForModalWindow(QWidget *window)
{
    if (window && parentWidget() != window)
        setParent(window, windowFlags());
    setWindowFlag(Qt::Sheet, true);
    setWindowModality(Qt::WindowModal);
    open();
}

void LMConnectingWndController::setProgressIndeterminate(bool indeterminate)
{
    // A range of 0 to 0 is Qt's busy indicator.
    ui->m_proressIndndicator->setRange(0, indeterminate ? 0 : 100);
}

bool LMConnectingWndController::isProgressIndeterminate() const
{
    return ui->m_proressIndndicator->minimum() == 0 && ui->m_proressIndndicator->maximum() == 0;
}

void LMConnectingWndController::endSheet()
{
    if (!isVisible())
        return;
    done(QDialog::Accepted);
    hide();
}

QProgressBar *LMConnectingWndController::progressIndicator() const
{
    return ui->m_proressIndndicator;
}

void LMConnectingWndController::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
