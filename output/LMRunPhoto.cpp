#include "LMRunPhoto.h"

#include "LMPhotoSnapshot.h"

#include <QFileInfo>

LMRunPhoto LMRunPhoto::fromSnapshot(LMPhotoSnapshot snapshot)
{
    const QString path = snapshot.path();
    const QSize pixelSize = snapshot.photoSize().toSize();
    return {path, [snapshot = std::move(snapshot)] { return snapshot.composeForSave(); }, pixelSize};
}

QString LMRunPhoto::fileName() const
{
    return QFileInfo(path).fileName();
}
