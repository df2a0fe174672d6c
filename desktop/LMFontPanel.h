#pragma once

#include "LMFontConversion.h"

#include <QColorDialog>
#include <QFont>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The font panel: a non-modal tool window with family, typeface and size (a list and a
// free entry), text colour, underline and strike-through. It is primed with a font, or
// with the state that several fonts are in use, and reports each change the user makes
// as one conversion; priming reports nothing.
class LMFontPanel : public QWidget
{
    Q_OBJECT

public:
    explicit LMFontPanel(QWidget *parent = nullptr);

    void showFont(const QFont &font, bool multiple);
    // The colour the text colour window shows, also while it is open; reports nothing.
    void showTextColor(const QColor &color);

    QLabel *stateLabel() const { return m_stateLabel; }
    QListWidget *familyList() const { return m_familyList; }
    QListWidget *typefaceList() const { return m_typefaceList; }
    QLineEdit *sizeEdit() const { return m_sizeEdit; }
    QListWidget *sizeList() const { return m_sizeList; }
    QPushButton *colorButton() const { return m_colorButton; }
    // The colour dialog while it exists.
    QColorDialog *colorDialog() const { return m_colorDialog; }
    QCheckBox *underlineBox() const { return m_underlineBox; }
    QCheckBox *strikeOutBox() const { return m_strikeOutBox; }

signals:
    void conversionChosen(const LMFontConversion &conversion);
    // The text colour window is about to open: the moment to show the text's colour.
    void aboutToOpenColorDialog();

protected:
    // Escape closes the panel, as it does a dialog.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void connectControls();
    void familyPicked(QListWidgetItem *item);
    void typefacePicked(QListWidgetItem *item);
    void sizePicked(QListWidgetItem *item);
    void sizeEntered();
    void openColorDialog();
    // The faces of the family, the one nearest to the font current.
    void fillTypefaces(const QString &family, const QFont &font);
    void showSize(double size);
    void showState();

    QFont m_font;
    bool m_multiple = false;
    bool m_priming = false;
    QColor m_textColor = Qt::black;
    // The present showing of the colour dialog (LMFontConversion::gesture).
    quint64 m_colorShowing = 0;

    QLabel *m_stateLabel = nullptr;
    QListWidget *m_familyList = nullptr;
    QListWidget *m_typefaceList = nullptr;
    QLineEdit *m_sizeEdit = nullptr;
    QListWidget *m_sizeList = nullptr;
    QPushButton *m_colorButton = nullptr;
    QCheckBox *m_underlineBox = nullptr;
    QCheckBox *m_strikeOutBox = nullptr;
    QPointer<QColorDialog> m_colorDialog;
};
