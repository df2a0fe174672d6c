#pragma once

#include <QString>

// What the options view holds when a save starts; read once, fixed for the run.
struct LMSaveOptions {
    bool keepFileName = true;  // the check box: each file keeps its photo's name
    QString commonName;        // the name field's text, or its placeholder when empty
    int formatIndex = 0;       // index into LMPublicResource::saveTypes()
    QString saveType;          // the format's item text, used as the file extension
};
