#pragma once

#include "TSShareNetwork.h"
#include "TSShareSettings.h"
#include "TSShareTokens.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Sharing Accounts": per network the application identifiers, X's callback port, the
// chosen Facebook Page, and Sign Out. OK keeps the identifiers (settings()).
class TSShareAccountsDialog : public QDialog
{
    Q_OBJECT

public:
    struct Accounts {
        bool xSignedIn = false;
        bool facebookSignedIn = false;
        QList<TSShareFacebookPage> pages; // the Pages found at this run's sign-in
    };

    TSShareAccountsDialog(const TSShareSettings &settings, const Accounts &accounts, QWidget *parent = nullptr);

    // The settings as edited.
    TSShareSettings settings() const;

signals:
    void signOutRequested(TSShareNetwork network);

private:
    QWidget *makeXGroup(bool signedIn);
    QWidget *makeFacebookGroup(const Accounts &accounts);
    void showCallbackUrl();

    TSShareSettings m_settings;
    QLineEdit *m_xClientId = nullptr;
    QSpinBox *m_xPort = nullptr;
    QLabel *m_xCallback = nullptr;
    QLineEdit *m_facebookAppId = nullptr;
    QLineEdit *m_facebookClientToken = nullptr;
    QComboBox *m_facebookPage = nullptr;
};
