#pragma once

#include <QPoint>

namespace mirvelo::util {

// Where a sprite heads next.
class Trajectory {
public:
    virtual ~Trajectory() = default;
    // Writes the next target point into p.
    virtual void getNextPoint(QPoint& p) = 0;
};

} // namespace mirvelo::util
