// The keys of play: Esc for the title menu, Alt+F4 to quit, and once a level has ended,
// Backspace for the level before and any other key for the next one.

#include "YarvelTest.h"

#include "zennets/Zennets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <memory>

using namespace mirvelo::zennets;

namespace {

const QSize Display(640, 480);
const QColor Background(217, 221, 117);
const QColor FrameColour(10, 137, 22);
// The bed course's board colours, level by level.
const QColor BedColour[] = {QColor(200, 221, 117), QColor(217, 200, 117), QColor(217, 221, 100)};
// Left of the bed's first column of cells, inside its frame: the board's own colour.
const QPoint BedColourSpot(Display.width() / 4 + 10, Display.height() / 2);
// On the left side of the bed's frame.
const QPoint BedFrameSpot(Display.width() / 4, Display.height() / 2);

// Where play stands when a key is let go.
enum class Moment {
    StartUp,          // no course chosen yet
    LevelInProgress,  // grey cells left
    CopiesStillComing, // every cell coloured, the closing sequence still running
    LevelDone,        // every closing copy placed
};

// The music control was asked to play this track.
bool trackStarted(const PlayWindow& play, const char* track)
{
    return play.log->calls.contains(calls::open(QString::fromLatin1(track)));
}

qsizetype tracksStarted(const PlayWindow& play)
{
    return std::count_if(play.log->calls.cbegin(), play.log->calls.cend(), [](const QString& c) {
        return c.startsWith(QStringLiteral("invoke 2010"));
    });
}

// What the play canvas asked of the music control, leaving out the watchdog's own checks.
QStringList musicRequests(const PlayWindow& play)
{
    QStringList asked = play.log->calls;
    asked.removeAll(calls::readState);
    return asked;
}

// Colours every grey cell of the shown level by moving the pointer over it, as a child does.
void colourByPointer(PlayWindow& play)
{
    BoardLayout::anyBoard(play.inside().shown().get(), [&](int, int, Zennets& board) {
        for (int x = 0; x < board.getCountX(); ++x) {
            for (int y = 0; y < board.getCountY(); ++y) {
                if (board.getState(x, y))
                    continue;
                const QPointF at(board.getZennetCenterX(x, y), board.getZennetCenterY(x, y));
                QMouseEvent move(QEvent::MouseMove, at, play.yarvel->mapToGlobal(at),
                                 Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(play.yarvel, &move);
            }
        }
        return false;
    });
}

// Brings play to the moment: the first level of the bed course, unless at start-up.
bool reach(PlayWindow& play, Moment moment)
{
    // A track that plays, so that the music watchdog has nothing to restart.
    play.control->playState = 2;
    if (moment == Moment::StartUp)
        return true;
    play.yarvel->setRule(std::make_unique<ZennetBed>());
    if (!flownIn(play))
        return false;
    auto inside = play.inside();
    switch (moment) {
    case Moment::LevelInProgress:
        return !inside.isFinished() && !inside.isLastDone();
    case Moment::CopiesStillComing:
        colourByPointer(play);
        return inside.isFinished() && inside.runningOuttros() > 0 && !inside.isLastDone();
    case Moment::LevelDone:
        finishLevel(play);
        return inside.isLastDone();
    case Moment::StartUp:
        break;
    }
    return false;
}

// The canvas as it must look with this layout on show.
QImage lookOf(const BoardLayout* layout)
{
    QImage look(Display, QImage::Format_ARGB32_Premultiplied);
    look.fill(Background);
    QPainter gc(&look);
    BoardLayout::anyBoard(layout, [&](int, int, Zennets& board) {
        board.paintFragment(gc, QRect(QPoint(0, 0), Display), 0, 0);
        return false;
    });
    return look;
}

// Whether the board still draws its frame in its own colour: a board whose resources were
// freed has none left to draw with.
bool drawsItsFrame(const Zennets& board)
{
    QImage canvas(Display, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter gc(&canvas);
    // The frame is drawn whatever the area; one off the board leaves out the cells and
    // closing copies that could lie over it.
    board.paintFragment(gc, QRect(0, 0, 1, 1), 0, 0);
    gc.end();
    return canvas.pixelColor(BedFrameSpot) == FrameColour;
}

} // namespace

Q_DECLARE_METATYPE(Moment)

class TestKeys : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void escapeSuspendsTheMusicAndShowsTheMenu_data();
    void escapeSuspendsTheMusicAndShowsTheMenu();
    void altF4EndsTheProgram_data();
    void altF4EndsTheProgram();
    void keysWaitForTheLevelToEnd_data();
    void keysWaitForTheLevelToEnd();
    void anyOtherKeyStartsTheNextLevel_data();
    void anyOtherKeyStartsTheNextLevel();
    void backspaceSwitchesBetweenTheLevels();
    void backspaceBeforeAnyCourse();
    void keysWaitForAnUnfinishedLevelShownAgain();
    void keyAfterBackspaceLaysOutTheLevelAfterTheCurrentOne();
    void aHeldKeyActsOnce_data();
    void aHeldKeyActsOnce();
};

void TestKeys::cleanup()
{
    settle();
}

void TestKeys::escapeSuspendsTheMusicAndShowsTheMenu_data()
{
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("start-up") << Moment::StartUp << Qt::KeyboardModifiers();
    QTest::newRow("level in progress") << Moment::LevelInProgress << Qt::KeyboardModifiers();
    QTest::newRow("Alt held") << Moment::LevelInProgress << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("copies still coming, Shift held")
        << Moment::CopiesStillComing << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("level done, Ctrl held")
        << Moment::LevelDone << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestKeys::escapeSuspendsTheMusicAndShowsTheMenu()
{
    QFETCH(Moment, moment);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    PlayWindow play;
    QVERIFY(reach(play, moment));
    auto inside = play.inside();
    const auto shown = inside.shown();
    const auto current = inside.current();
    const auto history = inside.history();
    const bool started = inside.started();
    const qsizetype calls = play.log->calls.size();

    release(play.yarvel, Qt::Key_Escape, modifiers);

    QCOMPARE(play.log->calls.mid(calls), QStringList({calls::suspend}));
    const QList<QWidget*> menus = shownMenus(play);
    QCOMPARE(menus.size(), 1);
    QVERIFY(menuHasTheKeys(menus.first()));
    // The level behind the menu keeps its state.
    QCOMPARE(inside.shown(), shown);
    QCOMPARE(inside.current(), current);
    QCOMPARE(inside.history(), history);
    QCOMPARE(inside.started(), started);
    if (moment == Moment::CopiesStillComing) // and its closing sequence goes on
        QVERIFY(QTest::qWaitFor([&] { return inside.isLastDone(); }, 10000));
    QCOMPARE(shownMenus(play).size(), 1);
}

void TestKeys::altF4EndsTheProgram_data()
{
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("start-up") << Moment::StartUp << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("level in progress")
        << Moment::LevelInProgress << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("copies still coming, Shift held too")
        << Moment::CopiesStillComing
        << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier);
    QTest::newRow("level done, Ctrl held too")
        << Moment::LevelDone << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ControlModifier);
}

