#pragma once

namespace mirvelo::util {

// A surface that a game paints in fragments.
class GameBoard {
public:
    virtual ~GameBoard() = default;
    virtual void paintFragment(int x, int y, int width, int height) = 0;
};

} // namespace mirvelo::util
