// What one pointer move costs while a child colours the field on a 1920 x 1080 screen: the move
// arrives from the window system, opens the grey cell under the pointer and repaints it at once,
// then the queued redraw of the two squares paints, and the butterfly turns and jumps to the
// pointer. Every measured move opens a cell; no board is ever completed, so no closing sequence
// or final track takes a share.
//
// For instruction counts, run it under callgrind collecting only inside the measured moves:
//   valgrind --tool=callgrind --toggle-collect='*handleOneMove*' tests/bench_pointer

#include "PlayCourse.h"

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

using namespace mirvelo::zennets;

namespace {

constexpr int Levels = 12; // 58 measured moves each

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

// One whole move, from the window system's event to the end of the paint it leads to. Kept out
// of line so that callgrind can collect exactly this.
Q_NEVER_INLINE void handleOneMove(QWindow* window, QPoint inWindow, play::PaintRecorder& recorder)
{
    recorder.clear();
    QTest::mouseMove(window, inWindow);
    // The cell is repainted while the move is handled; the two squares follow as one paint.
    while (recorder.events < 2)
        QCoreApplication::processEvents();
}

// A new level of the field without jitter, started at once, as the next-level key does.
void nextLevel(PlayWindow& play)
{
    play::scriptDraws([](std::size_t) { return 0.5; });
    play.inside().resetGame();
    play.inside().flyIntro();
    mirvelo::util::Random::unscript();
}

} // namespace

class BenchPointer : public QObject {
    Q_OBJECT

private slots:
    void moveThatColoursACell();
};

void BenchPointer::moveThatColoursACell()
{
    PlayWindow play;
    QVERIFY(play::startCourse(play, std::make_unique<ZennetField>()));
    QWindow* window = play.window->windowHandle();
    QVERIFY(window);
    play::PaintRecorder recorder(play.yarvel);

    std::vector<double> cpu;
    std::vector<double> wall;
    for (int level = 0; level < Levels; ++level) {
        if (level > 0)
            nextLevel(play);
        QTest::qWait(20); // the flight's own repaints
        const Zennets& board = *play.inside().shown()->at(0, 0);
        QCOMPARE(board.getCountX() * board.getCountY(), 60);
        int grey = 59;
        for (int x = 0; x < board.getCountX() && grey > 1; ++x) {
            for (int y = 0; y < board.getCountY() && grey > 1; ++y) {
                if (board.getState(x, y))
                    continue;
                const QPoint inWindow = play.yarvel->mapTo(play.window, play::cellCentre(board, x, y));
                QElapsedTimer clock;
                clock.start();
                const double start = cpuMilliseconds();
                handleOneMove(window, inWindow, recorder);
                cpu.push_back(cpuMilliseconds() - start);
                wall.push_back(clock.nsecsElapsed() / 1e6);
                QVERIFY(board.getState(x, y));
                QCOMPARE(recorder.events, 2);
                --grey;
            }
        }
        QVERIFY(!board.done());
    }
    QCOMPARE(play.inside().runningOuttros(), 0);

    qInfo("%zu moves, CPU per move: median %.3f ms, mean %.3f ms, 90th percentile %.3f ms",
          cpu.size(), median(cpu), std::accumulate(cpu.begin(), cpu.end(), 0.0) / cpu.size(),
          percentile(cpu, 0.9));
    qInfo("wall time per move: median %.3f ms", median(wall));
    QTest::setBenchmarkResult(median(wall), QTest::WalltimeMilliseconds);
}

YARVEL_TEST_MAIN(BenchPointer, 1920, 1080)
#include "bench_pointer.moc"
