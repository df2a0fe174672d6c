#include "TSShareSignInWindow.h"

#include "TSShareFacebookSignIn.h"
#include "TSShareSocialConstants.h"
#include "TSShareXSignIn.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QString networkName(TSShareNetwork network)
{
    return network == TSShareNetwork::X ? TSShareSignInWindow::tr("X") : TSShareSignInWindow::tr("Facebook");
}

QPushButton *button(const QString &text, const QString &tip, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

QLineEdit *field(const QString &name, const QString &tip, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setAccessibleName(name);
    edit->setToolTip(tip);
    return edit;
}

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    return label;
}

} // namespace

TSShareSignInWindow::TSShareSignInWindow(TSShareNetwork network, const TSShareSettings &settings, QString appIdOverride,
                                         QString scopes, bool sessionOnly, std::function<void(const QUrl &)> openBrowser,
                                         QWidget *parent)
    : QDialog(parent)
    , m_network(network)
    , m_settings(settings)
    , m_appIdOverride(std::move(appIdOverride))
    , m_scopes(std::move(scopes))
    , m_openBrowser(std::move(openBrowser))
{
    setObjectName(QStringLiteral("TSShareSignInWindow"));
    setWindowTitle(tr("Sign In to %1").arg(networkName(network)));
    setAccessibleName(windowTitle());
    setMinimumWidth(440);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(makeSetupPage());
    m_pages->addWidget(makeProgressPage());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    if (sessionOnly) {
        auto *note = wrappedLabel(tr("This computer has no secret service to keep the sign-in, so it lasts until "
                                     "Lumora quits."), this);
        note->setObjectName(QStringLiteral("sessionOnlyNote"));
        layout->addWidget(note);
    }
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *accounts = button(tr("Sharing Accounts…"), tr("Set the application identifiers and the Page, or sign out"), this);
    accounts->setObjectName(QStringLiteral("accountsButton"));
    buttons->addButton(accounts, QDialogButtonBox::ResetRole);
    QPushButton *cancel = button(tr("Cancel"), tr("Give up signing in"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(accounts, &QPushButton::clicked, this, &TSShareSignInWindow::accountsRequested);
    connect(cancel, &QPushButton::clicked, this, &TSShareSignInWindow::reject);
}

TSShareSignInWindow::~TSShareSignInWindow() = default;

QWidget *TSShareSignInWindow::makeSetupPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    const bool x = m_network == TSShareNetwork::X;
    layout->addWidget(wrappedLabel(
        x ? tr("No X app is set up for Lumora yet. Lumora posts to X through an app that you register in the X "
               "developer portal (a Native App with OAuth 2.0, callback URL %1). Paste that app's client ID below.")
                .arg(m_settings.x.callbackUrl().toString())
          : tr("No Facebook app is set up for Lumora yet. Lumora posts to a Facebook Page through an app that you "
               "register with Meta for Developers, with Login for Devices turned on. Paste that app's ID and its "
               "client token below."),
        page));
    auto *link = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                .arg((x ? m_settings.x.developerUrl : m_settings.facebook.developerUrl).toHtmlEscaped(),
                                     tr("Open the %1 developer pages").arg(networkName(m_network))),
                            page);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    link->setOpenExternalLinks(false);
    link->setAccessibleName(tr("Developer pages"));
    link->setToolTip(tr("Opens the network's pages for registering an app in your browser"));
    connect(link, &QLabel::linkActivated, this, [this](const QString &url) { m_openBrowser(QUrl(url)); });
    layout->addWidget(link);

    auto *form = new QFormLayout;
    m_firstId = field(x ? tr("Client ID") : tr("App ID"),
                      x ? tr("The OAuth 2.0 client ID of your X app") : tr("The ID of your Facebook app"), page);
    m_firstId->setObjectName(QStringLiteral("appIdField"));
    m_firstId->setText(x ? m_settings.x.clientId : m_settings.facebook.appId);
    form->addRow(x ? tr("Client ID:") : tr("App ID:"), m_firstId);
    if (!x) {
        m_clientToken = field(tr("Client token"), tr("The client token of your Facebook app (Settings, Advanced)"), page);
        m_clientToken->setObjectName(QStringLiteral("clientTokenField"));
        m_clientToken->setText(m_settings.facebook.clientToken);
        form->addRow(tr("Client token:"), m_clientToken);
    }
    layout->addLayout(form);
    m_signIn = button(tr("Sign In"), tr("Keep these identifiers and sign in"), page);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setDefault(true);
    layout->addWidget(m_signIn, 0, Qt::AlignRight);
    connect(m_signIn, &QPushButton::clicked, this, [this] {
        takeIdentifiers();
        if (hasIdentifiers())
            startSignIn();
    });
    return page;
}

