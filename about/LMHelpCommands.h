#pragma once

#include <QObject>

class QAction;
class QWidget;
class LMAboutWndController;

// The Help menu's commands: the help document, the support page, and the About window,
// made on first use and kept for the run. Lives as a child of the main window.
class LMHelpCommands : public QObject
{
    Q_OBJECT

public:
    // Connects the three items of the window's menus to the commands.
    LMHelpCommands(QAction *help, QAction *feedback, QAction *about, QWidget *window);
    ~LMHelpCommands() override;

    // The help item: the help document in the desktop's PDF viewer.
    void watermarkSoftwareHelp();
    // "Feedback and Support": the support page in the default browser.
    void feedbackAndSupport();
    // The About item: the About window, application-modal; returns when it is closed.
    void showAbout();

    LMAboutWndController *aboutWndCtrl() const { return m_aboutWndCtrl; }

private:
    QWidget *m_window;
    LMAboutWndController *m_aboutWndCtrl = nullptr; // child of m_window
};
