#include "LMRunPhoto.h"

#include "LMPhotoSnapshot.h"

#include <QFileInfo>

LMRunPhoto LMRunPhoto::fromSnapshot(LMPhotoSnapshot snapshot)
{
    const QString path = snapshot.path();
    const QSize pixelSize = snapshot.photoSize().toSize();
    auto shared = std::make_shared<const LMPhotoSnapshot>(std::move(snapshot));
    return {path, [shared] { return shared->composeForSave(); }, pixelSize, shared};
}

QString LMRunPhoto::fileName() const
{
    return QFileInfo(path).fileName();
}
