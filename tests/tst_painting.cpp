// Painting of the play canvas on an 800 x 600 display: what paintControl copies
// from the screen layer and where, the butterfly's one step per call, and paintBuffer's
// background and board order.

#include "CanvasTest.h"

using namespace canvastest;
using mirvelo::zennets::BoardLayout;
using mirvelo::zennets::Zennets;

namespace {

const QSize DisplaySize(800, 600);
const QColor Marker(1, 2, 3);

// An image of the layer's size that shows, after a paint onto it, which pixels were copied.
QImage markedTarget()
{
    QImage target(DisplaySize, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    return target;
}

PixelCount copiedPixels(const QImage& target)
{
    return pixelsWhere(target, [](QRgb p) { return qAlpha(p) != 0; });
}

// The butterfly set flying at two pixels a step toward a target far away.
void flyFar(mirvelo::util::Sprite& butterfly, QPoint from)
{
    butterfly.setRange(2.0);
    butterfly.setPosition(from.x(), from.y());
    butterfly.moveTo(from.x() + 2000, from.y());
}

} // namespace

class TestPainting : public QObject {
    Q_OBJECT

private slots:
    void paintControlClampsTheArea_data();
    void paintControlClampsTheArea();
    void butterflyTakesOneStepPerCall_data();
    void butterflyTakesOneStepPerCall();
    void windowShowsOnlyTheClampedArea_data();
    void windowShowsOnlyTheClampedArea();
    void hiddenButterflyMovesButIsNotDrawn();
    void butterflyOutsideTheAreaNeverReachesTheTarget();
    void bufferNeverHoldsTheButterfly();
    void paintBufferFillsWithTheBackgroundEveryTime();
    void paintBufferFillsTheAreaAsPassed();
    void paintBufferPaintsLastRowFirstLastColumnFirst();
    void repaintsLeaveTheBufferAsAFreshPaint_data();
    void repaintsLeaveTheBufferAsAFreshPaint();
    void anyBoardVisitsLastRowFirstLastColumnFirst();
    void anyBoardStopsWhenAsked();
    void paintBufferWithAMissingShownLayout();
};

void TestPainting::paintControlClampsTheArea_data()
{
    QTest::addColumn<QRect>("asked");
    QTest::addColumn<QRect>("copied"); // a null rectangle: nothing

    QTest::newRow("inside") << QRect(100, 100, 50, 40) << QRect(100, 100, 50, 40);
    QTest::newRow("negative x keeps the extent") << QRect(-50, 10, 113, 113) << QRect(0, 10, 113, 113);
    QTest::newRow("negative x and y") << QRect(-10, -20, 30, 30) << QRect(0, 0, 30, 30);
    QTest::newRow("past the right and bottom") << QRect(750, 500, 150, 150) << QRect(750, 500, 50, 100);
    QTest::newRow("more than the layer") << QRect(-5, -5, 900, 700) << QRect(0, 0, 800, 600);
    QTest::newRow("the whole layer") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
    QTest::newRow("last pixel") << QRect(799, 599, 1, 1) << QRect(799, 599, 1, 1);
    QTest::newRow("at the right edge") << QRect(800, 0, 10, 10) << QRect();
    QTest::newRow("beyond the right edge") << QRect(810, 0, 10, 10) << QRect();
    QTest::newRow("at the bottom edge") << QRect(0, 600, 10, 10) << QRect();
    QTest::newRow("no width") << QRect(10, 10, 0, 10) << QRect();
    QTest::newRow("negative height") << QRect(QPoint(10, 10), QSize(10, -5)) << QRect();
}

void TestPainting::paintControlClampsTheArea()
{
    QFETCH(QRect, asked);
    QFETCH(QRect, copied);
    PlayWindow play;
    auto inside = play.inside();
    flyFar(inside.butterfly(), QPoint(100, 300));

    QImage target = markedTarget();
    QPainter gc(&target);
    play.yarvel->paintControl(&gc, asked.x(), asked.y(), asked.width(), asked.height());
    gc.end();

    const PixelCount reached = copiedPixels(target);
    QCOMPARE(reached.count, area(copied));
    QCOMPARE(reached.bounds, copied);
    if (!copied.isNull()) // copied from screen, which has the butterfly over the buffer
        QCOMPARE(target.copy(copied), inside.screen().copy(copied));
    // The butterfly's one step, whatever was copied.
    QCOMPARE(inside.butterfly().getPosition(), QPoint(102, 300));
}

void TestPainting::butterflyTakesOneStepPerCall_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QRect>("area");