void TestKeys::altF4EndsTheProgram()
{
    QFETCH(Moment, moment);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    PlayWindow play;
    QVERIFY(reach(play, moment));
    const auto current = play.inside().current();

    release(play.yarvel, Qt::Key_F4, modifiers);
    QVERIFY(!play.window->isVisible());
    // Not taken for the next level on its way out.
    QCOMPARE(play.inside().current(), current);
    settle();

    QVERIFY(!play.window);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    const qsizetype stopped = play.log->calls.indexOf(calls::stop);
    QVERIFY(stopped >= 0);
    QVERIFY(stopped < play.log->calls.indexOf(QStringLiteral("destroyed")));
}

void TestKeys::keysWaitForTheLevelToEnd_data()
{
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
        {"Shift alone", Qt::Key_Shift, Qt::NoModifier},
        {"F4 without Alt", Qt::Key_F4, Qt::NoModifier},
    };
    for (const auto& k : keys) {
        QTest::addRow("grey cells left, %s", k.name)
            << Moment::LevelInProgress << int(k.key) << k.modifiers;
        QTest::addRow("copies still coming, %s", k.name)
            << Moment::CopiesStillComing << int(k.key) << k.modifiers;
    }
}

void TestKeys::keysWaitForTheLevelToEnd()
{
    QFETCH(Moment, moment);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    PlayWindow play;
    QVERIFY(reach(play, moment));
    auto inside = play.inside();
    const auto current = inside.current();
    const auto history = inside.history();

    release(play.yarvel, Qt::Key(key), modifiers);
    QCOMPARE(inside.shown(), current);
    QCOMPARE(inside.current(), current);
    QCOMPARE(inside.history(), history);

    // The key is dropped, not kept: once the level has ended, it takes a key let go anew.
    if (moment == Moment::LevelInProgress)
        colourByPointer(play);
    QVERIFY(QTest::qWaitFor([&] { return inside.isLastDone(); }, 10000));
    QCOMPARE(inside.shown(), current);
    QCOMPARE(inside.current(), current);

    release(play.yarvel, Qt::Key(key), modifiers);
    if (key == Qt::Key_Backspace) {
        QCOMPARE(inside.shown(), history);
        QCOMPARE(inside.current(), current);
    } else {
        QVERIFY(inside.current() != current);
        QCOMPARE(inside.history(), current);
    }
}

