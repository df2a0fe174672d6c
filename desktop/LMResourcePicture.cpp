#include "LMResourcePicture.h"

QImage LMResourcePicture::load(const QString &name, double devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        QImage doubled(QStringLiteral(":/%1@2x.png").arg(name));
        if (!doubled.isNull()) {
            doubled.setDevicePixelRatio(2.0);
            return doubled;
        }
    }
    return QImage(QStringLiteral(":/%1.png").arg(name));
}
