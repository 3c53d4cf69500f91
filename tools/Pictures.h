#pragma once

#include <QImage>
#include <QString>

namespace mirvelo::tools {

// The pictures, drawn with QPainter (a QGuiApplication must exist).
QImage drawTitle();     // 500 x 400, 8-bit palette, opaque
QImage drawButterfly(); // 80 x 80, ARGB, head toward the top edge
QImage drawZenno(int number); // number 1..4: 120 x 120, ARGB

// Writes title.png, butterfly.png and zenno1.png .. zenno4.png into dir.
void writePictures(const QString& dir);

// Renders a review sheet: the title under the six menu buttons, the butterfly turned several
// ways, and the four pictures coloured and in the game's grey on the game's background.
void writeContactSheet(const QString& file);

} // namespace mirvelo::tools
