// Closing sequences of the glade at screen sizes where a cell of one quarter reaches over the
// edge of the quarter below it or to its right: a cell of a board's last row or column may lie
// up to the board's centring shift past the board. A paint of the whole canvas paints the lower
// and right quarters first, so such a cell lies over the neighbour's closing copies; once every
// sequence has ended, the buffer must still be what a fresh paint makes, or the picture changes
// when the canvas is repainted (Backspace twice, say).

#include "CanvasTest.h"
#include "PlayCourse.h"

#include <cmath>

using namespace canvastest;
using mirvelo::util::Random;
using mirvelo::zennets::ZennetGlade;

namespace {

constexpr int Copies = 5; // per cell

// A level of the glade as a screen of the given size lays it out, on the larger display the
// suite runs on. The level decides which picture each quarter shows.
class GladeOfScreen : public ZennetGlade {
public:
    GladeOfScreen(QSize screen, int level) : screen(screen), level(level) {}

protected:
    std::shared_ptr<BoardLayout> getRule(Yarvel& yarvel, int, int, int) override
    {
        return ZennetGlade::getRule(yarvel, screen.width(), screen.height(), level);
    }

private:
    const QSize screen;
    const int level;
};

// Whether a cell of some board lies partly on another board.
bool cellOverANeighbour(const std::vector<std::shared_ptr<Zennets>>& boards)
{
    for (const auto& board : boards)
        for (const auto& other : boards)
            if (other != board)
                for (int x = 0; x < board->getCountX(); ++x)
                    for (int y = 0; y < board->getCountY(); ++y)
                        if (board->getZennetBounds(x, y).intersects(other->getBounds()))
                            return true;
    return false;
}

// The draws of the given number of closing copies, two each: every even copy against the top
// edge of its board, every odd one against its left edge, spread along that edge, so that some
// land under the cells of the board above or to the left that reach over the edge.
std::vector<double> copiesAlongTheEdges(int copies)
{
    std::vector<double> draws;
    for (int k = 0; k < copies; ++k) {
        const double along = std::fmod(k * 0.381966, 1.0);
        if (k % 2 == 0)
            draws.insert(draws.end(), {along, 0.0});
        else
            draws.insert(draws.end(), {0.0, along});
    }
    return draws;
}

} // namespace

class TestClosingSizes : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Random::unscript(); }

    void finishedGladeRepaintsTheSame_data();
    void finishedGladeRepaintsTheSame();
};

void TestClosingSizes::finishedGladeRepaintsTheSame_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("level");

    // Half the height 18 to 24 pixels over a multiple of the cells' 144-pixel pitch: the lower
    // row of cells of the upper quarters reaches into the lower quarters.
    QTest::newRow("1024 x 912") << QSize(1024, 912) << 0;
    QTest::newRow("1920 x 1200") << QSize(1920, 1200) << 0;
    QTest::newRow("1600 x 900") << QSize(1600, 900) << 0;
    // Half the width 16 pixels over: the right column of the left quarters reaches 8 pixels
    // across, which shows where both pictures have colour so near their sides, as the second and
    // third do in the upper quarters of the second level.
    QTest::newRow("2048 x 1536, over the edge to the right") << QSize(2048, 1536) << 1;
}

void TestClosingSizes::finishedGladeRepaintsTheSame()
{
    QFETCH(QSize, screen);
    QFETCH(int, level);

    PlayWindow play;
    // Every cell as far right and down as its jitter takes it, so that the last row and column
    // reach past their boards wherever the screen's size lets them.
    Random::script(std::vector<double>(4096, 0.999));
    play.yarvel->setRule(std::make_unique<GladeOfScreen>(screen, level));
    QVERIFY(flownIn(play));
    Random::unscript();
    const std::shared_ptr<BoardLayout> layout = play.inside().shown();
    const auto boards = boardsOf(layout);
    QCOMPARE(boards.size(), std::size_t(4));
    QVERIFY(cellOverANeighbour(boards));

    int copies = 0;
    for (const auto& board : boards)
        copies += Copies * board->getCountX() * board->getCountY();
    Random::script(copiesAlongTheEdges(copies));
    // One board at a time, so that every copy takes the same place on every run.
    for (const auto& board : boards) {
        play::colourBoard(play, *board);
        QVERIFY(board->done());
        QTRY_VERIFY_WITH_TIMEOUT(board->finalDone(), 60000);
    }
    QVERIFY(play.inside().isLastDone());
    QCOMPARE(Random::scriptedLeft(), std::size_t(0)); // every copy went where it was meant to

    const QImage& buffer = play.inside().buffer();
    QCOMPARE(differingPixels(buffer, paintedLayout(layout.get(), buffer.size())), 0);
}

YARVEL_TEST_MAIN(TestClosingSizes, 2048, 1536)
#include "tst_closing_sizes.moc"
