// The intro flight on a 250 x 250 display, under the 288 x 288 that the glade's
// quarter boards need for a single cell: the flight then ends at its last step without failing.

#include "CanvasTest.h"

using namespace canvastest;

namespace {

int openCount(const std::shared_ptr<BoardLayout>& layout)
{
    int open = 0;
    for (const auto& board : boardsOf(layout))
        for (int cx = 0; cx < board->getCountX(); ++cx)
            for (int cy = 0; cy < board->getCountY(); ++cy)
                open += board->getState(cx, cy) ? 1 : 0;
    return open;
}

} // namespace

class TestIntroFlightSmall : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { mirvelo::util::Random::unscript(); }
    void flightOnASmallScreen_data();
    void flightOnASmallScreen();
};

void TestIntroFlightSmall::flightOnASmallScreen_data()
{
    QTest::addColumn<QString>("course");
    QTest::addColumn<int>("cells"); // of each board
    QTest::addColumn<int>("opened");

    // The bed's 125 x 125 board holds one 120-pixel cell, the field's 200 x 200 board one cell
    // at a pitch of 144; the glade's 125 x 125 quarters hold none.
    QTest::newRow("bed") << "bed" << 1 << 1;
    QTest::newRow("field") << "field" << 1 << 1;
    QTest::newRow("glade") << "glade" << 0 << 0;
}

void TestIntroFlightSmall::flightOnASmallScreen()
{
    QFETCH(QString, course);
    QFETCH(int, cells);
    QFETCH(int, opened);
    PlayWindow play;
    auto inside = play.inside();
    QCOMPARE(inside.buffer().size(), QSize(250, 250));
    play.yarvel->setRule(makeRule(course));
    for (const auto& board : boardsOf(inside.shown()))
        QCOMPARE(board->getCountX() * board->getCountY(), cells);
    const ScriptedDraws scripted(0.7, 0.2, 0.6, 0.5);

    inside.flyIntro();

    QVERIFY(inside.started());
    QCOMPARE(openCount(inside.shown()), opened);
    // Step 8 in every case: the butterfly has step 0 again and jumps onto the pointer.
    inside.butterfly().moveTo(10, 240);
    play.yarvel->paintBuffer(QRect(0, 0, 250, 250));
    QCOMPARE(inside.butterfly().getPosition(), QPoint(10, 240));
    // Also where there was nowhere to fly, the butterfly shows: it is the only pointer there is.
    int butterflyPixels = 0;
    for (int x = 0; x < 60; ++x)
        for (int y = 190; y < 250; ++y)
            butterflyPixels += inside.screen().pixel(x, y) != inside.buffer().pixel(x, y) ? 1 : 0;
    QVERIFY(butterflyPixels > 100);

    // The next level and the event loop go on as usual.
    inside.resetGame();
    QVERIFY(!inside.started());
    inside.flyIntro();
    QVERIFY(inside.started());
    QTest::qWait(20);
}

YARVEL_TEST_MAIN(TestIntroFlightSmall, 250, 250)
#include "tst_introflight_small.moc"
