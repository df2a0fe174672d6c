#pragma once

#include <QMainWindow>

// What the main window asks its delegate.
class LMMainWindowDelegate
{
public:
    virtual ~LMMainWindowDelegate() = default;
    // Asked before the window closes; false keeps it open.
    virtual bool windowShouldClose(QWidget *window) { Q_UNUSED(window); return true; }
    virtual void windowDidResize() {}
};

// The main window: hands the close request and resizes to its delegate.
class LMMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit LMMainWindow(QWidget *parent = nullptr);

    void setDelegate(LMMainWindowDelegate *delegate) { m_delegate = delegate; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    LMMainWindowDelegate *m_delegate = nullptr;
};
