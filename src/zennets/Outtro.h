#pragma once

#include "zennets/Yarvel.h"

#include <atomic>
#include <memory>
#include <stop_token>
#include <thread>

namespace mirvelo::zennets {

// A completed board's closing sequence: a thread of its own places the board's coloured copies,
// one every 10 ms, each placed and drawn on the UI thread.
class Yarvel::Outtro {
public:
    // Starts at once. board is the one at [bedX][bedY] of the layout shown when it completed.
    Outtro(Yarvel& yarvel, int bedX, int bedY, std::shared_ptr<Zennets> board);
    ~Outtro(); // asks the thread to stop and waits the moment it takes

    bool ended() const { return over; }

private:
    void run(std::stop_token stop);
    void placeCopy(); // on the UI thread

    Yarvel& yarvel;
    const int bedX; // row of the board in its layout
    const int bedY; // column
    const std::shared_ptr<Zennets> board;
    std::atomic<bool> over{false};
    std::jthread thread; // last: starts once everything above is set
};

} // namespace mirvelo::zennets
