#pragma once

#include "LMFileTypes.h"

#include <QString>

// What the options view holds when a save starts; read once, fixed for the run.
struct LMSaveOptions {
    bool keepFileName = true;  // the check box: each file keeps its photo's name
    QString commonName;        // the name field's text, or its placeholder when empty
    int formatIndex = 0;       // the selected item of the format list (LMFileTypes::saveFormats())
    // JPEG photos saved as JPEG at their size keep every block outside their watermarks.
    bool keepJpegQuality = true;

    // The selected format's item text, used as the file extension.
    QString saveType() const { return LMFileTypes::saveFormat(formatIndex).extension; }
};
