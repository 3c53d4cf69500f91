// Rules, courses and level layouts on a 1024 x 768 display: where each course puts
// its boards, the level cycle, the glade's picture rotation, fresh boards for every level, and
// how the layouts move from current to history and are freed.

#include "CanvasTest.h"

using namespace canvastest;
using mirvelo::zennets::EmptyRule;
using mirvelo::zennets::ZennetBed;
using mirvelo::zennets::ZennetField;
using mirvelo::zennets::ZennetGlade;

namespace {

const QSize DisplaySize(1024, 768);
const QColor Frame(10, 137, 22);

QList<QRect> boundsOf(const std::shared_ptr<BoardLayout>& layout)
{
    QList<QRect> bounds;
    for (const auto& board : boardsOf(layout))
        bounds << board->getBounds();
    return bounds;
}

// A pixel of the board that no cell and no frame covers: it shows the board's background.
std::optional<QPoint> gapPixel(const Zennets& board)
{
    const QRect inner = board.getBounds().adjusted(3, 3, -3, -3);
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            bool free = true;
            for (int cx = 0; cx < board.getCountX() && free; ++cx)
                for (int cy = 0; cy < board.getCountY() && free; ++cy)
                    free = !board.getZennetBounds(cx, cy).contains(x, y);
            if (free)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

// The picture a board is tiled with, told by opening its cell (0, 0), which lies above every
// other cell, and matching what it paints against the four pictures.
int pictureOf(Zennets& board, const std::array<QImage, 4>& pictures)
{
    board.setStateTrue(0, 0);
    const QImage painted = paintedAlone(board, DisplaySize);
    return colouredPictureAt(painted, board.getZennetBounds(0, 0), pictures);
}

} // namespace

class TestRules : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void boardsAreLaidOutByCourse_data();
    void boardsAreLaidOutByCourse();
    void boardsHaveTheCoursesLook_data();
    void boardsHaveTheCoursesLook();
    void coursesCycleThroughFourLevels_data();
    void coursesCycleThroughFourLevels();
    void gladeRotatesItsPictures_data();
    void gladeRotatesItsPictures();
    void gladeBoardsTakeTheirDrawsInReadingOrder();
    void emptyRuleGivesANewEmptyLayoutEveryTime();
    void everyResetBuildsFreshBoards();
    void layoutsMoveFromCurrentToHistory();
    void atMostTwoLayoutsAreAlive();
    void resetWhileHistoryIsShownShowsTheNewLevel();
    void choosingTheSameCourseAgainStartsAtLevelZero();
};

void TestRules::cleanup()
{
    mirvelo::util::Random::unscript();
}

void TestRules::boardsAreLaidOutByCourse_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QList<QRect>>("bounds"); // in reading order

    QTest::newRow("bed") << "bed" << DisplaySize << QList<QRect>{QRect(256, 192, 512, 384)};
    QTest::newRow("field: 8 x 1024 / 10, not 8 x 102")
        << "field" << DisplaySize << QList<QRect>{QRect(102, 76, 819, 614)};
    QTest::newRow("glade") << "glade" << DisplaySize
                           << QList<QRect>{QRect(0, 0, 512, 384), QRect(512, 0, 512, 384),
                                           QRect(0, 384, 512, 384), QRect(512, 384, 512, 384)};
    QTest::newRow("empty") << "empty" << DisplaySize << QList<QRect>{};
    QTest::newRow("bed, odd size") << "bed" << QSize(1025, 769)
                                   << QList<QRect>{QRect(256, 192, 512, 384)};
    QTest::newRow("field, odd size") << "field" << QSize(1025, 769)
                                     << QList<QRect>{QRect(102, 76, 820, 615)};
    // Column 1024 and row 768 lie outside every board.
    QTest::newRow("glade, odd size")
        << "glade" << QSize(1025, 769)
        << QList<QRect>{QRect(0, 0, 512, 384), QRect(512, 0, 512, 384), QRect(0, 384, 512, 384),
                        QRect(512, 384, 512, 384)};
}

