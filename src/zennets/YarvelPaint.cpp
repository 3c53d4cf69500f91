// How the play canvas reaches the screen: everything is composed off-screen, and only
// paintControl puts pixels on the window, by copying from the screen layer.
#include "zennets/Yarvel.h"

#include "util/Sprite.h"
#include "zennets/BoardLayout.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace mirvelo::zennets {

void Yarvel::paintControl(QPainter* gc, int x, int y, int width, int height)
{
    const int left = x > 0 ? x : 0;
    const int top = y > 0 ? y : 0;
    // A negative origin moves to 0 without shortening the extent: copying more of the buffer
    // than was asked for is harmless, as the buffer always holds the current picture.
    const QRect area(left, top, std::min(width, buffer.width() - left),
                     std::min(height, buffer.height() - top));
    const bool copies = area.width() > 0 && area.height() > 0;

    if (copies) {
        screenGC->setCompositionMode(QPainter::CompositionMode_Source);
        screenGC->drawImage(area.topLeft(), buffer, area);
        screenGC->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    butterfly->draw(*screenGC); // the butterfly takes exactly one step per call
    if (!copies)
        return;
    if (gc) {
        if (eventRegion.isEmpty())
            gc->drawImage(area.topLeft(), screen, area);
        else
            copyScreen(*gc, eventRegion & area);
    } else {
        // Qt paints a widget only inside its paint event: repaint at once, and let that paint
        // event copy the area as it is now.
        flushArea = area;
        repaint(area);
        flushArea = QRect();
    }
}

void Yarvel::paintEvent(QPaintEvent* event)
{
    QPainter gc(this);
    if (flushArea.isNull()) {
        const QRect r = event->rect();
        eventRegion = event->region();
        paintControl(&gc, r.x(), r.y(), r.width(), r.height());
        eventRegion = QRegion();
        return;
    }
    copyScreen(gc, event->region() & flushArea);

    // Qt joins the damage still waiting (the squares a pointer move asked for, say) to our own
    // repaint. Left to the toolkit it would be joined to the next one again, and while closing
    // copies appear every 10 ms the butterfly would not show where it is; so it is painted by
    // a paintControl of its own as soon as this event is over.
    const QRegion rest = event->region() - flushArea;
    if (rest.isEmpty())
        return;
    const bool queued = !pendingDamage.isEmpty();
    pendingDamage += rest;
    if (queued)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QRect area = pendingDamage.boundingRect();
            pendingDamage = QRegion();
            paintControl(nullptr, area.x(), area.y(), area.width(), area.height());
        },
        Qt::QueuedConnection);
}

// Qt clips a paint event's painter to the event's region. Where that is not one rectangle (the
// two squares of a pointer move, or damage joined to our own repaint), its raster engine cuts a
// copy of 96 rows or more into bands for its thread pool and waits for them: a hand-over between
// threads at every pointer move that costs more than the copy itself. Clipped to one rectangle
// of the region at a time, each part is a plain copy on this thread.
void Yarvel::copyScreen(QPainter& gc, const QRegion& region)
{
    for (const QRect& part : region) {
        gc.setClipRect(part);
        gc.drawImage(part.topLeft(), screen, part);
    }
    gc.setClipping(false);
}

void Yarvel::paintBuffer(const QRect& area)
{
    // The boards draw the cells that meet the area whole. Held to the area, a cell's parts
    // outside it are not blended over themselves again (its soft edges would darken at every
    // repaint), so the buffer stays what one paint of the whole canvas would make.
    bufferGC->setClipRect(area);
    // Every board clears its own part of the area in its own colour, so the canvas colour goes
    // only where no board lies: on a large screen each pass over the whole canvas counts.
    QRegion uncovered(area);
    BoardLayout::anyBoard(zennets.get(), [&](int, int, Zennets& board) {
        uncovered -= board.getBounds();
        return false;
    });
    for (const QRect& part : uncovered)
        bufferGC->fillRect(part, background);
    BoardLayout::anyBoard(zennets.get(), [&](int, int, Zennets& board) {
        board.paintFragment(*bufferGC, area, 0, 0);
        return false;
    });
    bufferGC->setClipping(false); // closing copies draw into the buffer too
    paintControl(nullptr, area.x(), area.y(), area.width(), area.height());
}

} // namespace mirvelo::zennets
