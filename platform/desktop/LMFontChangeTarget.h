#pragma once

#include <QObject>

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
};

#define LMFontChangeTarget_iid "org.lumora.LMFontChangeTarget"
Q_DECLARE_INTERFACE(LMFontChangeTarget, LMFontChangeTarget_iid)