    QTest::newRow("onto an image") << "image" << QRect(0, 0, 800, 600);
    QTest::newRow("onto an image, nothing copied") << "image" << QRect(810, 0, 10, 10);
    QTest::newRow("onto the window") << "window" << QRect(10, 10, 150, 150);
    QTest::newRow("onto the window, nothing copied") << "window" << QRect(0, 600, 10, 10);
    QTest::newRow("paintBuffer") << "buffer" << QRect(10, 10, 113, 113);
    QTest::newRow("paintBuffer over the whole canvas") << "buffer" << QRect(0, 0, 800, 600);
    QTest::newRow("paintBuffer beyond the layer") << "buffer" << QRect(900, 700, 50, 50);
    QTest::newRow("a paint event of the toolkit") << "event" << QRect(10, 10, 150, 150);
}

void TestPainting::butterflyTakesOneStepPerCall()
{
    QFETCH(QString, how);
    QFETCH(QRect, area);
    PlayWindow play;
    auto inside = play.inside();
    // Pending paints of the newly shown window are done before the count starts.
    QCoreApplication::processEvents();
    flyFar(inside.butterfly(), QPoint(100, 300));

    QImage target = markedTarget();
    for (int call = 1; call <= 5; ++call) {
        if (how == "image") {
            QPainter gc(&target);
            play.yarvel->paintControl(&gc, area.x(), area.y(), area.width(), area.height());
        } else if (how == "window") {
            play.yarvel->paintControl(nullptr, area.x(), area.y(), area.width(), area.height());
        } else if (how == "buffer") {
            play.yarvel->paintBuffer(area);
        } else {
            play.yarvel->repaint(area);
        }
        QCOMPARE(inside.butterfly().getPosition(), QPoint(100 + 2 * call, 300));
    }
}

void TestPainting::windowShowsOnlyTheClampedArea_data()
{
    QTest::addColumn<QRect>("asked");
    QTest::addColumn<QRect>("shown"); // in canvas coordinates; null: nothing

    QTest::newRow("inside") << QRect(100, 100, 150, 150) << QRect(100, 100, 150, 150);
    QTest::newRow("negative origin") << QRect(-50, 10, 113, 113) << QRect(0, 10, 113, 113);
    QTest::newRow("past the right and bottom") << QRect(750, 500, 150, 150) << QRect(750, 500, 50, 100);
    QTest::newRow("beyond the right edge") << QRect(810, 0, 10, 10) << QRect();
}

// The window's own pixels, read back from the offscreen platform's surface: paintControl with
// the window as target puts the clamped area there at once, taken from the screen layer.
void TestPainting::windowShowsOnlyTheClampedArea()
{
    QFETCH(QRect, asked);
    QFETCH(QRect, shown);
    PlayWindow play;
    auto inside = play.inside();
    QCoreApplication::processEvents();
    QImage* surface = windowSurface(play.window);
    if (!surface)
        QSKIP("the platform's window surface is not an image");
    surface->fill(Marker);

    play.yarvel->paintControl(nullptr, asked.x(), asked.y(), asked.width(), asked.height());

    const QRect onSurface = shown.translated(onWindow(*play.yarvel, QPoint(0, 0)));
    const PixelCount changed = pixelsNotOf(*surface, Marker);
    QCOMPARE(changed.count, area(shown));
    QCOMPARE(changed.bounds, shown.isNull() ? QRect() : onSurface);
    if (!shown.isNull())
        QCOMPARE(surface->copy(onSurface).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 inside.screen().copy(shown));
}

