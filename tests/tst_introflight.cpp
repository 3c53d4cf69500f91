// The intro flight on a 1024 x 768 display, with scripted random draws: which
// cell the butterfly flies to and from which edge, where it ends, the music, and the flights
// that must do nothing.

#include "CanvasTest.h"

#include <QCursor>
#include <QTimer>

#include <chrono>
#include <cstdlib>

using namespace canvastest;
using mirvelo::zennets::ZennetBed;
using mirvelo::zennets::ZennetGlade;

namespace {

const QSize DisplaySize(1024, 768);

// Where a straight flight at two pixels a step from start toward centre ends: the loop stops at
// a distance of 10 or less, and the repaint of the opened cell takes one more step (none within
// the butterfly's dead zone of 5).
int flightEnd(int start, int centre)
{
    const int step = centre > start ? 2 : -2;
    int p = start;
    while (std::abs(centre - p) > 10)
        p += step;
    if (std::abs(centre - p) >= 5)
        p += step;
    return p;
}

QList<QList<int>> openCells(const std::shared_ptr<BoardLayout>& layout)
{
    QList<QList<int>> open;
    for (int row = 0; row < layout->rows(); ++row)
        for (int column = 0; column < layout->columns(row); ++column) {
            const Zennets& board = *layout->at(row, column);
            for (int cx = 0; cx < board.getCountX(); ++cx)
                for (int cy = 0; cy < board.getCountY(); ++cy)
                    if (board.getState(cx, cy))
                        open << QList<int>{row, column, cx, cy};
        }
    return open;
}

// The share of a picture's opaque pixels that show unchanged in a cell of painted.
double shownShare(const QImage& painted, const QRect& cell, const QImage& picture)
{
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qsizetype opaque = 0, shown = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            if (qAlpha(p.pixel(x, y)) != 255)
                continue;
            ++opaque;
            shown += painted.pixel(cell.x() + x, cell.y() + y) == p.pixel(x, y) ? 1 : 0;
        }
    return opaque ? double(shown) / opaque : 0.0;
}

// Heads the butterfly for a fixed point and notes, at every draw, where the butterfly is and
// when: one note per paintControl.
class NotingTrajectory : public mirvelo::util::Trajectory {
public:
    NotingTrajectory(const mirvelo::util::Sprite& sprite, QPoint target)
        : sprite(sprite)
        , target(target)
    {
    }
    void getNextPoint(QPoint& p) override
    {
        positions << sprite.getPosition();
        times.push_back(std::chrono::steady_clock::now());
        p = target;
    }

    QList<QPoint> positions;
    std::vector<std::chrono::steady_clock::time_point> times;

private:
    const mirvelo::util::Sprite& sprite;
    const QPoint target;
};

QStringList tracksOpened(const CallLog& log)
{
    QStringList tracks;
    for (const QString& call : log.calls)
        if (call.startsWith(calls::open(QString())))
            tracks << call.mid(calls::open(QString()).size());
    return tracks;
}

} // namespace

class TestIntroFlight : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void emptyLayoutDoesOnlyTheLastStep();
    void flightOpensTheDrawnCell_data();
    void flightOpensTheDrawnCell();
    void flightStepsTwoPixelsAtEveryWaitAndPaint();
    void butterflyLeavesNoPictureBehind();
    void flightDrawsFourValuesOnEveryLayout_data();
    void flightDrawsFourValuesOnEveryLayout();
    void flightRunsFromTheEventLoopAfterSetRule();
    void flightKeepsTheUiThread();
    void gameTracksFollowAcrossLevelsAndCourses();
    void nextTrackNameFollowsTrackIndex_data();
    void nextTrackNameFollowsTrackIndex();
    void flightQueuedWhenTheCanvasIsGoneDoesNothing();
};

void TestIntroFlight::cleanup()
{
    mirvelo::util::Random::unscript();
}

