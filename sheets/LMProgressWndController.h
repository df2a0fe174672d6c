#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Ui {
class LMProgressWndController;
}

// What the sheet says once Cancel is pressed, until the run ends.
inline constexpr char kLMStoppingText[] = "Stopping after the photo in hand.";
inline constexpr char kLMStoppingUploadText[] = "Stopping after the photo being uploaded.";

// The sheet over the main window while photos are saved or uploaded: one message line,
// a bar from 0 to 100 and a Cancel button. Only the main thread touches it.
class LMProgressWndController : public QDialog
{
    Q_OBJECT

public:
    explicit LMProgressWndController(QWidget *parent = nullptr);
    ~LMProgressWndController() override;

    // Opens as a window-modal sheet on window with the message and the progress at 0.
    void beginSheetForModalWindow(QWidget *window, const QString &message);
    // What the line says once Cancel is pressed (kLMStoppingText unless set).
    void setStoppingText(const QString &text) { m_stoppingText = text; }
    void setProgress(double progress);
    // Moves the bar forward to progress; a lower value leaves it where it is.
    void advanceProgress(double progress);
    double progress() const { return m_progress; }
    // Shows message as it is; while stopping, the stopping text stays.
    void setMessage(const QString &message);
    QString message() const;
    // Shows fileName followed by state, the name shortened in its middle to fit the line.
    void validString(const QString &fileName, const QString &state);
    void endSheet();
    // Cancel was pressed during this run (the button or Escape): the button is off and the
    // line says the run stops after the photo in hand.
    bool isStopping() const { return m_stopping; }

    QLabel *messageField() const;
    QProgressBar *progressIndicator() const;
    QPushButton *cancelButton() const;

    // The line for fileName and state in a field of the given font and width.
    static QString fittedLine(const QString &fileName, const QString &state, const QFont &font, double fieldWidth);

signals:
    // Posted by the Cancel button (kLMCancelProgress names it).
    void LMCancelProgress();
    // Each new line of the message field, as shown.
    void messageShown(const QString &line);

public slots:
    void cancelProgress();

protected:
    // The sheet closes only through the end of the run; Escape cancels it.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::LMProgressWndController> ui;
    double m_progress = 0.0;
    bool m_stopping = false;
    QString m_stoppingText;
};