void TestPainting::hiddenButterflyMovesButIsNotDrawn()
{
    PlayWindow play;
    auto inside = play.inside();
    mirvelo::util::Sprite& butterfly = inside.butterfly();
    butterfly.setVisible(false);
    flyFar(butterfly, QPoint(400, 300));

    QImage target = markedTarget();
    QPainter gc(&target);
    play.yarvel->paintControl(&gc, 0, 0, 800, 600);
    gc.end();

    QCOMPARE(butterfly.getPosition(), QPoint(402, 300));
    QCOMPARE(pixelsNotOf(target, Background).count, 0);
    QCOMPARE(pixelsNotOf(inside.screen(), Background).count, 0);
}

void TestPainting::butterflyOutsideTheAreaNeverReachesTheTarget()
{
    PlayWindow play;
    auto inside = play.inside();
    mirvelo::util::Sprite& butterfly = inside.butterfly();
    butterfly.setRange(0.0); // jumps onto its target, as after the intro flight

    // A call far from the butterfly draws it into screen, but copies only its own area.
    butterfly.moveTo(200, 200);
    QImage first = markedTarget();
    QPainter gc(&first);
    play.yarvel->paintControl(&gc, 600, 400, 100, 100);
    gc.end();
    const QRect oldPlace = butterfly.getClipRectangle();
    QCOMPARE(oldPlace, QRect(147, 147, 113, 113));
    QVERIFY(pixelsNotOf(inside.screen(), Background, oldPlace).count > 0);
    QCOMPARE(copiedPixels(first).bounds, QRect(600, 400, 100, 100));
    QCOMPARE(pixelsNotOf(first, Background, QRect(600, 400, 100, 100)).count, 0);

    // A call that covers the old place after the butterfly has left shows only the buffer there.
    butterfly.moveTo(600, 200);
    QImage second = markedTarget();
    gc.begin(&second);
    play.yarvel->paintControl(&gc, 0, 0, 800, 600);
    gc.end();
    const QRect newPlace = butterfly.getClipRectangle();
    QCOMPARE(pixelsNotOf(second, Background, oldPlace).count, 0);
    const PixelCount drawn = pixelsNotOf(second, Background);
    QVERIFY(drawn.count > 0);
    QVERIFY(newPlace.contains(drawn.bounds));

    // An area that cuts through the butterfly: its whole picture is drawn into screen, but only
    // the part inside the area is copied out.
    QImage third = markedTarget();
    gc.begin(&third);
    play.yarvel->paintControl(&gc, 0, 0, 600, 600);
    gc.end();
    QVERIFY(pixelsNotOf(inside.screen(), Background, QRect(600, 0, 200, 600)).count > 0);
    QVERIFY(pixelsNotOf(third, Background, QRect(0, 0, 600, 600)).count > 0);
    QCOMPARE(copiedPixels(third).bounds, QRect(0, 0, 600, 600));
}

void TestPainting::bufferNeverHoldsTheButterfly()
{
    PlayWindow play;
    auto inside = play.inside();
    inside.butterfly().setRange(0.0);
    for (const QPoint p : {QPoint(50, 50), QPoint(400, 300), QPoint(790, 590)}) {
        inside.butterfly().moveTo(p.x(), p.y());
        play.yarvel->paintBuffer(QRect(0, 0, 800, 600));
        QVERIFY(pixelsNotOf(inside.screen(), Background).count > 0);
        QCOMPARE(pixelsNotOf(inside.buffer(), Background).count, 0);
    }
}

// A level whose board covers an area is followed by one whose board lies elsewhere: paintBuffer
// over the whole canvas refills with the canvas background every time, also right after a
// board has painted with its own colour.
void TestPainting::paintBufferFillsWithTheBackgroundEveryTime()
{
    const QColor first(10, 200, 10);
    const QColor second(20, 20, 220);
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ListedRule>(std::vector<std::vector<std::vector<BoardSpec>>>{
        {{{QRect(0, 0, 400, 300), first}}},
        {{{QRect(400, 300, 400, 300), second}}},
        {}}));

    play.yarvel->paintBuffer(QRect(0, 0, 800, 600));
    QCOMPARE(pixelsOf(inside.buffer(), first).bounds, QRect(0, 0, 400, 300));
    QCOMPARE(pixelsOf(inside.buffer(), Background).count, area(QRect(0, 0, 800, 600)) - 400 * 300);

    inside.resetGame();
    play.yarvel->paintBuffer(QRect(0, 0, 800, 600));
    QCOMPARE(pixelsOf(inside.buffer(), first).count, 0);
    QCOMPARE(pixelsOf(inside.buffer(), second).bounds, QRect(400, 300, 400, 300));
    QCOMPARE(pixelsOf(inside.buffer(), Background).count, area(QRect(0, 0, 800, 600)) - 400 * 300);

    inside.resetGame(); // an empty level
    play.yarvel->paintBuffer(QRect(0, 0, 800, 600));
    QCOMPARE(pixelsNotOf(inside.buffer(), Background).count, 0);
}

