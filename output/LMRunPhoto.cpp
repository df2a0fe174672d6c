#include "LMRunPhoto.h"

#include "LMPhotoSnapshot.h"

#include <QFileInfo>

LMRunPhoto LMRunPhoto::fromSnapshot(LMPhotoSnapshot snapshot, int longEdge)
{
    const QString path = snapshot.path();
    const QSize pixelSize = snapshot.photoSize().toSize();
    return {path, [snapshot = std::move(snapshot), longEdge] { return snapshot.composeForSave(longEdge); }, pixelSize};
}

QString LMRunPhoto::fileName() const
{
    return QFileInfo(path).fileName();
}