void TestRules::boardsAreLaidOutByCourse()
{
    QFETCH(QString, course);
    QFETCH(QSize, screen);
    QFETCH(QList<QRect>, bounds);
    PlayWindow play;
    auto inside = play.inside();

    // Straight from the rule, for any screen size.
    auto rule = makeRule(course);
    const auto layout = rule->getNextRule(*play.yarvel, screen.width(), screen.height());
    QVERIFY(layout);
    QCOMPARE(boundsOf(layout), bounds);
    const int side = course == "glade" ? 2 : course == "empty" ? 0 : 1;
    QCOMPARE(layout->rows(), side);
    for (int row = 0; row < layout->rows(); ++row)
        QCOMPARE(layout->columns(row), side);

    // Through the play canvas, for the display's size.
    if (screen == DisplaySize) {
        play.yarvel->setRule(makeRule(course));
        QCOMPARE(boundsOf(inside.shown()), bounds);
    }
}

void TestRules::boardsHaveTheCoursesLook_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<bool>("framed");

    QTest::newRow("bed") << "bed" << true;
    QTest::newRow("field") << "field" << false;
    QTest::newRow("glade") << "glade" << false;
}

// The bed's board is framed and has bedColor[level]; the field's has the canvas background; the
// glade's quarter i has bedColor[i] of the picture it shows.
void TestRules::boardsHaveTheCoursesLook()
{
    QFETCH(QString, course);
    QFETCH(bool, framed);
    PlayWindow play;
    Yarvel& yarvel = *play.yarvel;
    auto rule = makeRule(course);
    for (int level = 0; level < 4; ++level) {
        const auto layout = rule->getNextRule(yarvel, DisplaySize.width(), DisplaySize.height());
        const auto boards = boardsOf(layout);
        for (std::size_t quarter = 0; quarter < boards.size(); ++quarter) {
            Zennets& board = *boards[quarter];
            const int picture = course == "glade" ? (level + int(quarter)) % 4 : level;
            const QColor expected = course == "field" ? yarvel.background : yarvel.bedColor[picture];
            const QImage painted = paintedAlone(board, DisplaySize);
            const auto gap = gapPixel(board);
            QVERIFY2(gap, "no pixel of the board is free of cells");
            QCOMPARE(painted.pixelColor(*gap), expected);
            // A framed board wants music only over itself, the others everywhere.
            QCOMPARE(board.needMusic(0, 0), !framed);
            QCOMPARE(board.needMusic(board.getBounds().center().x(), board.getBounds().center().y()),
                     true);
            const QRect b = board.getBounds();
            QCOMPARE(painted.pixelColor(b.x(), b.center().y()) == Frame, framed);
        }
    }
}

void TestRules::coursesCycleThroughFourLevels_data()
{
    QTest::addColumn<QString>("course");
    QTest::newRow("bed") << "bed";
    QTest::newRow("field") << "field";
    QTest::newRow("glade") << "glade";
}

// Five resets of a course: levels 0, 1, 2, 3, 0, told by the picture of the top-left board.
void TestRules::coursesCycleThroughFourLevels()
{
    QFETCH(QString, course);
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(makeRule(course));
    QList<int> levels;
    for (int reset = 0; reset < 5; ++reset) {
        if (reset > 0)
            inside.resetGame();
        levels << pictureOf(*inside.current()->at(0, 0), play.yarvel->zennetImage);
    }
    QCOMPARE(levels, QList<int>({0, 1, 2, 3, 0}));
}

void TestRules::gladeRotatesItsPictures_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<int>>("pictures"); // top left, top right, bottom left, bottom right

    QTest::newRow("level 0") << 0 << QList<int>{0, 1, 2, 3};
    QTest::newRow("level 1") << 1 << QList<int>{1, 2, 3, 0};
    QTest::newRow("level 2") << 2 << QList<int>{2, 3, 0, 1};
    QTest::newRow("level 3") << 3 << QList<int>{3, 0, 1, 2};
    QTest::newRow("level 0 again") << 4 << QList<int>{0, 1, 2, 3};
}

