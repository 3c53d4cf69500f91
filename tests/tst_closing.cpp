// Closing sequences: a completed board covers itself with five coloured copies per cell, placed
// one at a time on the UI thread, each drawn into the buffer and shown at once; the level is
// over when every board has placed all of its copies. A sequence keeps to its own board when
// another layout is put on show, and ends cleanly with the play window.

#include "PlayCourse.h"

#include <QDir>

using namespace mirvelo::zennets;
using mirvelo::util::Random;
using play::drawsTaken;

namespace {

constexpr int Copies = 5; // per cell

int cells(const Zennets& board)
{
    return board.getCountX() * board.getCountY();
}

// Where the copies go: the draws for copy k are places[k % 4], x first. The extremes put copies
// against every side of the board.
const std::array<std::pair<double, double>, 4> places = {
    {{0.0, 0.0}, {0.999999, 0.25}, {0.25, 0.999999}, {0.6, 0.4}}};

double placeDraw(std::size_t i)
{
    const auto& place = places[(i / 2) % places.size()];
    return i % 2 == 0 ? place.first : place.second;
}

QRect copyRect(const QRect& bounds, int k)
{
    const auto& [r1, r2] = places[k % places.size()];
    return {bounds.x() + static_cast<int>(r1 * (bounds.width() - 120)),
            bounds.y() + static_cast<int>(r2 * (bounds.height() - 120)), 120, 120};
}

int threadsOfThisProcess()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

} // namespace

class TestClosing : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Random::unscript(); }

    void copiesCoverTheBoard_data();
    void copiesCoverTheBoard();
    void lastDoneOnlyOnceEveryBoardHasFinished_data();
    void lastDoneOnlyOnceEveryBoardHasFinished();
    void layoutWithoutBoards_data();
    void layoutWithoutBoards();
    void replacedLayoutGetsNoCopies_data();
    void replacedLayoutGetsNoCopies();
    void playWindowClosedDuringASequence_data();
    void playWindowClosedDuringASequence();
};

void TestClosing::copiesCoverTheBoard_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<int>("cellCount");
    QTest::newRow("framed bed") << "bed" << 12;
    QTest::newRow("field") << "field" << 20;
}

// A board of c cells places exactly 5 x c copies, two draws each (x first), inside the board,
// drawn into the buffer over what was there and shown as they come; then its thread ends.
void TestClosing::copiesCoverTheBoard()
{
    QFETCH(QString, course);
    QFETCH(int, cellCount);

    PlayWindow play;
    QVERIFY(play::startCourse(play, makeRule(course)));
    const std::shared_ptr<Zennets> board = play.inside().shown()->at(0, 0);
    QCOMPARE(cells(*board), cellCount);
    const QRect bounds = board->getBounds();

    play::scriptDraws(placeDraw);
    play::colourBoard(play, *board);
    QVERIFY(board->done());
    QVERIFY(!board->finalDone());
    QCOMPARE(play.inside().runningOuttros(), 1);
    const QImage before = play.inside().buffer().copy();
    play::PaintRecorder recorder(play.yarvel);

    QTRY_COMPARE_WITH_TIMEOUT(play.inside().runningOuttros(), 0, 30000);
    QVERIFY(board->finalDone());
    QCOMPARE(drawsTaken(), std::size_t(2 * Copies * cellCount));
    QVERIFY(play.inside().isLastDone());

    QImage expected = before;
    {
        QPainter gc(&expected);
        for (int k = 0; k < Copies * cellCount; ++k) {
            const QRect copy = copyRect(bounds, k);
            gc.drawImage(copy.topLeft(), play.yarvel->zennetImage[0]);
            QVERIFY2((QRegion(copy) - recorder.painted).isEmpty(), "a copy was never shown");
        }
    }
    QCOMPARE(play.inside().buffer(), expected);
}

void TestClosing::lastDoneOnlyOnceEveryBoardHasFinished_data()
{
    QTest::addColumn<QList<QPoint>>("order"); // (row, column) of the boards as completed
    QTest::addColumn<bool>("oneAtATime");      // each sequence ends before the next board is done

    QTest::newRow("reading order") << QList<QPoint>{{0, 0}, {0, 1}, {1, 0}, {1, 1}} << true;
    QTest::newRow("backwards") << QList<QPoint>{{1, 1}, {1, 0}, {0, 1}, {0, 0}} << true;
    QTest::newRow("criss-cross") << QList<QPoint>{{1, 0}, {0, 1}, {1, 1}, {0, 0}} << true;
    QTest::newRow("all running at once") << QList<QPoint>{{0, 1}, {1, 1}, {0, 0}, {1, 0}} << false;
}

// In the glade the level is over only when all four boards have placed all their copies,
// whatever the order in which they were completed.
void TestClosing::lastDoneOnlyOnceEveryBoardHasFinished()
{
    QFETCH(QList<QPoint>, order);
    QFETCH(bool, oneAtATime);

    PlayWindow play;
    QVERIFY(play::startCourse(play, std::make_unique<ZennetGlade>()));
    const auto layout = play.inside().shown();
    QVERIFY(!play.inside().isLastDone());

    for (qsizetype k = 0; k < order.size(); ++k) {
        const Zennets& board = *layout->at(order[k].x(), order[k].y());
        play::colourBoard(play, board);
        QVERIFY(board.done());
        QVERIFY(!play.inside().isLastDone());
        if (oneAtATime && k + 1 < order.size()) {
            QTRY_COMPARE_WITH_TIMEOUT(play.inside().runningOuttros(), 0, 30000);
            QVERIFY(board.finalDone());
            QVERIFY(!play.inside().isLastDone());
        }
    }
    QVERIFY(play.inside().isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(play.inside().isLastDone(), 30000);
    for (const QPoint& at : order)
        QVERIFY(layout->at(at.x(), at.y())->finalDone());
    QTRY_COMPARE_WITH_TIMEOUT(play.inside().runningOuttros(), 0, 5000);
}

void TestClosing::layoutWithoutBoards_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("empty layout") << false;
    QTest::newRow("missing layout") << true; // Backspace before any course
}

