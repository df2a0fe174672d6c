#include "LMHelpCommands.h"

#include "LMAboutWndController.h"
#include "LMHelpService.h"

#include <QAction>
#include <QWidget>

LMHelpCommands::LMHelpCommands(QAction *help, QAction *feedback, QAction *about, QWidget *window)
    : QObject(window)
    , m_window(window)
{
    connect(help, &QAction::triggered, this, &LMHelpCommands::watermarkSoftwareHelp);
    connect(feedback, &QAction::triggered, this, &LMHelpCommands::feedbackAndSupport);
    connect(about, &QAction::triggered, this, &LMHelpCommands::showAbout);
}

LMHelpCommands::~LMHelpCommands() = default;

void LMHelpCommands::watermarkSoftwareHelp()
{
    LMHelpService::openHelp();
}

void LMHelpCommands::feedbackAndSupport()
{
    LMHelpService::openSupportPage();
}

void LMHelpCommands::showAbout()
{
    if (!m_aboutWndCtrl)
        m_aboutWndCtrl = new LMAboutWndController(m_window);
    m_aboutWndCtrl->runModal();
}
