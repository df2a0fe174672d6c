#pragma once

#include "LMSaveOptions.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace Ui {
class LMSaveOptionViewController;
}

// The options shown inside the save folder panel: keep each photo's name or use a common
// one, and the output format. Made once and kept, so the choices last for the run.
class LMSaveOptionViewController : public QWidget
{
    Q_OBJECT

public:
    // The user-defaults key of the "Keep JPEG quality" box ("1" on, "0" off; on when absent).
    static constexpr char kKeepJpegQualityKey[] = "LMKeepJpegQuality";

    explicit LMSaveOptionViewController(QWidget *parent = nullptr);
    ~LMSaveOptionViewController() override;

    QCheckBox *cheekBtn() const;
    QLineEdit *nameTextField() const;
    QComboBox *formatComboBox() const;
    // The output size: 0 ("Original") or the long edge in pixels.
    QSpinBox *longEdgeBox() const { return m_longEdgeBox; }
    // On by default; its state is remembered in the user defaults.
    QCheckBox *keepJpegQualityBtn() const;

    // The options as they stand: the field's placeholder stands in for an empty name.
    LMSaveOptions saveOptions() const;

public slots:
    // On: the name field is emptied and disabled; off: it is enabled.
    void changeCheekBtnState();

private:
    void addLongEdgeBox();

    std::unique_ptr<Ui::LMSaveOptionViewController> ui;
    QSpinBox *m_longEdgeBox = nullptr;
};
