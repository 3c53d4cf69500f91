// Pointer motion during play: the grey cell under the pointer turns coloured, completed boards
// start their closing sequences and the completed level its final track, the music follows the
// pointer on and off the boards, the canvas is asked to redraw around the old and the new
// pointer position, and the butterfly heads for the pointer.

#include "PlayCourse.h"

#include <map>

using namespace mirvelo::zennets;
using mirvelo::util::Random;
using play::moveTo;

namespace {

// Which cells of a board are open.
QList<bool> cellStates(const Zennets& board)
{
    QList<bool> states;
    for (int x = 0; x < board.getCountX(); ++x)
        for (int y = 0; y < board.getCountY(); ++y)
            states << board.getState(x, y);
    return states;
}

// What the buffer holds over an open cell that no other cell or copy overlaps.
QImage openCellLook(const QColor& background, const QImage& picture)
{
    QImage look(picture.size(), QImage::Format_ARGB32_Premultiplied);
    look.fill(background);
    QPainter gc(&look);
    gc.drawImage(0, 0, picture);
    return look;
}

// The music control's calls made while the canvas handles one move.
QStringList musicCalls(PlayWindow& play, QPoint p)
{
    const qsizetype before = play.log->calls.size();
    moveTo(play.yarvel, p);
    return play.log->calls.mid(before);
}

} // namespace

class TestPointer : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Random::unscript(); }

    void colouring_data();
    void colouring();
    void pointerIsInThePixelItsPositionFallsIn_data();
    void pointerIsInThePixelItsPositionFallsIn();
    void overlappingCellsOneWinnerPerMove_data();
    void overlappingCellsOneWinnerPerMove();
    void nothingIsColouredBeforeTheLevelHasStarted();
    void completedBoardsStartClosingAndTheLastTheFinalTrack();
    void bedMusicFollowsTheFrame();
    void fieldMusicPlaysEverywhere();
    void emptyLevelResumesAtEveryMove();
    void redrawsAroundNewAndPreviousPosition_data();
    void redrawsAroundNewAndPreviousPosition();
};

void TestPointer::colouring_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("colours");

    QTest::newRow("bed, grey cell") << "bed" << "grey cell" << true;
    QTest::newRow("bed, coloured cell") << "bed" << "coloured cell" << false;
    QTest::newRow("bed, frame") << "bed" << "frame" << false;
    QTest::newRow("field, grey cell") << "field" << "grey cell" << true;
    QTest::newRow("field, gap between cells") << "field" << "gap" << false;
    QTest::newRow("field, beside the board") << "field" << "beside" << false;
}

// One move opens the grey cell under the pointer, repaints it in the buffer at once and leaves
// everything else as it was.
void TestPointer::colouring()
{
    QFETCH(QString, course);
    QFETCH(QString, where);
    QFETCH(bool, colours);

    PlayWindow play;
    QVERIFY(play::startCourse(play, makeRule(course)));
    Zennets& board = *play.inside().shown()->at(0, 0);
    const QRect bounds = board.getBounds();

    // The flight opened the middle cell of the lowest row.
    const int openX = board.getCountX() / 2;
    const int openY = board.getCountY() - 1;
    QVERIFY(board.getState(openX, openY));
    QVERIFY(!board.getState(0, 0));
    const QRect first = board.getZennetBounds(0, 0);
    QPoint p;
    if (where == "grey cell")
        p = first.center();
    else if (where == "coloured cell")
        p = play::cellCentre(board, openX, openY);
    else if (where == "frame")
        p = QPoint(bounds.x() + 3, bounds.y() + 3); // inside the board, outside every cell
    else if (where == "gap")
        p = QPoint(first.x() + first.width() + 5, first.center().y());
    else
        p = QPoint(bounds.x() - 10, bounds.y() + 10);
    QVERIFY(board.getIndices(p.x(), p.y()).has_value() == (where.contains("cell")));

    const QList<bool> before = cellStates(board);
    const QImage bufferBefore = play.inside().buffer().copy();
    play::PaintRecorder recorder(play.yarvel);
    moveTo(play.yarvel, p);

    QList<bool> expected = before;
    if (colours)
        expected[0] = true; // cell [0][0]
    QCOMPARE(cellStates(board), expected);
    if (colours) {
        const QColor background = course == "bed" ? play.yarvel->bedColor[0] : play.yarvel->background;
        QCOMPARE(play.inside().buffer().copy(first), openCellLook(background, play.yarvel->zennetImage[0]));
        // Shown while the move is handled, not left to a later paint.
        QVERIFY((QRegion(first) - recorder.painted).isEmpty());
    } else {
        QCOMPARE(play.inside().buffer(), bufferBefore);
        QCOMPARE(recorder.events, 0);
    }
    QVERIFY(!board.done());
    QCOMPARE(play.inside().runningOuttros(), 0);
}

