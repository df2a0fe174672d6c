#pragma once

#include "LMSaveOptions.h"

#include <QLatin1StringView>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// The user-defaults keys of the stored choices.
inline constexpr QLatin1StringView kLMSaveKeepFileNames("LMSaveKeepFileNames");
inline constexpr QLatin1StringView kLMSaveCommonName("LMSaveCommonName");
inline constexpr QLatin1StringView kLMSaveFileType("LMSaveFileType");

namespace Ui {
class LMSaveOptionViewController;
}

// The options shown inside the save folder panel: which photos are written (all, or the
// ones selected in the strip), keep each photo's name or use a common one, and the output
// format. Made once and kept; the name and format choices are also stored in the user
// defaults, so the next run starts with them.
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

    // Before the panel opens: the list's photos and how many are selected. With a
    // selection, the choice starts on the selected photos; without, on all of them.
    void setPhotoCounts(qint64 total, qint64 selected);
    // Whether only the strip's selected photos are written.
    bool savesSelectedOnly() const;
    QRadioButton *allPhotosButton() const { return m_allPhotos; }
    QRadioButton *selectedPhotosButton() const { return m_selectedPhotos; }
    // What will be written, e.g. "1 of 5 photos: the selected one".
    QString photosText() const;
    // Stores the name and format choices for the next run.
    void storeChoices() const;

public slots:
    // On: the name field is emptied and disabled; off: it is enabled.
    void changeCheekBtnState();

private:
    void addPhotoChoice();
    void restoreChoices();
    void showPhotosText();

    void addLongEdgeBox();

    std::unique_ptr<Ui::LMSaveOptionViewController> ui;
    QSpinBox *m_longEdgeBox = nullptr;
    QRadioButton *m_allPhotos = nullptr;
    QRadioButton *m_selectedPhotos = nullptr;
    QLabel *m_photosText = nullptr;
    qint64 m_total = 0;
    qint64 m_selected = 0;
};
