#include "zennets/Outtro.h"

#include "zennets/BoardLayout.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace mirvelo::zennets {

Yarvel::Outtro::Outtro(Yarvel& yarvel, int bedX, int bedY, std::shared_ptr<Zennets> board)
    : yarvel(yarvel)
    , bedX(bedX)
    , bedY(bedY)
    , board(std::move(board))
    , thread([this](std::stop_token stop) { run(stop); })
{
}

Yarvel::Outtro::~Outtro()
{
    thread.request_stop();
}

void Yarvel::Outtro::run(std::stop_token stop)
{
    std::mutex pauseLock;
    std::condition_variable_any pause;
    while (!stop.stop_requested() && !board->finalDone()) {
        if (!yarvel.uiGate.syncExec([this] { placeCopy(); }, stop))
            break; // the canvas is gone
        std::unique_lock guard(pauseLock);
        pause.wait_for(guard, stop, std::chrono::milliseconds(10), [] { return false; });
    }
    over = true;
}

// The sequence finishes its own board even when another layout has been put on show meanwhile
// (a new course, say): it then records the copies without drawing them over the other layout,
// so that the board is complete when Backspace shows it again.
void Yarvel::Outtro::placeCopy()
{
    if (board->finalDone())
        return;
    const BoardLayout* shown = yarvel.zennets.get();
    const bool onShow = shown && bedX < shown->rows() && bedY < shown->columns(bedX)
                        && shown->at(bedX, bedY) == board;
    board->addFinalZennet(onShow ? yarvel.bufferGC.get() : nullptr);
}

void Yarvel::startOuttro(int bedX, int bedY, std::shared_ptr<Zennets> board)
{
    std::erase_if(outtros, [](const auto& outtro) { return outtro->ended(); });
    outtros.push_back(std::make_unique<Outtro>(*this, bedX, bedY, std::move(board)));
}

bool Yarvel::isLastDone() const
{
    return !BoardLayout::anyBoard(zennets.get(),
                                  [](int, int, Zennets& board) { return !board.finalDone(); });
}

} // namespace mirvelo::zennets