void TestIntroFlight::emptyLayoutDoesOnlyTheLastStep()
{
    PlayWindow play;
    auto inside = play.inside();
    mirvelo::util::Sprite& butterfly = inside.butterfly();
    butterfly.setRange(2.0); // as a flight would leave it, to see the last step set it to 0
    const QImage buffer = inside.buffer();
    const QImage screen = inside.screen();
    const QStringList calls = play.log->calls;
    const QPoint position = butterfly.getPosition();
    const ScriptedDraws draws(0.7, 0.2, 0.6, 0.5);

    inside.flyIntro();

    QCOMPARE(draws.taken(), std::size_t(0));
    QVERIFY(inside.started());
    QCOMPARE(inside.trackIndex(), 0);
    QCOMPARE(play.log->calls, calls); // no track
    QCOMPARE(inside.buffer(), buffer); // nothing repainted
    QCOMPARE(inside.screen(), screen);
    QCOMPARE(butterfly.getPosition(), position);
    // Step 0: the butterfly jumps onto its target at the next paint, and it is not hidden.
    butterfly.moveTo(900, 700);
    play.yarvel->paintBuffer(QRect(0, 0, 1024, 768));
    QCOMPARE(butterfly.getPosition(), QPoint(900, 700));
    QVERIFY(pixelsNotOf(inside.screen(), Background, butterfly.getClipRectangle()).count > 0);
}

void TestIntroFlight::flightOpensTheDrawnCell_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<QList<double>>("draws");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("nearEdge"); // left or top
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("glade: 0.7, 0.2, 0.6 from the right to [1][1]")
        << "glade" << QList<double>{0.7, 0.2, 0.6, 0.99} << true << false << 1 << 1;
    QTest::newRow("glade: from the left to [0][0]")
        << "glade" << QList<double>{0.9, 0.8, 0.3, 0.5} << true << true << 0 << 0;
    QTest::newRow("glade: r1 0.5 is vertical, from the top")
        << "glade" << QList<double>{0.5, 0.7, 0.6, 0.3} << false << true << 0 << 1;
    QTest::newRow("glade: r2 0.5 is the far edge, the bottom")
        << "glade" << QList<double>{0.2, 0.5, 0.2, 0.9} << false << false << 1 << 0;
    QTest::newRow("glade: r2 0.5 is the far edge, the right")
        << "glade" << QList<double>{0.8, 0.5, 0.1, 0.0} << true << false << 0 << 1;
    QTest::newRow("bed: from the left, r3 picks row 0")
        << "bed" << QList<double>{0.6, 0.9, 0.99, 0.5} << true << true << 0 << 0;
    QTest::newRow("field: from the bottom, r3 picks column 0")
        << "field" << QList<double>{0.1, 0.3, 0.99, 0.99} << false << false << 0 << 0;
}

void TestIntroFlight::flightOpensTheDrawnCell()
{
    QFETCH(QString, course);
    QFETCH(QList<double>, draws);
    QFETCH(bool, horizontal);
    QFETCH(bool, nearEdge);
    QFETCH(int, row);
    QFETCH(int, column);
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(makeRule(course)); // the flight it queues never runs here
    const auto layout = inside.shown();
    Zennets& board = *layout->at(row, column);
    const ScriptedDraws scripted(draws[0], draws[1], draws[2], draws[3]);

    inside.flyIntro();

    QCOMPARE(scripted.taken(), std::size_t(4));
    QVERIFY(inside.started());
    // The cell on the board's side that faces the edge the butterfly came from.
    const int cx = horizontal ? (nearEdge ? 0 : board.getCountX() - 1)
                              : int(draws[3] * board.getCountX());
    const int cy = horizontal ? int(draws[3] * board.getCountY())
                              : (nearEdge ? 0 : board.getCountY() - 1);
    QCOMPARE(openCells(layout), QList<QList<int>>{QList<int>({row, column, cx, cy})});

    // A straight flight from the edge ends a step short of the cell's centre.
    const QPoint centre(board.getZennetCenterX(cx, cy), board.getZennetCenterY(cx, cy));
    const QPoint start = horizontal ? QPoint(nearEdge ? 0 : play.yarvel->width(), centre.y())
                                    : QPoint(centre.x(), nearEdge ? 0 : play.yarvel->height());
    const QPoint end = horizontal ? QPoint(flightEnd(start.x(), centre.x()), centre.y())
                                  : QPoint(centre.x(), flightEnd(start.y(), centre.y()));
    QCOMPARE(inside.butterfly().getPosition(), end);
    QVERIFY(inside.butterfly().getDistance(centre.x(), centre.y()) <= 10.0);
    // The system pointer is put on the butterfly (the offscreen platform keeps the position).
    QCOMPARE(QCursor::pos(), end);

    // The whole canvas shows the new layout with the opened cell, pixel for pixel as painted
    // afresh, also where the squares repainted along the way cut through cells.
    QCOMPARE(differingPixels(inside.buffer(), paintedLayout(layout.get(), DisplaySize)), 0);
    const QRect cell = board.getZennetBounds(cx, cy);
    const int picture = course == "glade" ? (row * 2 + column) % 4 : 0;
    QVERIFY(shownShare(inside.buffer(), cell, play.yarvel->zennetImage[picture]) > 0.5);
    const QRect clip = inside.butterfly().getClipRectangle();
    QVERIFY(inside.screen().copy(clip) != inside.buffer().copy(clip));

    // The game's first track is playing.
    QCOMPARE(tracksOpened(*play.log), QStringList{"music\\track1.wav"});
    const qsizetype opened = play.log->calls.indexOf(calls::open("music\\track1.wav"));
    QCOMPARE(play.log->calls.value(opened + 1), calls::play);
    QCOMPARE(inside.trackIndex(), 1);

    // Afterwards the butterfly has step 0: it jumps onto the pointer at every paint.
    inside.butterfly().moveTo(100, 700);
    play.yarvel->paintBuffer(QRect(0, 0, 10, 10));
    QCOMPARE(inside.butterfly().getPosition(), QPoint(100, 700));
}