// A level without boards has nothing to finish and nothing left to close.
void TestClosing::layoutWithoutBoards()
{
    QFETCH(bool, missing);

    PlayWindow play;
    if (missing)
        QTest::keyRelease(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(play.inside().shown() == nullptr, missing);
    if (!missing)
        QCOMPARE(play.inside().shown()->rows(), 0);
    QVERIFY(!play.inside().isFinished());
    QVERIFY(play.inside().isLastDone());
}

void TestClosing::replacedLayoutGetsNoCopies_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<QPoint>("at");          // (row, column) of the completed board
    QTest::addColumn<QString>("replacement"); // "next level" or the new course
    QTest::addColumn<int>("newDraws");        // what the new layout and its flight draw

    QTest::newRow("next level of the bed") << "bed" << QPoint(0, 0) << "next level" << 24;
    QTest::newRow("glade chosen during the bed") << "bed" << QPoint(0, 0) << "glade" << 48 + 4;
    // The bed has no board at row 1, column 1.
    QTest::newRow("bed chosen during the glade") << "glade" << QPoint(1, 1) << "bed" << 24 + 4;
}

// When another layout is put on show while a sequence runs, the sequence finishes its own board
// without drawing over the new layout, and places nothing on it: the draws taken are exactly
// those of its own copies and of the new level.
void TestClosing::replacedLayoutGetsNoCopies()
{
    QFETCH(QString, course);
    QFETCH(QPoint, at);
    QFETCH(QString, replacement);
    QFETCH(int, newDraws);

    PlayWindow play;
    QVERIFY(play::startCourse(play, makeRule(course)));
    const std::shared_ptr<BoardLayout> old = play.inside().shown();
    const std::shared_ptr<Zennets> board = old->at(at.x(), at.y());
    const int copies = Copies * cells(*board);

    play::scriptDraws([](std::size_t) { return 0.5; });
    play::colourBoard(play, *board);
    QVERIFY(board->done());
    QTRY_VERIFY_WITH_TIMEOUT(drawsTaken() >= 10, 10000);
    QVERIFY(!board->finalDone());

    QImage bufferAtReplace;
    if (replacement == "next level") {
        play.inside().resetGame();
        bufferAtReplace = play.inside().buffer().copy();
    } else {
        play.yarvel->setRule(makeRule(replacement));
    }
    const std::shared_ptr<BoardLayout> shown = play.inside().shown();
    QVERIFY(shown != old);

    QTRY_VERIFY_WITH_TIMEOUT(board->finalDone(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(play.inside().runningOuttros(), 0, 5000);
    if (replacement != "next level")
        QTRY_VERIFY_WITH_TIMEOUT(play.inside().started(), 20000);
    QTest::qWait(50);
    QCOMPARE(drawsTaken(), std::size_t(2 * copies + newDraws));
    QVERIFY(!BoardLayout::anyBoard(shown.get(), [](int, int, Zennets& other) { return other.finalDone(); }));
    if (replacement == "next level") {
        QCOMPARE(play.inside().buffer(), bufferAtReplace);
    } else {
        // The buffer shows the new level as its boards stand, and nothing else.
        const QImage now = play.inside().buffer().copy();
        play.yarvel->paintBuffer(play.yarvel->rect());
        QCOMPARE(play.inside().buffer(), now);
    }
}

void TestClosing::playWindowClosedDuringASequence_data()
{
    QTest::addColumn<bool>("altF4");
    QTest::newRow("window deleted") << false;
    QTest::newRow("Alt+F4") << true;
}

// Closing the play window in the middle of a closing sequence ends it: no copy is placed after,
// its thread is let go rather than left waiting for the UI thread, and nothing hangs.
void TestClosing::playWindowClosedDuringASequence()
{
    QFETCH(bool, altF4);

    PlayWindow play;
    QVERIFY(play::startCourse(play, std::make_unique<ZennetBed>()));
    const std::shared_ptr<Zennets> board = play.inside().shown()->at(0, 0);
    play::scriptDraws([](std::size_t) { return 0.5; });
    play::colourBoard(play, *board);
    QTRY_VERIFY_WITH_TIMEOUT(drawsTaken() >= 10, 10000);
    QVERIFY(!board->finalDone());
    const int threads = threadsOfThisProcess(); // the sequence and the music watchdog among them

    if (altF4) {
        play.yarvel->disposeDisplay();
        QTRY_VERIFY(play.window.isNull());
    } else {
        delete play.window.data();
    }
    QVERIFY(play.window.isNull());
    const std::size_t taken = drawsTaken();
    QTest::qWait(100);
    QCOMPARE(drawsTaken(), taken);
    QVERIFY(!board->finalDone());
    QCOMPARE(play.log->calls.last(), QStringLiteral("destroyed"));
    QTRY_VERIFY(threadsOfThisProcess() <= threads - 2);
}

YARVEL_TEST_MAIN(TestClosing, 1024, 768)
#include "tst_closing.moc"
