#pragma once

#include <QCursor>

namespace mirvelo::util {

// The pointer that shows nothing: the butterfly takes its place on the screen.
class EmptyCursor {
public:
    // A new 1 x 1 pointer with its hot spot at (0, 0), invisible over any background.
    static QCursor createCursor();

private:
    EmptyCursor() = delete;
};

} // namespace mirvelo::util