QWidget *TSShareSignInWindow::makeProgressPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    m_status = wrappedLabel(QString(), page);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    layout->addWidget(m_status);
    m_code = new QLabel(page);
    m_code->setObjectName(QStringLiteral("userCodeLabel"));
    m_code->setAccessibleName(tr("Code"));
    m_code->setToolTip(tr("Enter this code on the verification page"));
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont large = m_code->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    large.setBold(true);
    m_code->setFont(large);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setVisible(m_network == TSShareNetwork::Facebook);
    layout->addWidget(m_code);
    m_openAgain = button(m_network == TSShareNetwork::X ? tr("Open Browser Again") : tr("Open Verification Page"),
                         m_network == TSShareNetwork::X ? tr("Opens X's sign-in page in your browser again")
                                                        : tr("Opens the page where the code is entered in your browser"),
                         page);
    m_openAgain->setObjectName(QStringLiteral("openPageButton"));
    m_openAgain->setEnabled(false);
    layout->addWidget(m_openAgain, 0, Qt::AlignCenter);
    connect(m_openAgain, &QPushButton::clicked, this, &TSShareSignInWindow::openAgain);
    return page;
}

bool TSShareSignInWindow::hasIdentifiers() const
{
    if (m_network == TSShareNetwork::X)
        return !(m_appIdOverride.isEmpty() ? m_settings.x.clientId : m_appIdOverride).isEmpty();
    return !(m_appIdOverride.isEmpty() ? m_settings.facebook.appId : m_appIdOverride).isEmpty()
        && !m_settings.facebook.clientToken.isEmpty();
}

void TSShareSignInWindow::takeIdentifiers()
{
    if (m_network == TSShareNetwork::X) {
        m_settings.x.clientId = m_firstId->text().trimmed();
    } else {
        m_settings.facebook.appId = m_firstId->text().trimmed();
        m_settings.facebook.clientToken = m_clientToken->text().trimmed();
    }
    emit identifiersEntered(m_settings);
}

void TSShareSignInWindow::begin()
{
    if (hasIdentifiers())
        startSignIn();
    else
        m_pages->setCurrentIndex(0);
}

void TSShareSignInWindow::startSignIn()
{
    m_pages->setCurrentIndex(1);
    if (m_network == TSShareNetwork::X)
        startX();
    else
        startFacebook();
}

void TSShareSignInWindow::startX()
{
    m_status->setText(tr("Your browser shows X's sign-in page. Approve Lumora there; this window closes by itself."));
    const QString clientId = m_appIdOverride.isEmpty() ? m_settings.x.clientId : m_appIdOverride;
    m_xSignIn = new TSShareXSignIn(m_settings, clientId, m_scopes, m_openBrowser, this);
    connect(m_xSignIn, &TSShareXSignIn::finished, this, [this](const QString &result, const TSShareXTokens &tokens) {
        m_xTokens = tokens;
        finish(result);
    });
    m_openAgain->setEnabled(true);
    m_xSignIn->start();
}

void TSShareSignInWindow::startFacebook()
{
    m_status->setText(tr("Asking Facebook for a sign-in code…"));
    const QString appId = m_appIdOverride.isEmpty() ? m_settings.facebook.appId : m_appIdOverride;
    m_facebookSignIn = new TSShareFacebookSignIn(m_settings, appId, m_scopes, this);
    connect(m_facebookSignIn, &TSShareFacebookSignIn::codeReady, this, &TSShareSignInWindow::showCode);
    connect(m_facebookSignIn, &TSShareFacebookSignIn::finished, this,
            [this](const QString &result, const TSShareFacebookTokens &tokens) {
                m_facebookTokens = tokens;
                finish(result);
            });
    m_facebookSignIn->start();
}

void TSShareSignInWindow::showCode(const QString &userCode, const QUrl &verificationUrl)
{
    m_verificationUrl = verificationUrl;
    m_status->setText(tr("Open %1 in your browser and enter the code below. This window closes by itself when "
                         "you have approved Lumora.")
                          .arg(verificationUrl.toString().toHtmlEscaped()));
    m_code->setText(userCode);
    m_openAgain->setEnabled(true);
    m_openAgain->setDefault(true);
    m_openAgain->setFocus();
}

void TSShareSignInWindow::openAgain()
{
    if (m_xSignIn)
        m_xSignIn->openBrowserAgain();
    else if (m_verificationUrl.isValid())
        m_openBrowser(m_verificationUrl);
}

QList<TSShareFacebookPage> TSShareSignInWindow::facebookPages() const
{
    return m_facebookSignIn ? m_facebookSignIn->pages() : QList<TSShareFacebookPage>();
}

void TSShareSignInWindow::reject()
{
    if (m_xSignIn)
        m_xSignIn->cancel();
    else if (m_facebookSignIn)
        m_facebookSignIn->cancel();
    else
        finish(vTSShareSocialErrorCancelled);
}

void TSShareSignInWindow::finish(const QString &result)
{
    if (m_finished)
        return;
    m_finished = true;
    QDialog::reject();
    emit signInFinished(result);
}
