#include "util/EmptyCursor.h"

#include <QBitmap>

namespace mirvelo::util {

QCursor EmptyCursor::createCursor()
{
    // In Qt's convention a pixel with bitmap 0 and mask 0 is transparent on every platform
    // (bitmap 1 with mask 0 would invert the screen on Windows and is undefined elsewhere).
    QBitmap bitmap(1, 1);
    bitmap.clear();
    QBitmap mask(1, 1);
    mask.clear();
    return QCursor(bitmap, mask, 0, 0);
}

} // namespace mirvelo::util
