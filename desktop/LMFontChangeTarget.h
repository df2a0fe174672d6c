#pragma once

#include <QColor>
#include <QObject>
#include <optional>

class LMFontManager;

// What receives the font panel's changes: a QObject that declares this interface with
// Q_INTERFACES. The font manager sends each change to the first one among the focus
// widget of the application's window and its parents, else to its default target. The
// receiver asks the manager to convert its fonts (convertFont) or its character formats
// (convertAttributes).
class LMFontChangeTarget
{
public:
    virtual ~LMFontChangeTarget() = default;

    virtual void changeFont(LMFontManager &manager) { Q_UNUSED(manager); }
    virtual void changeAttributes(LMFontManager &manager) { Q_UNUSED(manager); }
    // The colour of the text the changes would act on, which the text colour window opens
    // on; none to keep the colour it shows.
    virtual std::optional<QColor> textColor() const { return std::nullopt; }
};

#define LMFontChangeTarget_iid "org.lumora.LMFontChangeTarget"
Q_DECLARE_INTERFACE(LMFontChangeTarget, LMFontChangeTarget_iid)
