#pragma once

#include <QRectF>
#include <QTransform>

// Turns the plane by degree counterclockwise about rect's centre, in a y-up space (photo
// space or view space). Compositing passes whole degrees; the canvas the exact angle.
QTransform lmRotateTransform(const QRectF &rect, double degree);

// The angle compositing draws at: whole degrees, truncated toward zero, of the angle reduced
// to one turn; 0 for a non-finite angle.
int lmComposedDegree(double degree);
