#pragma once

#include <memory>

namespace mirvelo::zennets {

class BoardLayout;
class Yarvel;

// What every level of a course looks like. A course is a cycle of `count` levels; `game` is the
// level laid out last, -1 before the first.
class YarvelRule {
public:
    virtual ~YarvelRule() = default;

    // Advances to the next level of the cycle and lays it out for a screen of width x height.
    std::shared_ptr<BoardLayout> getNextRule(Yarvel& yarvel, int width, int height);

protected:
    explicit YarvelRule(int count) : count(count) {}
    virtual std::shared_ptr<BoardLayout> getRule(Yarvel& yarvel, int width, int height, int game) = 0;

private:
    int game = -1;
    const int count;
};

// The rule before any course is chosen: levels without boards.
class EmptyRule : public YarvelRule {
public:
    EmptyRule() : YarvelRule(0) {}
protected:
    std::shared_ptr<BoardLayout> getRule(Yarvel&, int, int, int) override;
};

// One framed board in the middle of the screen.
class ZennetBed : public YarvelRule {
public:
    ZennetBed() : YarvelRule(4) {}
protected:
    std::shared_ptr<BoardLayout> getRule(Yarvel& yarvel, int width, int height, int game) override;
};

// One large board over most of the screen, in the canvas's own colour.
class ZennetField : public YarvelRule {
public:
    ZennetField() : YarvelRule(4) {}
protected:
    std::shared_ptr<BoardLayout> getRule(Yarvel& yarvel, int width, int height, int game) override;
};

// Four boards, one per quarter of the screen, each with another of the four pictures.
class ZennetGlade : public YarvelRule {
public:
    ZennetGlade() : YarvelRule(4) {}
protected:
    std::shared_ptr<BoardLayout> getRule(Yarvel& yarvel, int width, int height, int game) override;
};

} // namespace mirvelo::zennets
