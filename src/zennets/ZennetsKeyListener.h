#pragma once

#include "zennets/Yarvel.h"

class QKeyEvent;

namespace mirvelo::zennets {

// The keys of play: Esc for the title menu, Alt+F4 to quit, and once the level is over,
// Backspace for the previous level and any other key for the next one. Keys act on release.
class Yarvel::ZennetsKeyListener {
public:
    explicit ZennetsKeyListener(Yarvel& yarvel) : yarvel(yarvel) {}
    void keyReleased(const QKeyEvent& e);

private:
    Yarvel& yarvel;
};

} // namespace mirvelo::zennets
