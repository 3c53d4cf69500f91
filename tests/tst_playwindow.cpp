// The play window as the program opens it: its place, its canvas and what the canvas shows
// before any course is chosen.

#include "YarvelTest.h"

using namespace mirvelo::zennets;

class TestPlayWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOverTheWholeDisplay();
};

void TestPlayWindow::opensOverTheWholeDisplay()
{
    PlayWindow play;
    QCOMPARE(play.window->windowTitle(), QStringLiteral("Yarvel"));
    QCOMPARE(play.window->geometry(), QRect(-2, -2, 1028, 772));
    QVERIFY(play.window->windowFlags() & Qt::FramelessWindowHint);
    auto inside = play.inside();
    QCOMPARE(inside.buffer().size(), QSize(1024, 768));
    QCOMPARE(inside.screen().size(), QSize(1024, 768));
    QCOMPARE(inside.buffer().pixelColor(0, 0), QColor(217, 221, 117));
    QCOMPARE(inside.buffer().pixelColor(1023, 767), QColor(217, 221, 117));
    QCOMPARE(inside.butterfly().getPosition(), QPoint(512, 384));
    QVERIFY(!inside.history());
    QCOMPARE(inside.shown()->rows(), 0);
    QVERIFY(!inside.started());
    QCOMPARE(play.askedProgId, QStringLiteral("MediaPlayer.MediaPlayer"));
}

YARVEL_TEST_MAIN(TestPlayWindow, 1024, 768)
#include "tst_playwindow.moc"
