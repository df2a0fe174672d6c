#pragma once

#include "LMFontConversion.h"
#include "LMFontPanel.h"

#include <QFont>
#include <QObject>
#include <QPointer>

class LMFontChangeTarget;

// The application's one font manager: it primes the font panel with the selected font,
// records each change the user makes there as one conversion and sends it to a target
// (LMFontChangeTarget), which applies it with convertFont or convertAttributes.
class LMFontManager : public QObject
{
    Q_OBJECT

public:
    static LMFontManager &sharedFontManager();

    // What the panel shows; with multiple set it shows that several fonts are in use.
    void setSelectedFont(const QFont &font, bool multiple);
    QFont selectedFont() const { return m_selectedFont; }
    bool isMultiple() const { return m_multiple; }

    // Shows the panel, made on first use as a tool window over the opener's window (else
    // the window last focused, else the active one), and placed beside that window.
    void orderFrontFontPanel(const QWidget *opener = nullptr);
    // Whether the panel's controls take changes (while there is a font to change).
    void setFontPanelEnabled(bool enabled);
    // The panel while it exists.
    LMFontPanel *fontPanel() const { return m_panel; }

    // The given font or format with the user's latest change applied.
    QFont convertFont(const QFont &font) const { return m_conversion.convertFont(font); }
    QTextCharFormat convertAttributes(const QTextCharFormat &format) const
    {
        return m_conversion.convertAttributes(format);
    }
    const LMFontConversion &lastConversion() const { return m_conversion; }

    // Where changes go when no widget on the focus chain takes them; a QObject that
    // declares LMFontChangeTarget.
    void setDefaultTarget(QObject *target) { m_defaultTarget = target; }
    // The target the next change goes to, or nullptr.
    LMFontChangeTarget *currentTarget() const;

    // Records the conversion and sends it as changeFont or changeAttributes.
    void recordConversion(const LMFontConversion &conversion);

private:
    explicit LMFontManager(QObject *parent);
    // The panel's text colour window opens on the current target's text colour.
    void showTargetTextColor();
    void rememberWindow(QWidget *focused);
    bool belongsToPanel(const QWidget *widget) const;

    QFont m_selectedFont;
    bool m_multiple = false;
    bool m_panelEnabled = true;
    LMFontConversion m_conversion;
    QPointer<LMFontPanel> m_panel;
    QPointer<QObject> m_defaultTarget;
    // The last window other than the panel that had the focus: its focus widget is where
    // the chain starts, also while the panel itself is active.
    QPointer<QWidget> m_window;
};