void TestKeys::anyOtherKeyStartsTheNextLevel_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers();
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << Qt::KeyboardModifiers();
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << Qt::KeyboardModifiers();
    QTest::newRow("Alt alone, still reported held")
        << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier);
    // Alt let go before F4.
    QTest::newRow("F4 without Alt") << int(Qt::Key_F4) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+F4") << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestKeys::anyOtherKeyStartsTheNextLevel()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    PlayWindow play;
    QVERIFY(reach(play, Moment::LevelDone));
    auto inside = play.inside();
    const auto done = inside.current();
    QVERIFY(trackStarted(play, "music\\track1.wav"));

    release(play.yarvel, Qt::Key(key), modifiers);
    QVERIFY(!inside.started());
    QVERIFY(inside.current() != done);
    QCOMPARE(inside.shown(), inside.current());
    QCOMPARE(inside.history(), done);
    QVERIFY(shownMenus(play).isEmpty());

    // Its intro flight starts the next track and the level.
    QVERIFY(flownIn(play));
    QVERIFY(trackStarted(play, "music\\track2.wav"));
    QCOMPARE(inside.buffer().pixelColor(BedColourSpot), BedColour[1]);
    int opened = 0;
    BoardLayout::anyBoard(inside.current().get(), [&](int, int, Zennets& board) {
        for (int x = 0; x < board.getCountX(); ++x)
            for (int y = 0; y < board.getCountY(); ++y)
                opened += board.getState(x, y) ? 1 : 0;
        return false;
    });
    QCOMPARE(opened, 1);
    QVERIFY(play.window);
}

