// The play window on a virtual desktop of two monitors, a 1280 x 1024 one to the
// left of the 1024 x 768 one at (0, 0): the desktop spans (-1280, 0, 2304, 1024). Only its
// width and height are used: the window still starts at (-2, -2), the layers have the joined
// size, and the boards are placed from the canvas origin.

#include "CanvasTest.h"

#include <QScreen>

using namespace canvastest;
using mirvelo::zennets::ZennetGlade;

namespace {

const QRect Desktop(-1280, 0, 2304, 1024);
const QSize Joined = Desktop.size();

} // namespace

class TestPlayWindowTwoScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowStartsAtMinusTwoWithTheJoinedSize();
    void layersHaveTheJoinedSize();
    void firstPaintCoversTheDisplayBoundsRectangle();
    void firstIntroFlightRepaintsTheWholeCanvas();
};

void TestPlayWindowTwoScreens::initTestCase()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::primaryScreen()->virtualGeometry(), Desktop);
}

void TestPlayWindowTwoScreens::windowStartsAtMinusTwoWithTheJoinedSize()
{
    PlayWindow play;
    QCOMPARE(play.window->geometry(), QRect(-2, -2, Joined.width() + 4, Joined.height() + 4));
    QVERIFY(play.window->isVisible());
}

void TestPlayWindowTwoScreens::layersHaveTheJoinedSize()
{
    PlayWindow play;
    auto inside = play.inside();
    QCOMPARE(inside.buffer().size(), Joined);
    QCOMPARE(inside.screen().size(), Joined);
    // The butterfly's first target is the centre of the joined size.
    QCOMPARE(inside.butterfly().getPosition(), QPoint(1152, 512));
}

// The constructor's paintBuffer covers the display bounds rectangle, origin included: the layer
// columns from 0 to 1023 get the background; the rest stays blank until the first flight.
void TestPlayWindowTwoScreens::firstPaintCoversTheDisplayBoundsRectangle()
{
    PlayWindow play;
    auto inside = play.inside();
    const PixelCount background = pixelsOf(inside.buffer(), Background);
    QCOMPARE(background.bounds, QRect(0, 0, 1024, 1024));
    QCOMPARE(background.count, qsizetype(1024) * 1024);
}

void TestPlayWindowTwoScreens::firstIntroFlightRepaintsTheWholeCanvas()
{
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ZennetGlade>());
    QList<QRect> bounds;
    for (const auto& board : boardsOf(inside.shown()))
        bounds << board->getBounds();
    QCOMPARE(bounds, QList<QRect>({QRect(0, 0, 1152, 512), QRect(1152, 0, 1152, 512),
                                   QRect(0, 512, 1152, 512), QRect(1152, 512, 1152, 512)}));
    inside.flyIntro();
    QVERIFY(inside.started());
    QCOMPARE(pixelsWhere(inside.buffer(), [](QRgb p) { return qAlpha(p) != 255; }).count, 0);
}

YARVEL_TEST_MAIN_ON(TestPlayWindowTwoScreens,
                    R"([{"name":"main","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBpi":96,"dpr":1},)"
                    R"({"name":"left","x":-1280,"y":0,"width":1280,"height":1024,"logicalDpi":96,"logicalBpi":96,"dpr":1}])")
#include "tst_playwindow_twoscreens.moc"