// The flight's paints, one by one: the whole canvas first, then after each 5 ms wait one paint
// of the butterfly's square that moves it 2 pixels, and the opened cell's paint at arrival.
void TestIntroFlight::flightStepsTwoPixelsAtEveryWaitAndPaint()
{
    using namespace std::chrono;
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ZennetGlade>());
    // From the left edge to cell (0, (int)(0.5 x countY)) of board [0][0].
    const Zennets& board = *inside.shown()->at(0, 0);
    const int cy = int(0.5 * board.getCountY());
    const QPoint centre(board.getZennetCenterX(0, cy), board.getZennetCenterY(0, cy));
    const ScriptedDraws scripted(0.9, 0.8, 0.3, 0.5);
    auto noting = std::make_unique<NotingTrajectory>(inside.butterfly(), centre);
    NotingTrajectory& notes = *noting;
    inside.butterfly().setTrajectory(std::move(noting));

    inside.flyIntro();

    QList<QPoint> expected;
    for (int x = 0; std::abs(centre.x() - x) > 10; x += 2)
        expected << QPoint(x, centre.y());
    expected << QPoint(expected.last().x() + 2, centre.y());
    QVERIFY(notes.positions.size() > 2);
    QCOMPARE(notes.positions.mid(1), expected); // the first is the whole canvas, butterfly hidden
    QCOMPARE(inside.butterfly().getPosition(), QPoint(expected.last().x() + 2, centre.y()));
    // A wait of 5 ms before each step's paint, none before the arrival's.
    for (qsizetype i = 1; i + 1 < notes.positions.size(); ++i)
        QVERIFY2(notes.times[i] - notes.times[i - 1] >= microseconds(4900),
                 qPrintable(QStringLiteral("paint %1 came %2 us after the one before")
                                .arg(i)
                                .arg(duration_cast<microseconds>(notes.times[i] - notes.times[i - 1]).count())));
    inside.butterfly().resetTrajectory();
}

