#pragma once

#include <QImage>
#include <QString>

// A picture of the resources, drawn as "<name>.png" and at double resolution as
// "<name>@2x.png".
class LMResourcePicture
{
public:
    // The double-resolution drawing (device pixel ratio 2) on a device of more than one
    // pixel per unit, when there is one; else the standard drawing.
    static QImage load(const QString &name, double devicePixelRatio);
};
