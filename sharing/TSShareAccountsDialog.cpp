#include "TSShareAccountsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

template <typename Widget>
Widget *named(Widget *widget, const QString &name, const QString &tip)
{
    widget->setAccessibleName(name);
    widget->setToolTip(tip);
    return widget;
}

QLabel *developerLink(const QString &url, const QString &text, QWidget *parent)
{
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()), parent);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    link->setOpenExternalLinks(true);
    return named(link, text, QObject::tr("Opens the network's pages for registering an app in your browser"));
}

} // namespace

TSShareAccountsDialog::TSShareAccountsDialog(const TSShareSettings &settings, const Accounts &accounts, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("TSShareAccountsDialog"));
    setWindowTitle(tr("Sharing Accounts"));
    setAccessibleName(windowTitle());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeXGroup(accounts.xSignedIn));
    layout->addWidget(makeFacebookGroup(accounts));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    named(buttons->button(QDialogButtonBox::Ok), tr("OK"), tr("Keep the changes"));
    named(buttons->button(QDialogButtonBox::Cancel), tr("Cancel"), tr("Drop the changes"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QWidget *TSShareAccountsDialog::makeXGroup(bool signedIn)
{
    auto *group = new QGroupBox(tr("X"), this);
    auto *form = new QFormLayout(group);
    m_xClientId = named(new QLineEdit(m_settings.x.clientId, group), tr("X client ID"),
                        tr("The OAuth 2.0 client ID of the app you registered with X"));
    m_xClientId->setObjectName(QStringLiteral("xClientId"));
    form->addRow(tr("Client ID:"), m_xClientId);
    m_xPort = named(new QSpinBox(group), tr("Callback port"),
                    tr("The port of the callback URL registered with the X app"));
    m_xPort->setObjectName(QStringLiteral("xCallbackPort"));
    m_xPort->setRange(1024, 65535);
    m_xPort->setValue(m_settings.x.callbackPort);
    form->addRow(tr("Callback port:"), m_xPort);
    m_xCallback = named(new QLabel(group), tr("Callback URL"), tr("Register exactly this callback URL with the X app"));
    m_xCallback->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    form->addRow(tr("Callback URL:"), m_xCallback);
    connect(m_xPort, &QSpinBox::valueChanged, this, &TSShareAccountsDialog::showCallbackUrl);
    showCallbackUrl();
    auto *signOut = named(new QPushButton(tr("Sign Out of X"), group), tr("Sign Out of X"),
                          tr("Forget the X sign-in on this computer"));
    signOut->setObjectName(QStringLiteral("xSignOut"));
    signOut->setAutoDefault(false);
    signOut->setEnabled(signedIn);
    connect(signOut, &QPushButton::clicked, this, [this, signOut] {
        signOut->setEnabled(false);
        emit signOutRequested(TSShareNetwork::X);
    });
    form->addRow(developerLink(m_settings.x.developerUrl, tr("X developer portal"), group), signOut);
    return group;
}

QWidget *TSShareAccountsDialog::makeFacebookGroup(const Accounts &accounts)
{
    auto *group = new QGroupBox(tr("Facebook"), this);
    auto *form = new QFormLayout(group);
    m_facebookAppId = named(new QLineEdit(m_settings.facebook.appId, group), tr("Facebook app ID"),
                            tr("The ID of the app you registered with Meta for Developers"));
    m_facebookAppId->setObjectName(QStringLiteral("facebookAppId"));
    form->addRow(tr("App ID:"), m_facebookAppId);
    m_facebookClientToken = named(new QLineEdit(m_settings.facebook.clientToken, group), tr("Facebook client token"),
                                  tr("The client token of that app (Settings, Advanced), used for Login for Devices"));
    m_facebookClientToken->setObjectName(QStringLiteral("facebookClientToken"));
    form->addRow(tr("Client token:"), m_facebookClientToken);
    m_facebookPage = named(new QComboBox(group), tr("Page"), tr("The Facebook Page that photos are posted to"));
    m_facebookPage->setObjectName(QStringLiteral("facebookPage"));
    m_facebookPage->addItem(tr("The first Page that can take posts"), QString());
    for (const TSShareFacebookPage &page : accounts.pages)
        m_facebookPage->addItem(page.name, page.id);
    if (!m_settings.facebook.pageId.isEmpty() && m_facebookPage->findData(m_settings.facebook.pageId) < 0)
        m_facebookPage->addItem(m_settings.facebook.pageName.isEmpty() ? m_settings.facebook.pageId : m_settings.facebook.pageName,
                                m_settings.facebook.pageId);
    m_facebookPage->setCurrentIndex(std::max(0, m_facebookPage->findData(m_settings.facebook.pageId)));
    form->addRow(tr("Page:"), m_facebookPage);
    auto *signOut = named(new QPushButton(tr("Sign Out of Facebook"), group), tr("Sign Out of Facebook"),
                          tr("Forget the Facebook sign-in on this computer"));
    signOut->setObjectName(QStringLiteral("facebookSignOut"));
    signOut->setAutoDefault(false);
    signOut->setEnabled(accounts.facebookSignedIn);
    connect(signOut, &QPushButton::clicked, this, [this, signOut] {
        signOut->setEnabled(false);
        emit signOutRequested(TSShareNetwork::Facebook);
    });
    form->addRow(developerLink(m_settings.facebook.developerUrl, tr("Meta for Developers"), group), signOut);
    return group;
}

void TSShareAccountsDialog::showCallbackUrl()
{
    TSShareSettings::X x = m_settings.x;
    x.callbackPort = m_xPort->value();
    m_xCallback->setText(x.callbackUrl().toString());
}

TSShareSettings TSShareAccountsDialog::settings() const
{
    TSShareSettings edited = m_settings;
    edited.x.clientId = m_xClientId->text().trimmed();
    edited.x.callbackPort = m_xPort->value();
    edited.facebook.appId = m_facebookAppId->text().trimmed();
    edited.facebook.clientToken = m_facebookClientToken->text().trimmed();
    edited.facebook.pageId = m_facebookPage->currentData().toString();
    edited.facebook.pageName = edited.facebook.pageId.isEmpty() ? QString() : m_facebookPage->currentText();
    return edited;
}
