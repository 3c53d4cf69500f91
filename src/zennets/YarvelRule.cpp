#include "zennets/YarvelRule.h"

#include "zennets/BoardLayout.h"
#include "zennets/Yarvel.h"

namespace mirvelo::zennets {

std::shared_ptr<BoardLayout> YarvelRule::getNextRule(Yarvel& yarvel, int width, int height)
{
    game = game < count - 1 ? game + 1 : 0;
    return getRule(yarvel, width, height, game);
}

std::shared_ptr<BoardLayout> EmptyRule::getRule(Yarvel&, int, int, int)
{
    return std::make_shared<BoardLayout>();
}

std::shared_ptr<BoardLayout> ZennetBed::getRule(Yarvel& yarvel, int w, int h, int game)
{
    auto board = std::make_shared<Zennets>(&yarvel, yarvel.zennetImage[game],
                                           QRect(w / 4, h / 4, w / 2, h / 2),
                                           yarvel.bedColor[game], true);
    return std::make_shared<BoardLayout>(std::vector<BoardLayout::Row>{{board}});
}

std::shared_ptr<BoardLayout> ZennetField::getRule(Yarvel& yarvel, int w, int h, int game)
{
    auto board = std::make_shared<Zennets>(&yarvel, yarvel.zennetImage[game],
                                           QRect(w / 10, h / 10, (8 * w) / 10, (8 * h) / 10),
                                           yarvel.background, false);
    return std::make_shared<BoardLayout>(std::vector<BoardLayout::Row>{{board}});
}

std::shared_ptr<BoardLayout> ZennetGlade::getRule(Yarvel& yarvel, int w, int h, int game)
{
    const int hw = w / 2;
    const int hh = h / 2;
    // Built in reading order: each board takes its random numbers as it is made.
    auto quarter = [&](int x, int y, int picture) {
        const int i = picture % 4;
        return std::make_shared<Zennets>(&yarvel, yarvel.zennetImage[i], QRect(x, y, hw, hh),
                                         yarvel.bedColor[i], false);
    };
    auto topLeft = quarter(0, 0, game);
    auto topRight = quarter(hw, 0, game + 1);
    auto bottomLeft = quarter(0, hh, game + 2);
    auto bottomRight = quarter(hw, hh, game + 3);
    return std::make_shared<BoardLayout>(
        std::vector<BoardLayout::Row>{{topLeft, topRight}, {bottomLeft, bottomRight}});
}

} // namespace mirvelo::zennets
