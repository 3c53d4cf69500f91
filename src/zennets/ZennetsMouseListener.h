#pragma once

#include "zennets/Yarvel.h"

#include <QPoint>

namespace mirvelo::zennets {

// Pointer motion is how the game is played: it colours the grey cell under the pointer on every
// board, turns the music on and off by where the pointer is, and leads the butterfly.
class Yarvel::ZennetsMouseListener {
public:
    explicit ZennetsMouseListener(Yarvel& yarvel) : yarvel(yarvel) {}
    void mouseMove(int x, int y);

private:
    void colour(int x, int y);
    void music(int x, int y);

    Yarvel& yarvel;
    QPoint prevPosition{0, 0};
};

} // namespace mirvelo::zennets