void TestPointer::pointerIsInThePixelItsPositionFallsIn_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("colours"); // cell [0][0]

    // The bed's cell [0][0] spans x 272..391 and y 204..323; cells [1][0] and [0][1] adjoin it.
    QTest::newRow("0.4 left of its first column") << QPointF(271.6, 260) << false;
    QTest::newRow("0.6 into its last column") << QPointF(391.6, 260) << true;
    QTest::newRow("0.4 above its first row") << QPointF(330, 203.6) << false;
    QTest::newRow("0.6 into its last row") << QPointF(330, 323.6) << true;
}

// A position between pixels belongs to the pixel it falls in, so the edges of a cell do not
// move by a pixel with the input system's fractions.
void TestPointer::pointerIsInThePixelItsPositionFallsIn()
{
    QFETCH(QPointF, pointer);
    QFETCH(bool, colours);

    PlayWindow play;
    QVERIFY(play::startCourse(play, std::make_unique<ZennetBed>()));
    Zennets& board = *play.inside().shown()->at(0, 0);
    QCOMPARE(board.getZennetBounds(0, 0), QRect(272, 204, 120, 120));
    QList<bool> expected = cellStates(board);
    expected[0] = colours;

    moveTo(play.yarvel, pointer);
    QCOMPARE(cellStates(board), expected);
}

void TestPointer::overlappingCellsOneWinnerPerMove_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QList<QPoint>>("under");
    QTest::addColumn<QPoint>("winner");

    // Cells of the field's jittered grid (see the test): [0][0] spans x 198..317, y 142..261;
    // [1][0] x 271..390, y 142..261; [0][1] x 198..317, y 215..334; [1][1] lies clear of them.
    QTest::newRow("two columns") << QPoint(280, 150) << QList<QPoint>{{0, 0}, {1, 0}} << QPoint(1, 0);
    QTest::newRow("two rows") << QPoint(200, 220) << QList<QPoint>{{0, 0}, {0, 1}} << QPoint(0, 1);
    QTest::newRow("column before row")
        << QPoint(280, 220) << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}} << QPoint(1, 0);
}

// Where jittered cells overlap, the higher column wins, then the higher row; a move opens at
// most one cell of a board, so the same move again opens nothing although grey cells lie under
// the pointer.
void TestPointer::overlappingCellsOneWinnerPerMove()
{
    QFETCH(QPoint, pointer);
    QFETCH(QList<QPoint>, under);
    QFETCH(QPoint, winner);

    // The field at 1024 x 768 is a 5 x 4 grid from (151, 95) with a pitch of 144; the draws go
    // last column first, last row first, x before y. 0.99 pushes a cell 35 pixels right (down),
    // 0.0 pulls it 36 pixels left (up); the rest stay on the grid, and so does the flight.
    const auto draw = [](int x, int y, bool vertical) { return ((4 - x) * 4 + (3 - y)) * 2 + (vertical ? 1 : 0); };
    const std::map<std::size_t, double> jitter = {
        {draw(0, 0, false), 0.99}, {draw(0, 0, true), 0.99}, {draw(1, 0, false), 0.0},
        {draw(1, 0, true), 0.99},  {draw(0, 1, false), 0.99}, {draw(0, 1, true), 0.0},
        {draw(1, 1, false), 0.99}, {draw(1, 1, true), 0.99}};

    PlayWindow play;
    play::scriptDraws([&](std::size_t i) { return jitter.contains(i) ? jitter.at(i) : 0.5; });
    play.yarvel->setRule(std::make_unique<ZennetField>());
    QVERIFY(QTest::qWaitFor([&] { return play.inside().started(); }, 20000));
    Random::unscript();
    Zennets& board = *play.inside().shown()->at(0, 0);
    QCOMPARE(board.getZennetBounds(0, 0), QRect(198, 142, 120, 120));
    QCOMPARE(board.getZennetBounds(1, 0), QRect(271, 142, 120, 120));
    QCOMPARE(board.getZennetBounds(0, 1), QRect(198, 215, 120, 120));
    QCOMPARE(board.getZennetBounds(1, 1), QRect(342, 286, 120, 120));
    for (const QPoint& cell : under)
        QVERIFY(board.getZennetBounds(cell.x(), cell.y()).contains(pointer));

    moveTo(play.yarvel, pointer);
    for (const QPoint& cell : under)
        QCOMPARE(board.getState(cell.x(), cell.y()), cell == winner);
    const QList<bool> afterFirst = cellStates(board);
    moveTo(play.yarvel, pointer + QPoint(1, 1));
    QCOMPARE(cellStates(board), afterFirst);
}

