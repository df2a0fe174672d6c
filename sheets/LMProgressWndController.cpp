#include "LMProgressWndController.h"

#include "ui_LMProgressWndController.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kBarSteps = 10; // bar units per percent

// Offsets of the grapheme boundaries of text, 0 and text.size() included.
QList<qsizetype> graphemeBoundaries(const QString &text)
{
    QList<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        bounds << finder.position();
    if (bounds.last() != text.size())
        bounds << text.size();
    return bounds;
}

} // namespace

LMProgressWndController::LMProgressWndController(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::LMProgressWndController>())
{
    ui->setupUi(this);
    ui->_progress->setRange(0, 100 * kBarSteps);
    connect(ui->_button, &QPushButton::clicked, this, &LMProgressWndController::cancelProgress);
}

LMProgressWndController::~LMProgressWndController() = default;

void LMProgressWndController::beginSheetForModalWindow(QWidget *window, const QString &message)
{
    if (window && parentWidget() != window)
        setParent(window, windowFlags());
    setWindowFlag(Qt::Sheet, true);
    setWindowModality(Qt::WindowModal);
    m_stopping = false;
    ui->_button->setEnabled(true);
    setMessage(message);
    setProgress(0.0);
    open();
}

void LMProgressWndController::setProgress(double progress)
{
    m_progress = progress;
    ui->_progress->setValue(int(std::lround(std::clamp(progress, 0.0, 100.0) * kBarSteps)));
}

void LMProgressWndController::advanceProgress(double progress)
{
    if (progress > m_progress)
        setProgress(progress);
}

void LMProgressWndController::setMessage(const QString &message)
{
    if (m_stopping)
        return;
    ui->_message->setText(message);
    emit messageShown(message);
}

QString LMProgressWndController::message() const
{
    return ui->_message->text();
}

void LMProgressWndController::validString(const QString &fileName, const QString &state)
{
    setMessage(fittedLine(fileName, state, ui->_message->font(), ui->_message->width()));
}

QString LMProgressWndController::fittedLine(const QString &fileName, const QString &state, const QFont &font,
                                            double fieldWidth)
{
    const QFontMetricsF metrics(font);
    const double stateWidth = metrics.horizontalAdvance(state);
    if (metrics.horizontalAdvance(fileName) <= fieldWidth - stateWidth)
        return fileName + state;

    const QString ellipsis(QChar(0x2026));
    const double room = fieldWidth - metrics.horizontalAdvance(ellipsis) - stateWidth;
    const QList<qsizetype> bounds = graphemeBoundaries(fileName);
    qsizetype k = bounds.size() - 1; // characters of the name
    while (k > 0 && metrics.horizontalAdvance(fileName.left(bounds.at(k))) > room)
        --k;
    const qsizetype head = k / 2;
    const qsizetype tail = std::max<qsizetype>(head - 1, 0);
    const qsizetype count = bounds.size() - 1;
    return fileName.left(bounds.at(head)) + ellipsis + fileName.mid(bounds.at(count - tail)) + state;
}

void LMProgressWndController::endSheet()
{
    done(QDialog::Accepted);
    hide();
}

QLabel *LMProgressWndController::messageField() const { return ui->_message; }
QProgressBar *LMProgressWndController::progressIndicator() const { return ui->_progress; }
QPushButton *LMProgressWndController::cancelButton() const { return ui->_button; }

void LMProgressWndController::cancelProgress()
{
    if (m_stopping)
        return;
    m_stopping = true;
    ui->_button->setEnabled(false);
    ui->_message->setText(m_stoppingText.isEmpty() ? tr(kLMStoppingText) : m_stoppingText);
    emit LMCancelProgress();
}

void LMProgressWndController::reject()
{
    if (isVisible())
        cancelProgress();
}

void LMProgressWndController::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
