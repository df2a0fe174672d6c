#pragma once

#include <QDialog>
#include <memory>

namespace Ui { class LMAboutWndController; }

// The About window: the application's image, name, version and copyright, and a button
// for the product web page. Shown application-modal; closing it ends the modal run.
class LMAboutWndController : public QDialog
{
    Q_OBJECT

public:
    explicit LMAboutWndController(QWidget *parent = nullptr);
    ~LMAboutWndController() override;

    // Runs the window application-modal; returns when it is closed.
    void runModal();
    // Closing is always allowed.
    bool windowShouldClose() const { return true; }
    // The button's action: the product page in the default browser.
    void showMoreInfo();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void windowDidLoad();
    static QString copyrightText();

    std::unique_ptr<Ui::LMAboutWndController> m_ui;
};