void TestRules::gladeRotatesItsPictures()
{
    QFETCH(int, level);
    QFETCH(QList<int>, pictures);
    PlayWindow play;
    ZennetGlade glade;
    std::shared_ptr<BoardLayout> layout;
    for (int i = 0; i <= level; ++i)
        layout = glade.getNextRule(*play.yarvel, DisplaySize.width(), DisplaySize.height());
    QList<int> shown;
    for (const auto& board : boardsOf(layout))
        shown << pictureOf(*board, play.yarvel->zennetImage);
    QCOMPARE(shown, pictures);
}

// The glade's boards are made top left, top right, bottom left, bottom right, and each takes
// its draws as it is made: given draws that shift every cell by 1, 2, 3 and 4 pixels in turn,
// the boards show those shifts in that order.
void TestRules::gladeBoardsTakeTheirDrawsInReadingOrder()
{
    PlayWindow play;
    ZennetGlade glade;
    // Each quarter has 3 x 2 cells with 24 pixels of padding and takes an x and a y draw per
    // cell; a draw r shifts a cell by (int)((r - 0.5) x 3 x 24) pixels.
    constexpr int DrawsPerBoard = 3 * 2 * 2;
    std::vector<double> draws;
    for (int shift = 1; shift <= 4; ++shift)
        draws.insert(draws.end(), DrawsPerBoard, 0.5 + (shift + 0.5) / 72);
    mirvelo::util::Random::script(draws);

    const auto layout = glade.getNextRule(*play.yarvel, DisplaySize.width(), DisplaySize.height());

    QCOMPARE(mirvelo::util::Random::scriptedLeft(), std::size_t(0));
    QList<QPoint> shifts;
    for (const auto& board : boardsOf(layout)) {
        QCOMPARE(board->getCountX() * board->getCountY() * 2, DrawsPerBoard);
        shifts << board->getZennetBounds(0, 0).topLeft() - board->getBounds().topLeft();
    }
    const QPoint first = shifts.value(0);
    QCOMPARE(shifts, (QList<QPoint>{first, first + QPoint(1, 1), first + QPoint(2, 2),
                                    first + QPoint(3, 3)}));
}

void TestRules::emptyRuleGivesANewEmptyLayoutEveryTime()
{
    PlayWindow play;
    auto inside = play.inside();
    EmptyRule empty;
    std::vector<std::shared_ptr<BoardLayout>> layouts;
    for (int i = 0; i < 6; ++i) {
        layouts.push_back(empty.getNextRule(*play.yarvel, DisplaySize.width(), DisplaySize.height()));
        QVERIFY(layouts.back());
        QCOMPARE(layouts.back()->rows(), 0);
        for (std::size_t j = 0; j + 1 < layouts.size(); ++j)
            QVERIFY(layouts[j] != layouts.back());
    }

    // Through the play canvas: EmptyRule chosen again, reset after reset.
    play.yarvel->setRule(std::make_unique<EmptyRule>());
    const auto first = inside.current();
    inside.resetGame();
    QCOMPARE(inside.current()->rows(), 0);
    QVERIFY(inside.current() != first);
    QCOMPARE(inside.history(), first);
}

void TestRules::everyResetBuildsFreshBoards()
{
    PlayWindow play;
    auto inside = play.inside();
    std::vector<std::shared_ptr<Zennets>> seen; // kept alive, so no address can be reused
    std::vector<std::shared_ptr<BoardLayout>> layouts;
    play.yarvel->setRule(std::make_unique<ZennetGlade>());
    for (int reset = 0; reset < 6; ++reset) {
        if (reset == 3)
            play.yarvel->setRule(std::make_unique<ZennetBed>());
        else if (reset > 0)
            inside.resetGame();
        const auto layout = inside.current();
        for (const auto& old : layouts)
            QVERIFY(old != layout);
        layouts.push_back(layout);
        for (const auto& board : boardsOf(layout)) {
            for (const auto& old : seen)
                QVERIFY(old != board);
            seen.push_back(board);
        }
    }
}

