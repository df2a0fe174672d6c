#pragma once

#include "LMComposeMark.h"
#include "LMPhotoSnapshot.h"

#include <vector>

// The inside of a snapshot, shared by the snapshot and the compositor.
struct LMPhotoSnapshot::Data {
    QString path;
    QSizeF photoSize;
    std::vector<LMComposeMark> marks;
};
