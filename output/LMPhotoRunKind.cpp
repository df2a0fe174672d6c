#include "LMPhotoRunKind.h"

bool LMPhotoRunKind::takes(qint64) const
{
    return true;
}

void LMPhotoRunKind::runStarts(const QList<LMRunPhoto> &) {}

void LMPhotoRunKind::abandon(qint64) {}