// paintBuffer over (-10, -10, 100, 100) fills layer pixels (0, 0) to (89, 89) and shows the
// clamped (0, 0, 100, 100) on the window.
void TestPainting::paintBufferFillsTheAreaAsPassed()
{
    const QColor board(10, 200, 10);
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ListedRule>(std::vector<std::vector<std::vector<BoardSpec>>>{
        {{{QRect(0, 0, 200, 200), board}}}, {}}));
    play.yarvel->paintBuffer(QRect(0, 0, 800, 600));
    QCOMPARE(pixelsOf(inside.buffer(), board).count, 200 * 200);
    inside.resetGame(); // the board is gone from the shown layout, not yet from the buffer
    QCoreApplication::processEvents(); // the window's first paint; the queued flight has no boards

    QImage* surface = windowSurface(play.window);
    if (surface)
        surface->fill(Marker);
    play.yarvel->paintBuffer(QRect(-10, -10, 100, 100));

    const PixelCount refilled = pixelsOf(inside.buffer(), Background, QRect(0, 0, 200, 200));
    QCOMPARE(refilled.count, 90 * 90);
    QCOMPARE(refilled.bounds, QRect(0, 0, 90, 90));
    QCOMPARE(pixelsOf(inside.buffer(), board).count, 200 * 200 - 90 * 90);
    if (!surface)
        QSKIP("the platform's window surface is not an image");
    const PixelCount shown = pixelsNotOf(*surface, Marker);
    QCOMPARE(shown.count, 100 * 100);
    QCOMPARE(shown.bounds, QRect(onWindow(*play.yarvel, QPoint(0, 0)), QSize(100, 100)));
}

// Four overlapping boards, each in its own colour, painted [1][1], [1][0], [0][1], [0][0]: where
// boards overlap, the one painted later lies on top.
void TestPainting::paintBufferPaintsLastRowFirstLastColumnFirst()
{
    const QColor a(255, 0, 0), b(0, 255, 0), c(0, 0, 255), d(255, 0, 255);
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ListedRule>(std::vector<std::vector<std::vector<BoardSpec>>>{
        {},
        {{{QRect(100, 100, 60, 60), a}, {QRect(150, 100, 200, 200), b}},
         {{QRect(100, 150, 200, 200), c}, {QRect(150, 150, 200, 200), d}}}}));
    play.yarvel->paintBuffer(QRect(0, 0, 800, 600));
    QCOMPARE(pixelsNotOf(inside.buffer(), Background).count, 0);
    inside.resetGame();

    // Each board paints only its part of the area passed.
    play.yarvel->paintBuffer(QRect(120, 120, 100, 100));
    const PixelCount painted = pixelsNotOf(inside.buffer(), Background);
    QCOMPARE(painted.count, 100 * 100);
    QCOMPARE(painted.bounds, QRect(120, 120, 100, 100));

    play.yarvel->paintBuffer(QRect(0, 0, 800, 600));
    const QImage& buffer = inside.buffer();
    QCOMPARE(buffer.pixelColor(155, 155), a); // all four
    QCOMPARE(buffer.pixelColor(200, 200), b); // [0][1], [1][0] and [1][1]: [0][1] after [1][0]
    QCOMPARE(buffer.pixelColor(320, 120), b); // [0][1] alone
    QCOMPARE(buffer.pixelColor(320, 200), b); // [0][1] over [1][1]
    QCOMPARE(buffer.pixelColor(200, 320), c); // [1][0] over [1][1]
    QCOMPARE(buffer.pixelColor(120, 320), c); // [1][0] alone
    QCOMPARE(buffer.pixelColor(320, 320), d); // [1][1] alone
    QCOMPARE(buffer.pixelColor(50, 50), Background);
}