// Between the choice of a course and the end of its intro flight the pointer only moves the
// butterfly: no cell opens and the music is left alone.
void TestPointer::nothingIsColouredBeforeTheLevelHasStarted()
{
    PlayWindow play;
    play.yarvel->setRule(std::make_unique<ZennetBed>()); // its flight stays queued
    QVERIFY(!play.inside().started());
    const Zennets& board = *play.inside().shown()->at(0, 0);
    const qsizetype calls = play.log->calls.size();
    for (int x = 0; x < board.getCountX(); ++x)
        moveTo(play.yarvel, play::cellCentre(board, x, 0));
    moveTo(play.yarvel, QPoint(5, 5)); // off the frame
    QCOMPARE(cellStates(board), QList<bool>(board.getCountX() * board.getCountY(), false));
    QCOMPARE(play.log->calls.size(), calls);
}

// In the glade every completed board starts a closing sequence of its own; the board that
// completes the level first starts the final track, which then plays on at every move.
void TestPointer::completedBoardsStartClosingAndTheLastTheFinalTrack()
{
    PlayWindow play;
    QVERIFY(play::startCourse(play, std::make_unique<ZennetGlade>()));
    const auto layout = play.inside().shown();
    const QString finalTrack = calls::open("music\\final.wav");

    // Nothing here lets the event loop run, so no sequence can end before the checks.
    const QList<QPoint> order = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
    for (int k = 0; k < order.size(); ++k) {
        const Zennets& board = *layout->at(order[k].x(), order[k].y());
        // Colour all but the last grey cell, then complete the board with one more move.
        QPoint last;
        for (int x = 0; x < board.getCountX(); ++x)
            for (int y = 0; y < board.getCountY(); ++y)
                if (!board.getState(x, y)) {
                    if (!last.isNull())
                        moveTo(play.yarvel, last);
                    last = play::cellCentre(board, x, y);
                }
        QVERIFY(!board.done());
        QCOMPARE(play.inside().runningOuttros(), k);
        const QStringList made = musicCalls(play, last);
        QVERIFY(board.done());
        QCOMPARE(play.inside().runningOuttros(), k + 1);
        if (k + 1 < order.size()) {
            QVERIFY(!play.inside().isFinished());
            QVERIFY(!made.contains(finalTrack));
        } else {
            QVERIFY(play.inside().isFinished());
            // start opens and plays the final track; the finished level then resumes it.
            QCOMPARE(made, (QStringList{finalTrack, calls::play, calls::play}));
        }
    }
    QCOMPARE(musicCalls(play, QPoint(700, 500)), QStringList{calls::play});
    QCOMPARE(play.log->calls.count(finalTrack), 1);
}

// The bed's board has a frame: the game track pauses at the first move off the framed area and
// plays again at the first move back on it. Once the board is complete the final track plays
// wherever the pointer goes.
void TestPointer::bedMusicFollowsTheFrame()
{
    PlayWindow play;
    QVERIFY(play::startCourse(play, std::make_unique<ZennetBed>()));
    const Zennets& board = *play.inside().shown()->at(0, 0);
    const QRect b = board.getBounds();
    QCOMPARE(b, QRect(256, 192, 512, 384));
    QVERIFY(play.inside().gameSound().isPlaing());

    const QStringList none;
    const QStringList resume{calls::play};
    const QStringList suspend{calls::suspend};
    QCOMPARE(musicCalls(play, play::cellCentre(board, 0, 0)), none);
    QCOMPARE(musicCalls(play, QPoint(b.x() + b.width(), b.center().y())), suspend); // right edge is off
    QCOMPARE(musicCalls(play, QPoint(20, 20)), none);
    QCOMPARE(musicCalls(play, b.topLeft()), resume); // on the frame
    QCOMPARE(musicCalls(play, QPoint(b.x() + 3, b.center().y())), none);
    QCOMPARE(musicCalls(play, QPoint(b.center().x(), b.y() + b.height())), suspend); // bottom edge
    QCOMPARE(musicCalls(play, QPoint(b.x() - 1, b.y())), none);
    QCOMPARE(musicCalls(play, QPoint(b.x() + b.width() - 1, b.y() + b.height() - 1)), resume);
    QVERIFY(!play.inside().isFinished());

    // Complete the board; from then on the pointer no longer pauses the music.
    QVERIFY(play::colourBoard(play, board) > 0);
    QVERIFY(board.done());
    QCOMPARE(musicCalls(play, QPoint(20, 20)), resume);
    QCOMPARE(musicCalls(play, QPoint(1000, 700)), resume);
    QCOMPARE(musicCalls(play, b.center()), resume);
    // Still so once the closing sequence has ended.
    QTRY_VERIFY_WITH_TIMEOUT(play.inside().isLastDone(), 20000);
    QCOMPARE(musicCalls(play, QPoint(20, 20)), resume);
}

