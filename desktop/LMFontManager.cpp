#include "LMFontManager.h"

#include "LMFontChangeTarget.h"
#include "LMFontPanel.h"
#include "LMPanelPlacement.h"

#include <QApplication>

LMFontManager &LMFontManager::sharedFontManager()
{
    // A child of the application, made with it once and gone with it.
    static LMFontManager *manager = new LMFontManager(qApp);
    return *manager;
}

LMFontManager::LMFontManager(QObject *parent)
    : QObject(parent)
{
    // Made once, with the application: the focus is followed from then on.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { rememberWindow(now); });
    rememberWindow(QApplication::focusWidget());
}

void LMFontManager::rememberWindow(QWidget *focused)
{
    if (focused && !belongsToPanel(focused))
        m_window = focused->window();
}

bool LMFontManager::belongsToPanel(const QWidget *widget) const
{
    // The panel's own dialogs (its colour dialog) are windows of their own.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == m_panel)
            return true;
    }
    return false;
}

void LMFontManager::setSelectedFont(const QFont &font, bool multiple)
{
    m_selectedFont = font;
    m_multiple = multiple;
    // A hidden panel is primed when it is shown again.
    if (m_panel && m_panel->isVisible())
        m_panel->showFont(m_selectedFont, m_multiple);
}

void LMFontManager::orderFrontFontPanel(const QWidget *opener)
{
    if (!m_panel) {
        // The panel belongs to the window it floats over; without one the caller deletes it.
        QWidget *over = opener ? opener->window() : m_window ? m_window.data() : QApplication::activeWindow();
        m_panel = new LMFontPanel(over);
        connect(m_panel, &LMFontPanel::conversionChosen, this, &LMFontManager::recordConversion);
        connect(m_panel, &LMFontPanel::aboutToOpenColorDialog, this, &LMFontManager::showTargetTextColor);
        m_panel->setEnabled(m_panelEnabled);
    }
    m_panel->showFont(m_selectedFont, m_multiple);
    LMPanelPlacement::open(m_panel, m_panel->parentWidget());
}

void LMFontManager::setFontPanelEnabled(bool enabled)
{
    m_panelEnabled = enabled;
    if (m_panel)
        m_panel->setEnabled(enabled);
}

LMFontChangeTarget *LMFontManager::currentTarget() const
{
    if (m_window) {
        for (QWidget *w = m_window->focusWidget(); w; w = w->parentWidget()) {
            if (auto *target = qobject_cast<LMFontChangeTarget *>(w))
                return target;
        }
    }
    return qobject_cast<LMFontChangeTarget *>(m_defaultTarget.data());
}

void LMFontManager::showTargetTextColor()
{
    const LMFontChangeTarget *target = currentTarget();
    if (const std::optional<QColor> color = target ? target->textColor() : std::nullopt; color && m_panel)
        m_panel->showTextColor(*color);
}

void LMFontManager::recordConversion(const LMFontConversion &conversion)
{
    m_conversion = conversion;
    if (conversion.changesFont())
        m_selectedFont = conversion.convertFont(m_selectedFont);
    LMFontChangeTarget *target = currentTarget();
    if (!target)
        return;
    if (conversion.changesFont())
        target->changeFont(*this);
    else
        target->changeAttributes(*this);
}
