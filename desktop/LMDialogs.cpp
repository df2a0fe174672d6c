#include "LMDialogs.h"

#include "LMUserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

LMDialogs *g_instance = nullptr;

// Wide enough for a question on one or two lines rather than three.
constexpr int kAlertTextWidth = 380;

// Without a window manager nobody hands the focus back once a dialog has closed.
void returnFocusTo(QWidget *window)
{
    if (window && window->isVisible()) {
        window->activateWindow();
        window->raise();
    }
}

// Buttons of an alert in the order default, alternate, other, each with its code.
struct AlertButtons {
    QMessageBox *box;
    QList<QPair<QAbstractButton *, int>> codes;

    int codeOf(QAbstractButton *clicked) const
    {
        for (const auto &[button, code] : codes) {
            if (button == clicked)
                return code;
        }
        // Escape without a cancel-like button: the last button's answer.
        return codes.isEmpty() ? LMDialogs::AlertDefault : codes.last().second;
    }
};

AlertButtons makeAlertBox(QWidget *parent, const LMDialogs::Alert &alert)
{
    auto *box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(alert.title);
    box->setText(alert.title);
    box->setInformativeText(alert.message);
    AlertButtons buttons{box, {}};
    QPushButton *defaultButton = box->addButton(alert.defaultButton, QMessageBox::AcceptRole);
    buttons.codes.append({defaultButton, LMDialogs::AlertDefault});
    if (!alert.alternateButton.isEmpty())
        buttons.codes.append({box->addButton(alert.alternateButton, QMessageBox::DestructiveRole), LMDialogs::AlertAlternate});
    if (!alert.otherButton.isEmpty()) {
        QAbstractButton *other = box->addButton(alert.otherButton, QMessageBox::RejectRole);
        buttons.codes.append({other, LMDialogs::AlertOther});
        box->setEscapeButton(other);
    } else if (buttons.codes.size() > 1) {
        box->setEscapeButton(buttons.codes.last().first);
    }
    box->setDefaultButton(defaultButton);
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(kAlertTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(),
                      0, 1, grid->columnCount());
    return buttons;
}

QFileDialog *makeOpenPanel(QWidget *window, QFileDialog::FileMode mode)
{
    auto *panel = new QFileDialog(window);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setFileMode(mode);
    return panel;
}

// Opens the panel; done gets the panel's result and its first chosen file.
void openForOneFile(QFileDialog *panel, QWidget *window, std::function<void(int, QString)> done)
{
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, window, done = std::move(done)](int result) {
        returnFocusTo(window);
        if (done)
            done(result == QDialog::Accepted ? LMDialogs::PanelOK : LMDialogs::PanelCancel,
                 result == QDialog::Accepted ? panel->selectedFiles().value(0) : QString());
    });
    panel->open();
}

} // namespace

LMDialogs::~LMDialogs() = default;

LMDialogs &LMDialogs::instance()
{
    static LMDialogs qtDialogs;
    return g_instance ? *g_instance : qtDialogs;
}

void LMDialogs::setInstance(LMDialogs *dialogs)
{
    g_instance = dialogs;
}

void LMDialogs::beginAlertSheet(QWidget *window, const Alert &alert, std::function<void(int)> done)
{
    AlertButtons buttons = makeAlertBox(window, alert);
    QMessageBox *box = buttons.box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, window, done = std::move(done)](int) {
        const int code = buttons.codeOf(box->clickedButton());
        returnFocusTo(window);
        if (done)
            done(code);
    });
    box->open();
}

int LMDialogs::runModalAlert(const Alert &alert)
{
    QWidget *active = QApplication::activeWindow();
    AlertButtons buttons = makeAlertBox(nullptr, alert);
    std::unique_ptr<QMessageBox> box(buttons.box);
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    returnFocusTo(active);
    return buttons.codeOf(box->clickedButton());
}

void LMDialogs::showNote(const QString &title, const QString &text)
{
    QWidget *active = QApplication::activeWindow();
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    returnFocusTo(active);
}

