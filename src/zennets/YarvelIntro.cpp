// The intro flight that starts every level: the butterfly flies in from a screen edge to a cell
// on the outer side of a board and colours it.
#include "zennets/Yarvel.h"

#include "util/Random.h"
#include "util/SoundTrack.h"
#include "util/Sprite.h"
#include "zennets/BoardLayout.h"

#include <QCursor>

#include <chrono>
#include <thread>

namespace mirvelo::zennets {

using util::Random;

void Yarvel::intro()
{
    // Queued for the UI thread: it runs once the caller's event handling is over, and not at
    // all once the canvas is gone.
    QMetaObject::invokeMethod(this, [this] { flyIntro(); }, Qt::QueuedConnection);
}

QString Yarvel::getNextTrackName()
{
    return GAME_TRACK_FILENAME[trackIndex++ % GAME_TRACK_FILENAME.size()];
}

// The pointer goes where the butterfly is on the screen, wherever the window system put the
// canvas, so that the next move carries on from there.
void Yarvel::resetCursorPosition()
{
    QCursor::setPos(mapToGlobal(butterfly->getPosition()));
}

void Yarvel::flyIntro()
{
    const BoardLayout* layout = zennets.get();
    const int rows = layout ? layout->rows() : 0;
    if (rows > 0) {
        butterfly->setVisible(false);
        paintBuffer(rect());
        update();
        gameSound->start(getNextTrackName());

        const bool horizontal = Random::random() > 0.5;
        const bool nearEdge = Random::random() > 0.5;
        const double r3 = Random::random();
        const double r4 = Random::random();
        int row = 0;
        int column = 0;
        if (horizontal) {
            row = static_cast<int>(r3 * rows);
            column = nearEdge ? 0 : layout->columns(row) - 1;
        } else {
            row = nearEdge ? 0 : rows - 1;
            column = static_cast<int>(r3 * layout->columns(row));
        }
        Zennets& board = *layout->at(row, column);
        // A screen too small for a single cell leaves the board empty: there is nowhere to
        // fly, but the butterfly must not stay hidden, as it is the child's only pointer.
        if (board.getCountX() == 0 || board.getCountY() == 0) {
            butterfly->setVisible(true);
        } else {
            int cx = 0;
            int cy = 0;
            if (horizontal) {
                cx = nearEdge ? 0 : board.getCountX() - 1;
                cy = static_cast<int>(r4 * board.getCountY());
            } else {
                cx = static_cast<int>(r4 * board.getCountX());
                cy = nearEdge ? 0 : board.getCountY() - 1;
            }
            const int centreX = board.getZennetCenterX(cx, cy);
            const int centreY = board.getZennetCenterY(cx, cy);
            const QPoint start = horizontal ? QPoint(nearEdge ? 0 : width(), centreY)
                                            : QPoint(centreX, nearEdge ? 0 : height());

            butterfly->setRange(2.0);
            butterfly->setPosition(start.x(), start.y());
            butterfly->moveTo(centreX, centreY);
            butterfly->setVisible(true);
            // The flight keeps the UI thread: pointer, keys and closing sequences wait for it.
            while (butterfly->getDistance(centreX, centreY) > 10.0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                paintBuffer(butterfly->getClipRectangle());
            }
            board.setStateTrue(cx, cy);
            paintBuffer(board.getZennetBounds(cx, cy));
            resetCursorPosition();
        }
    }
    butterfly->setRange(0.0);
    started = true;
}

} // namespace mirvelo::zennets
