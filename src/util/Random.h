#pragma once

#include <cstddef>
#include <vector>

namespace mirvelo::util {

// The game's one source of chance: uniform doubles in [0, 1), seeded from the clock the first
// time it is used, so that every game lays out its boards and flights differently.
class Random {
public:
    static double random();

    // Tests hand over the values that the next draws return, in order; once they are used up,
    // the clock-seeded generator takes over again.
    static void script(std::vector<double> values);
    static std::size_t scriptedLeft();
    static void unscript();

private:
    Random() = delete;
};

} // namespace mirvelo::util