void TestPainting::repaintsLeaveTheBufferAsAFreshPaint_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<int>("repaints");

    // The glade's quarters are 400 x 300 here, with cells 120 pixels across on a 144 pitch.
    QTest::newRow("the butterfly's square over a cell's edge") << QRect(100, 100, 113, 113) << 50;
    QTest::newRow("where the four quarters meet") << QRect(350, 250, 100, 100) << 50;
    QTest::newRow("once") << QRect(100, 100, 113, 113) << 1;
}

// Cells that meet a repainted area are drawn whole by their boards, and their pictures have
// semi-transparent edges: whatever a repaint draws must stay inside its area, or those edges
// are blended over themselves again and darken at every repaint.
void TestPainting::repaintsLeaveTheBufferAsAFreshPaint()
{
    QFETCH(QRect, area);
    QFETCH(int, repaints);
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<mirvelo::zennets::ZennetGlade>()); // its flight stays queued
    const auto layout = inside.shown();
    layout->at(0, 0)->setStateTrue(0, 0); // coloured pictures as well as grey ones
    play.yarvel->paintBuffer(QRect(0, 0, 800, 600));
    const QImage fresh = paintedLayout(layout.get(), DisplaySize);
    QCOMPARE(differingPixels(inside.buffer(), fresh), 0);

    for (int i = 0; i < repaints; ++i)
        play.yarvel->paintBuffer(area);
    QCOMPARE(differingPixels(inside.buffer(), fresh), 0);
}

void TestPainting::anyBoardVisitsLastRowFirstLastColumnFirst()
{
    QImage picture(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    auto board = [&] {
        return std::make_shared<Zennets>(nullptr, picture, QRect(0, 0, 10, 10), Background);
    };
    QStringList visits;
    auto record = [&](int row, int column, Zennets&) {
        visits << QStringLiteral("[%1][%2]").arg(row).arg(column);
        return false;
    };

    const BoardLayout two({{board(), board()}, {board(), board()}});
    QVERIFY(!BoardLayout::anyBoard(&two, record));
    QCOMPARE(visits, QStringList({"[1][1]", "[1][0]", "[0][1]", "[0][0]"}));

    visits.clear();
    const BoardLayout wide({{board(), board(), board()}, {board(), board(), board()}});
    BoardLayout::anyBoard(&wide, record);
    QCOMPARE(visits, QStringList({"[1][2]", "[1][1]", "[1][0]", "[0][2]", "[0][1]", "[0][0]"}));

    visits.clear();
    const BoardLayout empty;
    QVERIFY(!BoardLayout::anyBoard(&empty, record));
    QVERIFY(!BoardLayout::anyBoard(nullptr, record)); // a missing layout counts as empty
    QVERIFY(visits.isEmpty());
}

void TestPainting::anyBoardStopsWhenAsked()
{
    QImage picture(1000, 1000, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    auto board = [&] {
        return std::make_shared<Zennets>(nullptr, picture, QRect(0, 0, 10, 10), Background);
    };
    const BoardLayout two({{board(), board()}, {board(), board()}});
    int visited = 0;
    QVERIFY(BoardLayout::anyBoard(&two, [&](int row, int column, Zennets&) {
        ++visited;
        return row == 1 && column == 0;
    }));
    QCOMPARE(visited, 2);
}

// Backspace before any course shows the missing previous layout, which paints as the
// background alone.
void TestPainting::paintBufferWithAMissingShownLayout()
{
    PlayWindow play;
    auto inside = play.inside();
    QTest::keyRelease(play.yarvel, Qt::Key_Backspace);
    QVERIFY(!inside.shown());
    play.yarvel->paintBuffer(QRect(-20, -20, 900, 700));
    QCOMPARE(pixelsNotOf(inside.buffer(), Background).count, 0);
}

YARVEL_TEST_MAIN(TestPainting, 800, 600)
#include "tst_painting.moc"
