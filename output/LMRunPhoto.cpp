#include "LMRunPhoto.h"

#include "LMPhotoSnapshot.h"

#include <QFileInfo>

LMRunPhoto LMRunPhoto::fromSnapshot(LMPhotoSnapshot snapshot, int longEdge)
{
    const QString path = snapshot.path();
    const QSize pixelSize = snapshot.photoSize().toSize();
    auto shared = std::make_shared<const LMPhotoSnapshot>(std::move(snapshot));
    return {path, [shared, longEdge] { return shared->composeForSave(longEdge); }, pixelSize, shared};
}

QString LMRunPhoto::fileName() const
{
    return QFileInfo(path).fileName();
}
