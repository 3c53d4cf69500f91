#include "zennets/ZennetsMouseListener.h"

#include "util/SoundTrack.h"
#include "util/Sprite.h"
#include "zennets/BoardLayout.h"

namespace mirvelo::zennets {

void Yarvel::ZennetsMouseListener::mouseMove(int x, int y)
{
    if (yarvel.started) {
        colour(x, y);
        music(x, y);
    }
    // The butterfly leaves the old square and appears in the new one.
    yarvel.update(x - 75, y - 75, 150, 150);
    yarvel.update(prevPosition.x() - 75, prevPosition.y() - 75, 150, 150);
    prevPosition = QPoint(x, y);
    if (yarvel.butterfly)
        yarvel.butterfly->moveTo(x, y);
}

// Every board is examined: where boards meet, one move can colour a cell on each.
void Yarvel::ZennetsMouseListener::colour(int x, int y)
{
    BoardLayout::anyBoard(yarvel.zennets.get(), [&](int row, int column, Zennets& board) {
        const auto cell = board.getIndices(x, y);
        if (!cell || board.getState(cell->x(), cell->y()))
            return false;
        board.setStateTrue(cell->x(), cell->y());
        yarvel.paintBuffer(board.getZennetBounds(cell->x(), cell->y()));
        if (board.done()) {
            if (yarvel.isFinished())
                yarvel.gameSound->start(FINAL_TRACK_FILENAME);
            yarvel.startOuttro(row, column, yarvel.zennets->at(row, column));
        }
        return false;
    });
}

// The game track plays while the pointer is over a board that wants music; once the level is
// complete the music plays wherever the pointer is.
void Yarvel::ZennetsMouseListener::music(int x, int y)
{
    const bool inside = BoardLayout::anyBoard(
        yarvel.zennets.get(), [&](int, int, Zennets& board) { return board.needMusic(x, y); });
    util::SoundTrack& sound = *yarvel.gameSound;
    if ((inside && !sound.isPlaing()) || yarvel.isFinished() || yarvel.isLastDone())
        sound.resume();
    else if (!inside && sound.isPlaing())
        sound.suspend();
}

bool Yarvel::isFinished() const
{
    const BoardLayout* layout = zennets.get();
    if (!layout || layout->rows() == 0)
        return false;
    int finished = 0;
    BoardLayout::anyBoard(layout, [&](int, int, Zennets& board) {
        finished += board.done() ? 1 : 0;
        return false;
    });
    return finished == layout->rows() * layout->columns(0);
}

} // namespace mirvelo::zennets