// The butterfly is hidden while the flight paints the whole canvas: where it was before, the
// window shows the new layout alone, for the whole flight.
void TestIntroFlight::butterflyLeavesNoPictureBehind()
{
    PlayWindow play;
    auto inside = play.inside();
    QCoreApplication::processEvents(); // the window's first paint
    QImage* surface = windowSurface(play.window);
    if (!surface)
        QSKIP("the platform's window surface is not an image");
    play.yarvel->setRule(std::make_unique<ZennetGlade>()); // its flight stays queued
    mirvelo::util::Sprite& butterfly = inside.butterfly();
    butterfly.setRange(0.0);
    butterfly.moveTo(900, 700); // bottom right, far from the flight to the top left board
    play.yarvel->paintControl(nullptr, 0, 0, DisplaySize.width(), DisplaySize.height());
    const QRect place = butterfly.getClipRectangle();
    const QRect onSurface = place.translated(onWindow(*play.yarvel, QPoint(0, 0)));
    const auto shown = [&] {
        return surface->copy(onSurface).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    QVERIFY(shown() != inside.buffer().copy(place)); // on show there

    const ScriptedDraws scripted(0.9, 0.8, 0.3, 0.5); // from the left edge to board [0][0]
    inside.flyIntro();

    QVERIFY(!place.intersects(butterfly.getClipRectangle()));
    QCOMPARE(shown(), inside.buffer().copy(place));
}

void TestIntroFlight::flightDrawsFourValuesOnEveryLayout_data()
{
    QTest::addColumn<QString>("course");
    QTest::newRow("bed, 1 x 1") << "bed";
    QTest::newRow("field, 1 x 1") << "field";
    QTest::newRow("glade, 2 x 2") << "glade";
}

void TestIntroFlight::flightDrawsFourValuesOnEveryLayout()
{
    QFETCH(QString, course);
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(makeRule(course));
    for (int level = 0; level < 2; ++level) {
        if (level > 0)
            inside.resetGame();
        const ScriptedDraws scripted(0.95, 0.95, 0.95, 0.95);
        inside.flyIntro();
        QCOMPARE(scripted.taken(), std::size_t(4));
        QCOMPARE(openCells(inside.shown()).size(), 1);
    }
}

// As the title menu does it: setRule queues the flight, which the event loop runs.
void TestIntroFlight::flightRunsFromTheEventLoopAfterSetRule()
{
    PlayWindow play;
    auto inside = play.inside();
    QCoreApplication::processEvents();
    play.yarvel->setRule(std::make_unique<ZennetBed>());
    const ScriptedDraws scripted(0.2, 0.8, 0.5, 0.5); // from the top
    QVERIFY(!inside.started());
    QCOMPARE(scripted.taken(), std::size_t(0)); // queued, not run

    QTRY_VERIFY_WITH_TIMEOUT(inside.started(), 10000);
    QCOMPARE(scripted.taken(), std::size_t(4));
    QCOMPARE(openCells(inside.shown()).size(), 1);
    QCOMPARE(tracksOpened(*play.log), QStringList{"music\\track1.wav"});
    QCOMPARE(QCursor::pos(), inside.butterfly().getPosition());
}

// The flight holds the UI thread from its start to its end: nothing else runs meanwhile.
void TestIntroFlight::flightKeepsTheUiThread()
{
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ZennetGlade>());
    const ScriptedDraws scripted(0.9, 0.9, 0.9, 0.5); // from the left, a long way
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    QTRY_VERIFY_WITH_TIMEOUT(inside.started(), 10000); // the flight queued by setRule
    QTRY_VERIFY(ticks > 0);
    const int before = ticks;

    inside.resetGame();
    mirvelo::util::Random::script({0.9, 0.9, 0.9, 0.5});
    inside.flyIntro();
    QCOMPARE(ticks, before);
}

void TestIntroFlight::gameTracksFollowAcrossLevelsAndCourses()
{
    PlayWindow play;
    auto inside = play.inside();
    const QStringList courses{"bed", "", "glade", "", "field", "field"};
    for (const QString& course : courses) {
        if (course.isEmpty())
            inside.resetGame(); // the next level of the same course
        else
            play.yarvel->setRule(makeRule(course));
        inside.flyIntro();
    }
    QCOMPARE(tracksOpened(*play.log),
             QStringList({"music\\track1.wav", "music\\track2.wav", "music\\track3.wav",
                          "music\\track4.wav", "music\\track1.wav", "music\\track2.wav"}));
    QCOMPARE(inside.trackIndex(), 6);
    QCOMPARE(play.log->count(calls::play), 6);
}

void TestIntroFlight::nextTrackNameFollowsTrackIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("track");

    for (int index = 0; index < 9; ++index)
        QTest::addRow("trackIndex %d", index)
            << index << QStringLiteral("music\\track%1.wav").arg(index % 4 + 1);
}

void TestIntroFlight::nextTrackNameFollowsTrackIndex()
{
    QFETCH(int, index);
    QFETCH(QString, track);
    PlayWindow play;
    auto inside = play.inside();
    QCOMPARE(inside.trackIndex(), 0);
    inside.setTrackIndex(index);
    QCOMPARE(inside.getNextTrackName(), track);
    QCOMPARE(inside.trackIndex(), index + 1);
}

// setRule queues the flight; the play window goes before the event loop runs it.
void TestIntroFlight::flightQueuedWhenTheCanvasIsGoneDoesNothing()
{
    auto play = std::make_unique<PlayWindow>();
    const auto log = play->log;
    play->yarvel->setRule(std::make_unique<ZennetGlade>());
    const ScriptedDraws scripted(0.7, 0.2, 0.6, 0.5);
    play.reset();

    QTest::qWait(50);
    QCOMPARE(scripted.taken(), std::size_t(0));
    QVERIFY(tracksOpened(*log).isEmpty());
    QCOMPARE(log->calls.last(), QStringLiteral("destroyed"));
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

YARVEL_TEST_MAIN(TestIntroFlight, 1024, 768)
#include "tst_introflight.moc"