// The field's board has no frame, so the pointer is always over it: a move anywhere resumes
// music that was suspended (as Esc does) and leaves playing music alone.
void TestPointer::fieldMusicPlaysEverywhere()
{
    PlayWindow play;
    QVERIFY(play::startCourse(play, std::make_unique<ZennetField>()));
    QCOMPARE(musicCalls(play, QPoint(5, 5)), QStringList());
    play.inside().gameSound().suspend();
    QCOMPARE(musicCalls(play, QPoint(1020, 5)), QStringList{calls::play});
    QCOMPARE(musicCalls(play, QPoint(5, 760)), QStringList());
}

// A level without boards (a key pressed after the title menu was closed without a course) is
// over from the start: every move resumes the music, though no track was ever opened.
void TestPointer::emptyLevelResumesAtEveryMove()
{
    PlayWindow play;
    play.inside().resetGame();
    play.inside().flyIntro();
    QVERIFY(play.inside().started());
    QCOMPARE(play.inside().shown()->rows(), 0);
    const qsizetype before = play.log->calls.size();
    moveTo(play.yarvel, QPoint(100, 100));
    moveTo(play.yarvel, QPoint(900, 600));
    QCOMPARE(play.log->calls.mid(before), (QStringList{calls::play, calls::play}));
}

void TestPointer::redrawsAroundNewAndPreviousPosition_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QRegion>("redrawn");

    const auto square = [](int x, int y) { return QRegion(x - 75, y - 75, 150, 150); };
    // Before any course, on the empty layout.
    QTest::newRow("first move after start-up")
        << false << QList<QPoint>{{500, 400}} << (square(500, 400) + square(0, 0));
    QTest::newRow("second move") << false << QList<QPoint>{{500, 400}, {620, 300}}
                                 << (square(620, 300) + square(500, 400));
    QTest::newRow("into the corner") << false << QList<QPoint>{{900, 700}, {1023, 767}}
                                     << (square(1023, 767) + square(900, 700));
    // During a level, over the bed's frame where nothing is coloured.
    QTest::newRow("playing") << true << QList<QPoint>{{300, 300}, {259, 195}}
                             << (square(259, 195) + square(300, 300));
}

// A move asks the toolkit to redraw the 150 x 150 squares around the new and the previous
// pointer position: marked for a later paint, not painted while the move is handled. The
// butterfly, whose target is now the pointer, jumps there at that paint.
void TestPointer::redrawsAroundNewAndPreviousPosition()
{
    QFETCH(bool, started);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QRegion, redrawn);

    PlayWindow play;
    if (started)
        QVERIFY(play::startCourse(play, std::make_unique<ZennetBed>()));
    QTest::qWait(20);
    for (qsizetype i = 0; i + 1 < moves.size(); ++i) {
        moveTo(play.yarvel, moves[i]);
        QTest::qWait(20);
    }
    const qsizetype calls = play.log->calls.size();
    play::PaintRecorder recorder(play.yarvel);
    moveTo(play.yarvel, moves.last());
    QCOMPARE(recorder.events, 0);
    QTRY_VERIFY(recorder.events > 0);
    QTest::qWait(20);
    QCOMPARE(recorder.painted, redrawn & play.yarvel->rect());
    QCOMPARE(play.inside().butterfly().getPosition(), moves.last());
    if (!started) // before a level only the redraws and the butterfly
        QCOMPARE(play.log->calls.size(), calls);
}

YARVEL_TEST_MAIN(TestPointer, 1024, 768)
#include "tst_pointer.moc"
