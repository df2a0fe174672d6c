#pragma once

#include <QSizeF>
#include <QtGlobal>

// What the enabled state of every action and control follows from, and the rules that
// derive it. The controller fills it in from its own state and its parts.
struct LMActionState {

    qint64 photoCount = 0;
    bool photoShown = false;
    // The shown photo's header gave a size: it can be drawn and zoomed.
    bool shownReadable = false;
    double shownScale = 1.0;
    qint64 shownWatermarkCount = 0;
    // The parameter controls of the picked watermark: a text watermark has the text tab's
    // (font, save to template) and the common ones, an image watermark the common ones.
    bool commonParameters = false;
    bool textParameters = false;
    // A text is edited in place: its font can change while the other parameters are off.
    bool textFontOnly = false;
    bool saveRunning = false;
    bool textTemplateSelected = false;
    bool imageTemplateSelected = false;

    struct Enabled {
        bool shareMenuItems = false; // share to Facebook, share to Twitter
        bool saveMenuItem = false;
        bool clearMenuItem = false;
        bool addMenuItems = false;   // Add Files, Add Folders
        bool listButtons = false;    // share, save, clear
        bool zoomOut = false;
        bool zoomIn = false;
        bool oneToOneAndFit = false;
        bool applyToAll = false;
        bool commonParameters = false;
        bool saveToTextTemplate = false;
        bool textFont = false;
        bool textTemplateTable = false;
        bool applyTextTemplate = false;
        bool addImageWatermark = false;
        bool applyImageTemplate = false;
        bool deleteItem = false;     // Edit > Delete
        bool selectAll = false;      // Edit > Select All
        bool newText = false;        // Edit > New Text Watermark
        bool operator==(const Enabled &) const = default;
    };

    Enabled enabled() const;
    // Zoom out stops at the single-precision value of 0.2, zoom in at 2.0.
    static bool canZoomOut(double scale);
    static bool canZoomIn(double scale);
    // A photo whose header could not be read has no pixels to show.
    static bool isReadable(const QSizeF &photoSize);
};
