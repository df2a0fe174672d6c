#include "LMAboutWndController.h"
#include "ui_LMAboutWndController.h"

#include "LMHelpService.h"
#include "LMVersion.h"

#include <QCloseEvent>
#include <QFile>
#include <QIcon>

namespace {

constexpr int kImageSide = 128;

} // namespace

LMAboutWndController::LMAboutWndController(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::LMAboutWndController>())
{
    m_ui->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    windowDidLoad();
    connect(m_ui->_moreInfo, &QPushButton::clicked, this, &LMAboutWndController::showMoreInfo);
}

LMAboutWndController::~LMAboutWndController() = default;

void LMAboutWndController::windowDidLoad()
{
    const QIcon image(QStringLiteral(":/Lumora.svg"));
    m_ui->_image->setPixmap(image.pixmap(QSize(kImageSide, kImageSide), devicePixelRatioF()));
    m_ui->_name->setText(tr("Tessivo Lumora"));
    QFont nameFont = m_ui->_name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.4);
    m_ui->_name->setFont(nameFont);
    m_ui->_version->setText(tr("Version %1").arg(QLatin1String(kLMVersion)));
    m_ui->_copyRight->setText(copyrightText());
}

QString LMAboutWndController::copyrightText()
{
    QFile file(QStringLiteral(":/copyright.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

void LMAboutWndController::runModal()
{
    exec();
}

void LMAboutWndController::showMoreInfo()
{
    LMHelpService::openProductPage();
}

void LMAboutWndController::closeEvent(QCloseEvent *event)
{
    if (!windowShouldClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
