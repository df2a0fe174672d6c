#pragma once

#include "LMImageItemDataItem.h"

// Sets up a photo's watermarks directly, for tests and benchmarks that compose or draw a
// photo outside a document (in the application only LMPhotoDocument changes them).
struct LMPhotoItemTestPeer {
    static void setArrWaterObj(LMImageItemDataItem &photo, const LMWatermarkList &list) { photo.setArrWaterObj(list); }
    // As a change of the watermarks made behind the document's back would.
    static void raiseRevision(LMImageItemDataItem &photo) { photo.raiseRevision(); }
};