void LMDialogs::beginOpenFiles(QWidget *window, const QStringList &extensions,
                               std::function<void(int, QStringList)> done)
{
    beginOpenFilePanel(window, QFileDialog::ExistingFiles, extensions, std::move(done));
}

void LMDialogs::beginOpenFile(QWidget *window, const QStringList &extensions, std::function<void(int, QStringList)> done)
{
    beginOpenFilePanel(window, QFileDialog::ExistingFile, extensions, std::move(done));
}

void LMDialogs::beginOpenFilePanel(QWidget *window, int fileMode, const QStringList &extensions,
                                   std::function<void(int, QStringList)> done)
{
    QFileDialog *panel = makeOpenPanel(window, QFileDialog::FileMode(fileMode));
    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension.toLower());
        patterns.append(QStringLiteral("*.") + extension.toUpper());
    }
    if (!patterns.isEmpty())
        panel->setNameFilter(QObject::tr("Photos (%1)").arg(patterns.join(QLatin1Char(' '))));
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, window, done = std::move(done)](int result) {
        returnFocusTo(window);
        if (done)
            done(result == QDialog::Accepted ? PanelOK : PanelCancel,
                 result == QDialog::Accepted ? panel->selectedFiles() : QStringList());
    });
    panel->open();
}

void LMDialogs::beginOpenDocument(QWidget *window, const QString &title, const QString &nameFilter,
                                  std::function<void(int, QString)> done)
{
    QFileDialog *panel = makeOpenPanel(window, QFileDialog::ExistingFile);
    panel->setWindowTitle(title);
    panel->setNameFilter(nameFilter);
    openForOneFile(panel, window, std::move(done));
}

void LMDialogs::beginSaveDocument(QWidget *window, const QString &title, const QString &nameFilter,
                                  const QString &suffix, std::function<void(int, QString)> done)
{
    QFileDialog *panel = makeOpenPanel(window, QFileDialog::AnyFile);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setWindowTitle(title);
    panel->setNameFilter(nameFilter);
    panel->setDefaultSuffix(suffix);
    openForOneFile(panel, window, std::move(done));
}

void LMDialogs::beginOpenFolders(QWidget *window, std::function<void(int, QStringList)> done)
{
    // Qt's own panel, whose views can select several folders at once.
    QFileDialog *panel = makeOpenPanel(window, QFileDialog::Directory);
    panel->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    for (QAbstractItemView *view : panel->findChildren<QAbstractItemView *>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QAbstractItemView *view : panel->findChildren<QAbstractItemView *>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, window, done = std::move(done)](int result) {
        returnFocusTo(window);
        if (done)
            done(result == QDialog::Accepted ? PanelOK : PanelCancel,
                 result == QDialog::Accepted ? panel->selectedFiles() : QStringList());
    });
    panel->open();
}

void LMDialogs::beginChooseFolder(QWidget *window, const QString &prompt, QWidget *accessory,
                                  std::function<void(int, QString)> done)
{
    QFileDialog *panel = makeOpenPanel(window, QFileDialog::Directory);
    panel->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    panel->setWindowTitle(QObject::tr(kLMChooseOutputFolderTitle));
    panel->setDirectory(outputFolderStart());
    if (!prompt.isEmpty())
        panel->setLabelText(QFileDialog::Accept, prompt);
    QPointer<QWidget> shown = accessory;
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()); grid && accessory) {
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
        accessory->show();
    }
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, shown, window, done = std::move(done)](int result) {
        // The accessory belongs to the caller and outlives the panel.
        if (shown) {
            shown->hide();
            shown->setParent(nullptr);
        }
        const QStringList chosen = panel->selectedFiles();
        if (result == QDialog::Accepted && !chosen.isEmpty())
            LMUserDefaults::standardUserDefaults().setString(QLatin1String(kLMLastOutputFolderKey), chosen.first());
        returnFocusTo(window);
        if (done)
            done(result == QDialog::Accepted ? PanelOK : PanelCancel,
                 result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
    });
    panel->open();
}

QString LMDialogs::outputFolderStart()
{
    const QString last = LMUserDefaults::standardUserDefaults().stringForKey(QLatin1String(kLMLastOutputFolderKey));
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}
