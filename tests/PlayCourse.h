#pragma once

// Playing a course the way a child does, for the tests and benchmarks of pointer play and
// closing sequences: the shared random source held to known values, a course started from its
// first level, pointer moves and the areas the canvas paints.

#include "YarvelTest.h"

#include "util/Random.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <functional>
#include <utility>
#include <vector>

namespace play {

// Every script hands the random source this many values, so that the number of draws taken
// since can be read back from what is left.
constexpr std::size_t Scripted = 512;

// Scripts value(i) for the i-th draw from now on.
inline void scriptDraws(const std::function<double(std::size_t)>& value)
{
    std::vector<double> values(Scripted);
    for (std::size_t i = 0; i < Scripted; ++i)
        values[i] = value(i);
    mirvelo::util::Random::script(std::move(values));
}

inline std::size_t drawsTaken()
{
    return Scripted - mirvelo::util::Random::scriptedLeft();
}

// A pointer move over the canvas, handled at once; nothing queued runs meanwhile. The input
// system may report positions between pixels.
inline void moveTo(QWidget* canvas, QPointF p)
{
    QMouseEvent event(QEvent::MouseMove, p, canvas->mapToGlobal(p),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &event);
}

// Starts a course as its menu button does and waits for its intro flight to end. Every draw is
// 0.5, so the boards lie on their grid without jitter, and the flight opens the middle cell of
// the lowest row of cells of the middle board of the lowest row of boards (the lower right
// board in the glade). The random source is left unscripted.
inline bool startCourse(PlayWindow& play, std::unique_ptr<mirvelo::zennets::YarvelRule> course)
{
    scriptDraws([](std::size_t) { return 0.5; });
    play.yarvel->setRule(std::move(course));
    const bool started = QTest::qWaitFor([&] { return play.inside().started(); }, 20000);
    mirvelo::util::Random::unscript();
    QTest::qWait(20); // the repaints the flight left queued
    return started;
}

inline QPoint cellCentre(const mirvelo::zennets::Zennets& board, int x, int y)
{
    return {board.getZennetCenterX(x, y), board.getZennetCenterY(x, y)};
}

// Moves the pointer once over each grey cell of a jitter-free board, which colours them all.
// Answers how many moves it took.
inline int colourBoard(PlayWindow& play, const mirvelo::zennets::Zennets& board)
{
    int moves = 0;
    for (int x = 0; x < board.getCountX(); ++x)
        for (int y = 0; y < board.getCountY(); ++y)
            if (!board.getState(x, y)) {
                moveTo(play.yarvel, cellCentre(board, x, y));
                ++moves;
            }
    return moves;
}

// Gathers the areas of the paint events that the canvas receives.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* canvas) : canvas(canvas) { canvas->installEventFilter(this); }

    void clear()
    {
        painted = QRegion();
        events = 0;
    }

    QRegion painted;
    int events = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == canvas && event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++events;
        }
        return false;
    }

private:
    QWidget* canvas;
};

} // namespace play