void TestRules::layoutsMoveFromCurrentToHistory()
{
    PlayWindow play;
    auto inside = play.inside();
    QVERIFY(!inside.history());
    const auto startLayout = inside.current();
    QCOMPARE(inside.shown(), startLayout);

    play.yarvel->setRule(std::make_unique<ZennetField>());
    QCOMPARE(inside.history(), startLayout);
    const auto first = inside.current();
    QVERIFY(first != startLayout);
    QCOMPARE(inside.shown(), first);
    QVERIFY(!inside.started());

    inside.resetGame();
    QCOMPARE(inside.history(), first);
    QVERIFY(inside.current() != first);
    QCOMPARE(inside.shown(), inside.current());
    QVERIFY(!cellsBlank(*first->at(0, 0), DisplaySize)); // history's boards stay alive

    // A reset clears started.
    inside.flyIntro();
    QVERIFY(inside.started());
    inside.resetGame();
    QVERIFY(!inside.started());
}

// Each reset frees the boards of the layout it drops from history: only the boards of the
// last two layouts are alive.
void TestRules::atMostTwoLayoutsAreAlive()
{
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ZennetGlade>());
    std::vector<std::weak_ptr<BoardLayout>> layouts;
    std::vector<std::vector<std::shared_ptr<Zennets>>> boards; // kept to look at after release
    for (int reset = 0; reset < 5; ++reset) {
        if (reset > 0)
            inside.resetGame();
        layouts.push_back(inside.current());
        boards.push_back(boardsOf(inside.current()));
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            const bool kept = i + 2 >= layouts.size();
            QCOMPARE(!layouts[i].expired(), kept);
            for (const auto& board : boards[i])
                QCOMPARE(cellsBlank(*board, DisplaySize), !kept);
        }
    }
}

// Backspace shows history once the shown level is over; a reset then frees the boards on
// display and shows the new level's layout in their place.
void TestRules::resetWhileHistoryIsShownShowsTheNewLevel()
{
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ZennetGlade>());
    const auto previous = inside.current();
    inside.resetGame();
    const auto level = inside.current();
    // The level played to its end: every cell open and every closing copy placed.
    for (const auto& board : boardsOf(level)) {
        for (int x = 0; x < board->getCountX(); ++x)
            for (int y = 0; y < board->getCountY(); ++y)
                board->setStateTrue(x, y);
        while (!board->finalDone())
            board->addFinalZennet(nullptr);
    }
    QTest::keyRelease(play.yarvel, Qt::Key_Backspace);
    QCOMPARE(inside.shown(), previous);

    const auto previousBoards = boardsOf(previous);
    inside.resetGame();
    QCOMPARE(inside.history(), level);
    QVERIFY(inside.current() != level && inside.current() != previous);
    QCOMPARE(inside.shown(), inside.current());
    for (const auto& board : previousBoards)
        QVERIFY(cellsBlank(*board, DisplaySize));
    for (const auto& board : boardsOf(level))
        QVERIFY(!cellsBlank(*board, DisplaySize));
}

void TestRules::choosingTheSameCourseAgainStartsAtLevelZero()
{
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ZennetBed>());
    inside.resetGame();
    inside.resetGame(); // level 2
    const auto unfinished = inside.current();
    QCOMPARE(pictureOf(*unfinished->at(0, 0), play.yarvel->zennetImage), 2);

    play.yarvel->setRule(std::make_unique<ZennetBed>());
    QCOMPARE(inside.history(), unfinished);
    QVERIFY(inside.current() != unfinished);
    QCOMPARE(pictureOf(*inside.current()->at(0, 0), play.yarvel->zennetImage), 0);
}

YARVEL_TEST_MAIN(TestRules, 1024, 768)
#include "tst_rules.moc"