void TestKeys::backspaceSwitchesBetweenTheLevels()
{
    PlayWindow play;
    QVERIFY(reach(play, Moment::LevelDone));
    auto inside = play.inside();
    const auto first = inside.current();
    const auto startUp = inside.history(); // the empty level of no course
    QVERIFY(startUp);

    // The whole canvas shows the level before: here no board at all.
    const QStringList asked = musicRequests(play);
    release(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(inside.shown(), startUp);
    QCOMPARE(inside.buffer(), lookOf(startUp.get()));
    QCOMPARE(inside.buffer().pixelColor(BedFrameSpot), Background);

    release(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(inside.shown(), first);
    QCOMPARE(inside.buffer(), lookOf(first.get()));
    // Nothing else changes: the level, its start and the music stay as they were.
    QCOMPARE(inside.current(), first);
    QCOMPARE(inside.history(), startUp);
    QVERIFY(inside.started());
    QCOMPARE(musicRequests(play), asked);

    // A level later, Backspace shows the finished first level as it was left, and back again.
    release(play.yarvel, Qt::Key_Space);
    QVERIFY(flownIn(play));
    finishLevel(play);
    const auto second = inside.current();
    QVERIFY(lookOf(first.get()) != lookOf(second.get()));
    release(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(inside.shown(), first);
    QCOMPARE(inside.buffer(), lookOf(first.get()));
    release(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(inside.shown(), second);
    QCOMPARE(inside.buffer(), lookOf(second.get()));
}

// The title menu at start-up was closed with Esc: there is no level before, and the levels of
// no course have no boards.
void TestKeys::backspaceBeforeAnyCourse()
{
    PlayWindow play;
    auto inside = play.inside();
    const auto empty = inside.current();
    QVERIFY(!inside.history());
    const QImage background = lookOf(nullptr);

    release(play.yarvel, Qt::Key_Backspace);
    QVERIFY(!inside.shown());
    QCOMPARE(inside.buffer(), background);
    QVERIFY(inside.isLastDone());
    release(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(inside.shown(), empty);
    QCOMPARE(inside.buffer(), background);

    release(play.yarvel, Qt::Key_Space);
    QVERIFY(inside.current() != empty);
    QCOMPARE(inside.current()->rows(), 0);
    QCOMPARE(inside.history(), empty);
    // Its intro flight has no board to fly to and no music to start.
    QVERIFY(flownIn(play));
    QCOMPARE(tracksStarted(play), 0);
    QCOMPARE(inside.buffer(), background);
}

// A course chosen in the middle of a level leaves that level unfinished; Backspace shows it
// again once the new level is over. Then every key but Esc and Alt+F4 waits for the level on
// show to end, however finished the current one is.
void TestKeys::keysWaitForAnUnfinishedLevelShownAgain()
{
    PlayWindow play;
    QVERIFY(reach(play, Moment::LevelInProgress));
    auto inside = play.inside();
    const auto unfinished = inside.current();
    play.yarvel->setRule(std::make_unique<ZennetBed>());
    QVERIFY(flownIn(play));
    finishLevel(play);
    const auto current = inside.current();
    release(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(inside.shown(), unfinished);

    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Space}) {
        release(play.yarvel, key);
        QCOMPARE(inside.shown(), unfinished);
        QCOMPARE(inside.current(), current);
    }

    finishLevel(play); // the level on show
    release(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(inside.shown(), current);
}

void TestKeys::keyAfterBackspaceLaysOutTheLevelAfterTheCurrentOne()
{
    PlayWindow play;
    QVERIFY(reach(play, Moment::LevelDone));
    auto inside = play.inside();
    std::weak_ptr<BoardLayout> first = inside.current();
    const std::shared_ptr<Zennets> firstBoard = first.lock()->at(0, 0);
    release(play.yarvel, Qt::Key_Space);
    QVERIFY(flownIn(play));
    finishLevel(play);
    const auto second = inside.current();

    release(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(inside.shown(), first.lock());
    release(play.yarvel, Qt::Key_Space);

    // The third level, not the second again; the second becomes the level before, and the
    // first, which was on show, is freed.
    QCOMPARE(inside.history(), second);
    QCOMPARE(inside.shown(), inside.current());
    QVERIFY(first.expired());
    QVERIFY(!drawsItsFrame(*firstBoard));
    QVERIFY(drawsItsFrame(*second->at(0, 0)));
    QVERIFY(flownIn(play));
    QCOMPARE(inside.buffer().pixelColor(BedColourSpot), BedColour[2]);
    QVERIFY(trackStarted(play, "music\\track3.wav"));
}

void TestKeys::aHeldKeyActsOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers();
    QTest::newRow("Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
    QTest::newRow("Alt+F4") << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::AltModifier);
}

void TestKeys::aHeldKeyActsOnce()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    PlayWindow play;
    QVERIFY(reach(play, Moment::LevelDone));
    auto inside = play.inside();
    const auto current = inside.current();
    const auto history = inside.history();
    const QStringList asked = musicRequests(play);

    // While the key is held, its repeated releases do nothing.
    for (int i = 0; i < 3; ++i)
        release(play.yarvel, Qt::Key(key), modifiers, true);
    settle();
    QVERIFY(play.window);
    QVERIFY(play.window->isVisible());
    QCOMPARE(inside.shown(), current);
    QCOMPARE(inside.current(), current);
    QVERIFY(shownMenus(play).isEmpty());
    QCOMPARE(musicRequests(play), asked);

    // Let go, it acts once.
    release(play.yarvel, Qt::Key(key), modifiers);
    switch (key) {
    case Qt::Key_Space:
        QCOMPARE(inside.history(), current);
        QVERIFY(flownIn(play));
        QCOMPARE(tracksStarted(play), 2);
        break;
    case Qt::Key_Backspace:
        QCOMPARE(inside.shown(), history);
        break;
    case Qt::Key_Escape:
        QCOMPARE(play.log->count(calls::suspend), asked.count(calls::suspend) + 1);
        QCOMPARE(shownMenus(play).size(), 1);
        break;
    case Qt::Key_F4:
        settle();
        QVERIFY(!play.window);
        break;
    }
}

YARVEL_TEST_MAIN(TestKeys, 640, 480)
#include "tst_keys.moc"
