// The title menu: a modal frame inside the play window, its place, its buttons and picture, what
// the buttons do and the keys it answers.

#include "YarvelTest.h"

#include "zennets/YarvelMenu.h"
#include "zennets/Zennets.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

using namespace mirvelo::zennets;

namespace {

const QColor FrameColour(10, 137, 22);

// Where the board of the bed course shows its own colour: left of its first column of cells,
// inside its frame.
QPoint bedColourSpot(QSize display)
{
    return {display.width() / 4 + 10, display.height() / 2};
}

// The display the suite runs on; a run of a single placement case names another.
QByteArray menuScreens()
{
    const QByteArray chosen = qgetenv("YARVEL_MENU_SCREENS");
    if (!chosen.isEmpty())
        return chosen;
    return R"([{"name":"main","x":0,"y":0,"width":1024,"height":768,"logicalDpi":96,"logicalBpi":96,"dpr":1}])";
}

// Every menu that still exists, shown or on its way out.
qsizetype menusAlive(const PlayWindow& play)
{
    return play.window->findChildren<YarvelMenu*>().size();
}

YarvelMenu* menuIn(QWidget* frame)
{
    return frame ? frame->findChild<YarvelMenu*>() : nullptr;
}

QPushButton* button(QWidget* frame, const QString& caption)
{
    for (QPushButton* b : frame->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Whether the board still draws its frame in its own colour: a board whose resources were
// freed has none left to draw with.
bool drawsItsFrame(const Zennets& board, QSize display)
{
    QImage canvas(display, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter gc(&canvas);
    // The frame is drawn whatever the area; one off the board leaves out the cells and
    // closing copies that could lie over it.
    board.paintFragment(gc, QRect(0, 0, 1, 1), 0, 0);
    gc.end();
    const QRect b = board.getBounds();
    return canvas.pixelColor(b.x(), b.y() + b.height() / 2) == FrameColour;
}

// Records what the game asks the desktop to open.
class DesktopOpener : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { asked << url; }

public:
    QList<QUrl> asked;
};

// The board's cells that are open.
int openCells(const Zennets& board)
{
    int open = 0;
    for (int x = 0; x < board.getCountX(); ++x)
        for (int y = 0; y < board.getCountY(); ++y)
            open += board.getState(x, y) ? 1 : 0;
    return open;
}

// How the program is ended from the menu.
enum class Ending { Keys, KeysOnAButton, WindowSystemClose, ExitButton };

// What tries to reach the play canvas past the menu.
enum class Intrusion { PointerOnTheBoard, ClickBeside, TabRoundTheMenu, KeysToTheCanvas };

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Intrusion)

class TestMenu : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void opensAsAFrameInsideThePlayWindow();
    void playCanvasTakesNoInputWhileTheMenuShows_data();
    void playCanvasTakesNoInputWhileTheMenuShows();
    void centredOnTheDisplay();
    void centredOnOtherDisplays_data();
    void centredOnOtherDisplays();
    void centredOnThePartTheWindowShows_data();
    void centredOnThePartTheWindowShows();
    void showsSixButtonsInAColumn();
    void paintsTheTitlePicture();
    void everyShowingBuildsANewMenu();

    void courseButtonStartsItsFirstLevel_data();
    void courseButtonStartsItsFirstLevel();
    void courseChosenDuringPlayStartsAFreshCourse_data();
    void courseChosenDuringPlayStartsAFreshCourse();
    void helpAndSiteOpenWithTheDesktop_data();
    void helpAndSiteOpenWithTheDesktop();

    void escapeClosesTheMenu_data();
    void escapeClosesTheMenu();
    void endsTheProgram_data();
    void endsTheProgram();
    void otherKeysDoNothing_data();
    void otherKeysDoNothing();
};

void TestMenu::cleanup()
{
    settle();
}

void TestMenu::opensAsAFrameInsideThePlayWindow()
{
    PlayWindow play;
    YarvelMenu::showMenu(*play.yarvel);
    // A child of the play window above the canvas, with the keys; no window of its own.
    QWidget* frame = shownMenu(play);
    QVERIFY(frame);
    QVERIFY(!frame->isWindow());
    QCOMPARE(frame->parentWidget(), play.window.data());
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList({play.window.data()}));
    QWidget* top = play.window->childAt(frame->geometry().center());
    QVERIFY(top && frame->isAncestorOf(top));
    QVERIFY(menuHasTheKeys(frame));

    // The title picture's 500 x 400 inside a one-pixel rim.
    YarvelMenu* menu = menuIn(frame);
    QVERIFY(menu);
    QCOMPARE(menu->parentWidget(), frame);
    QCOMPARE(menu->geometry(), QRect(1, 1, 500, 400));
    QCOMPARE(frame->size(), QSize(502, 402));
    const QImage look = frame->grab().toImage();
    const QColor rim = look.pixelColor(0, 0);
    QCOMPARE(rim.alpha(), 255);
    for (int x = 0; x < 502; ++x) {
        QCOMPARE(look.pixelColor(x, 0), rim);
        QCOMPARE(look.pixelColor(x, 401), rim);
    }
    for (int y = 0; y < 402; ++y) {
        QCOMPARE(look.pixelColor(0, y), rim);
        QCOMPARE(look.pixelColor(501, y), rim);
    }

    // Showing the menu touches neither the music nor the game.
    QVERIFY(!play.log->calls.contains(calls::suspend));
    QCOMPARE(play.inside().shown()->rows(), 0);
}

void TestMenu::playCanvasTakesNoInputWhileTheMenuShows_data()
{
    QTest::addColumn<Intrusion>("intrusion");

    QTest::newRow("the pointer over grey cells beside the menu") << Intrusion::PointerOnTheBoard;
    QTest::newRow("a click beside the menu") << Intrusion::ClickBeside;
    QTest::newRow("Tab round the menu's buttons") << Intrusion::TabRoundTheMenu;
    QTest::newRow("keys sent to the canvas itself") << Intrusion::KeysToTheCanvas;
}

// The menu over a level of the field, whose board reaches out beside it: nothing reaches the
// canvas while the menu shows, and the keys stay with the menu. Once Esc has closed it, the
// same moves colour.
void TestMenu::playCanvasTakesNoInputWhileTheMenuShows()
{
    QFETCH(Intrusion, intrusion);

    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ZennetField>());
    QVERIFY(flownIn(play));
    QVERIFY(QTest::qWaitForWindowActive(play.window));
    release(play.yarvel, Qt::Key_Escape);
    QWidget* frame = shownMenu(play);
    QVERIFY(frame);
    QCoreApplication::processEvents();

    // Points of grey cells that the menu leaves uncovered, in the window's coordinates.
    const Zennets& board = *inside.shown()->at(0, 0);
    const QRect menuOnCanvas(play.yarvel->mapFrom(play.window, frame->pos()), frame->size());
    QList<QPoint> beside;
    for (int x = 0; x < board.getCountX(); ++x)
        for (int y = 0; y < board.getCountY(); ++y) {
            const QRegion uncovered = QRegion(board.getZennetBounds(x, y)) - menuOnCanvas;
            if (!board.getState(x, y) && !uncovered.isEmpty())
                beside << play.yarvel->mapTo(play.window, uncovered.begin()->center());
        }
    QVERIFY(!beside.isEmpty());
    QWindow* window = play.window->windowHandle();
    const QStringList calls = play.log->calls;
    const QImage buffer = inside.buffer().copy();
    // The butterfly jumps onto its target at every paint.
    const auto butterflyTarget = [&] {
        play.yarvel->repaint();
        return inside.butterfly().getPosition();
    };
    const QPoint target = butterflyTarget();
    const int open = openCells(board);

    switch (intrusion) {
    case Intrusion::PointerOnTheBoard:
        for (const QPoint& p : beside)
            QTest::mouseMove(window, p);
        break;
    case Intrusion::ClickBeside:
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, beside.first());
        break;
    case Intrusion::TabRoundTheMenu:
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        break;
    case Intrusion::KeysToTheCanvas:
        release(play.yarvel, Qt::Key_Escape);
        release(play.yarvel, Qt::Key_Space);
        break;
    }
    QCoreApplication::processEvents();

    QCOMPARE(play.log->calls, calls);
    QCOMPARE(openCells(board), open);
    QCOMPARE(inside.buffer(), buffer);
    QCOMPARE(butterflyTarget(), target);
    QCOMPARE(shownMenus(play), QWidgetList({frame}));
    QVERIFY(menuHasTheKeys(frame));

    QTest::keyClick(window, Qt::Key_Escape);
    settle();
    QVERIFY(shownMenus(play).isEmpty());
    QTRY_VERIFY(play.yarvel->hasFocus());
    for (const QPoint& p : beside)
        QTest::mouseMove(window, p);
    QVERIFY(openCells(board) > open);
}

// Runs on the suite's display, and on every display that centredOnOtherDisplays hands it.
void TestMenu::centredOnTheDisplay()
{
    QPoint expected(261, 183);
    const QByteArray asked = qgetenv("YARVEL_MENU_EXPECTED");
    if (!asked.isEmpty()) {
        const QList<QByteArray> xy = asked.split(',');
        QCOMPARE(xy.size(), 2);
        expected = QPoint(xy[0].toInt(), xy[1].toInt());
    }
    PlayWindow play;
    YarvelMenu::showMenu(*play.yarvel);
    QWidget* frame = shownMenu(play);
    QVERIFY(frame);
    // On the screen, where the play canvas begins at the desktop's origin.
    QCOMPARE(QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()), QRect(expected, QSize(502, 402)));
}

void TestMenu::centredOnOtherDisplays_data()
{
    QTest::addColumn<QByteArray>("screens");
    QTest::addColumn<QPoint>("expected");

    const auto screen = [](const char* name, int x, int y, int w, int h) {
        return QByteArray(R"({"name":")") + name + R"(","x":)" + QByteArray::number(x)
               + R"(,"y":)" + QByteArray::number(y) + R"(,"width":)" + QByteArray::number(w)
               + R"(,"height":)" + QByteArray::number(h) + "}";
    };
    QTest::newRow("too low: top at 0") << "[" + screen("main", 0, 0, 800, 300) + "]" << QPoint(149, 0);
    QTest::newRow("too narrow: left at 0") << "[" + screen("main", 0, 0, 400, 600) + "]" << QPoint(0, 99);
    QTest::newRow("too small both ways") << "[" + screen("main", 0, 0, 320, 240) + "]" << QPoint(0, 0);
    QTest::newRow("just the menu's size") << "[" + screen("main", 0, 0, 502, 402) + "]" << QPoint(0, 0);
    // The joined display is centred as if it began at (0, 0), like the play window.
    QTest::newRow("monitor left of the primary")
        << "[" + screen("main", 0, 0, 1024, 768) + "," + screen("left", -800, 0, 800, 600) + "]"
        << QPoint(661, 183);
    QTest::newRow("monitor above the primary")
        << "[" + screen("main", 0, 0, 1024, 768) + "," + screen("above", 0, -768, 1024, 768) + "]"
        << QPoint(261, 567);
}

// The display is fixed for a run, so each case runs centredOnTheDisplay in a run of its own.
void TestMenu::centredOnOtherDisplays()
{
    QFETCH(QByteArray, screens);
    QFETCH(QPoint, expected);

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YARVEL_MENU_SCREENS"), QString::fromLatin1(screens));
    env.insert(QStringLiteral("YARVEL_MENU_EXPECTED"),
               QStringLiteral("%1,%2").arg(expected.x()).arg(expected.y()));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("centredOnTheDisplay")});
    QVERIFY(run.waitForFinished(60000));
    const QByteArray output = run.readAll();
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, output.constData());
    QVERIFY2(output.contains("PASS   : TestMenu::centredOnTheDisplay()"), output.constData());
}

void TestMenu::centredOnThePartTheWindowShows_data()
{
    QTest::addColumn<QRect>("given");     // the play window's place and size as a window manager gives it
    QTest::addColumn<bool>("openedAfter"); // the menu opened once the window has it, not before
    QTest::addColumn<QPoint>("expected");  // the menu's frame on the canvas, 2 pixels in from the window's edge

    // On the 1024 x 768 display the play window asks for (-2, -2, 1028, 772).
    QTest::newRow("one monitor of the desktop") << QRect(0, 0, 804, 604) << false << QPoint(149, 99);
    QTest::newRow("one monitor, the menu opened there") << QRect(0, 0, 804, 604) << true << QPoint(149, 99);
    QTest::newRow("below a bar") << QRect(0, 19, 1028, 753) << false << QPoint(261, 173);
    QTest::newRow("narrower than the menu") << QRect(0, 0, 404, 704) << false << QPoint(0, 149);
    QTest::newRow("lower than the menu") << QRect(0, 0, 704, 304) << true << QPoint(99, 0);
    QTest::newRow("the whole desktop again") << QRect(-2, -2, 1028, 772) << false << QPoint(261, 183);
    QTest::newRow("larger than the desktop") << QRect(-2, -2, 1228, 972) << false << QPoint(261, 183);
}

// A window manager that tiles its windows gives the play window less than the desktop it asked
// for, one monitor of several, and may change that while the menu shows: the menu is centred on
// the part of the canvas that shows, whole where it fits; beyond the desktop's size the canvas
// adds nothing.
void TestMenu::centredOnThePartTheWindowShows()
{
    QFETCH(QRect, given);
    QFETCH(bool, openedAfter);
    QFETCH(QPoint, expected);

    PlayWindow play;
    if (!openedAfter) {
        YarvelMenu::showMenu(*play.yarvel);
        QVERIFY(shownMenu(play));
        // The place it starts from, on the whole desktop.
        QCOMPARE(play.yarvel->mapFrom(play.window, shownMenu(play)->pos()), QPoint(261, 183));
        // First somewhere else than the case's place, as a window manager may place a window
        // twice.
        play.window->setGeometry(300, 200, 600, 500);
        QTRY_COMPARE(play.yarvel->size(), QSize(596, 496));
    }
    play.window->setGeometry(given);
    QTRY_COMPARE(play.yarvel->size(), given.size() - QSize(4, 4));
    if (openedAfter)
        YarvelMenu::showMenu(*play.yarvel);
    QWidget* frame = shownMenu(play);
    QVERIFY(frame);
    QTRY_COMPARE(play.yarvel->mapFrom(play.window, frame->pos()), expected);
    QCOMPARE(frame->size(), QSize(502, 402));
}

void TestMenu::showsSixButtonsInAColumn()
{
    PlayWindow play;
    YarvelMenu::showMenu(*play.yarvel);
    YarvelMenu* menu = menuIn(shownMenu(play));
    QVERIFY(menu);
    const QList<QPushButton*> buttons = menu->findChildren<QPushButton*>();
    const QStringList captions = {"Zennet field", "Zennet glade", "Zennet bed",
                                  "Instructions (read first)", "Visit site", "Exit"};
    QCOMPARE(buttons.size(), captions.size());
    int top = 150;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = buttons[i];
        QCOMPARE(b->text(), captions[i]);
        QCOMPARE(b->parentWidget(), menu);
        QVERIFY(b->isVisible());
        QCOMPARE(b->geometry(), QRect(230, top, 200, b->sizeHint().height()));
        top = b->y() + b->height() + 8;
    }
}

void TestMenu::paintsTheTitlePicture()
{
    PlayWindow play;
    YarvelMenu::showMenu(*play.yarvel);
    YarvelMenu* menu = menuIn(shownMenu(play));
    QVERIFY(menu);
    const QImage title(QStringLiteral(":/com/mirvelo/zennets/title.png"));
    QCOMPARE(title.size(), QSize(500, 400));
    const QImage look = menu->grab().toImage();
    QCOMPARE(look.size(), title.size());

    QRegion buttons;
    for (QPushButton* b : menu->findChildren<QPushButton*>())
        buttons += b->geometry();
    int compared = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 500; ++x) {
            if (buttons.contains(QPoint(x, y)))
                continue;
            if (qRgb(qRed(look.pixel(x, y)), qGreen(look.pixel(x, y)), qBlue(look.pixel(x, y)))
                != qRgb(qRed(title.pixel(x, y)), qGreen(title.pixel(x, y)), qBlue(title.pixel(x, y))))
                QFAIL(qPrintable(QStringLiteral("the menu differs from the title picture at (%1, %2)")
                                     .arg(x).arg(y)));
            ++compared;
        }
    }
    QVERIFY(compared > 500 * 400 / 2);
}

// Esc during play shows the menu again and again: each time a new one, and none left behind. The
// style keeps the pictures of the buttons it has drawn, found again by their palette among other
// things: a palette of each frame's own would add a new set at every showing, until the style's
// whole picture cache (10 MB) was spent on them.
void TestMenu::everyShowingBuildsANewMenu()
{
    PlayWindow play;
    qint64 firstPalette = 0;
    for (int showing = 0; showing < 3; ++showing) {
        YarvelMenu::showMenu(*play.yarvel);
        QCOMPARE(menusAlive(play), 1);
        QPointer<QWidget> frame = shownMenu(play);
        QVERIFY(frame);
        YarvelMenu* menu = menuIn(frame);
        QVERIFY(menu);
        QCOMPARE(menu->findChildren<QPushButton*>().size(), 6);
        const qint64 palette = button(frame, YarvelMenu::EXIT)->palette().cacheKey();
        if (showing == 0)
            firstPalette = palette;
        QCOMPARE(palette, firstPalette);

        release(menu, Qt::Key_Escape);
        QVERIFY(!frame->isVisible());
        settle();
        QVERIFY(!frame);
        QCOMPARE(menusAlive(play), 0);
        QVERIFY(play.window);
    }
}

void TestMenu::courseButtonStartsItsFirstLevel_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QRect>("firstBoard");
    QTest::addColumn<QPoint>("colourSpot");
    QTest::addColumn<QColor>("boardColour"); // invalid: the board has the canvas's colour

    const QSize display(1024, 768);
    QTest::newRow("field") << "Zennet field" << 1 << 1 << QRect(102, 76, 819, 614) << QPoint()
                           << QColor();
    // Level 0 of the glade puts the first colour in the upper left quarter.
    QTest::newRow("glade") << "Zennet glade" << 2 << 2 << QRect(0, 0, 512, 384) << QPoint(20, 20)
                           << QColor(200, 221, 117);
    QTest::newRow("bed") << "Zennet bed" << 1 << 1 << QRect(256, 192, 512, 384)
                         << bedColourSpot(display) << QColor(200, 221, 117);
}

void TestMenu::courseButtonStartsItsFirstLevel()
{
    QFETCH(QString, caption);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QRect, firstBoard);
    QFETCH(QPoint, colourSpot);
    QFETCH(QColor, boardColour);

    PlayWindow play;
    auto inside = play.inside();
    const std::shared_ptr<BoardLayout> startUp = inside.current();
    YarvelMenu::showMenu(*play.yarvel);
    QPointer<QWidget> frame = shownMenu(play);
    QVERIFY(frame);
    play.yarvel->clearFocus();

    QPushButton* course = button(frame, caption);
    QVERIFY(course);
    course->click();

    QVERIFY(!frame->isVisible());
    QVERIFY(shownMenus(play).isEmpty());
    QCOMPARE(play.window->focusWidget(), play.yarvel);
    QVERIFY(!inside.started()); // the intro flight comes once the click is handled
    const std::shared_ptr<BoardLayout> level = inside.current();
    QVERIFY(level);
    QCOMPARE(inside.shown(), level);
    QCOMPARE(inside.history(), startUp);
    QCOMPARE(level->rows(), rows);
    for (int row = 0; row < rows; ++row)
        QCOMPARE(level->columns(row), columns);
    QCOMPARE(level->at(0, 0)->getBounds(), firstBoard);

    settle();
    QVERIFY(!frame);
    QVERIFY(flownIn(play));
    QVERIFY(play.log->calls.contains(calls::open(QStringLiteral("music\\track1.wav"))));
    QTRY_VERIFY(play.yarvel->hasFocus());
    if (boardColour.isValid())
        QCOMPARE(inside.buffer().pixelColor(colourSpot), boardColour);
    QCOMPARE(menusAlive(play), 0);
}

void TestMenu::courseChosenDuringPlayStartsAFreshCourse_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QPoint>("colourSpot");

    // Either way the course begins at its first colour.
    QTest::newRow("the same course") << "Zennet bed" << 1 << bedColourSpot(QSize(1024, 768));
    QTest::newRow("another course") << "Zennet glade" << 2 << QPoint(20, 20);
}

void TestMenu::courseChosenDuringPlayStartsAFreshCourse()
{
    QFETCH(QString, caption);
    QFETCH(int, rows);
    QFETCH(QPoint, colourSpot);

    const QSize display(1024, 768);
    PlayWindow play;
    auto inside = play.inside();
    play.yarvel->setRule(std::make_unique<ZennetBed>());
    QVERIFY(flownIn(play));
    std::weak_ptr<BoardLayout> first = inside.current();
    finishLevel(play);
    release(play.yarvel, Qt::Key_Space);
    QVERIFY(flownIn(play));
    const std::shared_ptr<BoardLayout> interrupted = inside.current();
    QCOMPARE(inside.buffer().pixelColor(bedColourSpot(display)), QColor(217, 200, 117));

    release(play.yarvel, Qt::Key_Escape);
    QWidget* frame = shownMenu(play);
    QVERIFY(frame);
    QPushButton* course = button(frame, caption);
    QVERIFY(course);
    course->click();
    settle();
    QVERIFY(flownIn(play));

    QCOMPARE(inside.current()->rows(), rows);
    QCOMPARE(inside.buffer().pixelColor(colourSpot), QColor(200, 221, 117));
    // The interrupted level stays behind as the previous one, whole; the one before it is freed.
    QCOMPARE(inside.history(), interrupted);
    QVERIFY(drawsItsFrame(*interrupted->at(0, 0), display));
    QVERIFY(first.expired());
}

void TestMenu::helpAndSiteOpenWithTheDesktop_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("elsewhere"); // run from a folder without the help page

    QTest::newRow("help") << "Instructions (read first)" << "file" << false;
    QTest::newRow("help page missing") << "Instructions (read first)" << "file" << true;
    QTest::newRow("site") << "Visit site" << "https" << false;
}

void TestMenu::helpAndSiteOpenWithTheDesktop()
{
    QFETCH(QString, caption);
    QFETCH(QString, scheme);
    QFETCH(bool, elsewhere);

    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    const QString home = QDir::currentPath();
    const auto goHome = qScopeGuard([&] { QDir::setCurrent(home); });
    if (elsewhere)
        QVERIFY(QDir::setCurrent(empty.path()));
    const QUrl expected = scheme == "file"
        ? QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("help/zennets.html")))
        : QUrl(Yarvel::SITE_URL);
    QVERIFY(expected.isValid());
    if (!elsewhere && scheme == "file")
        QVERIFY(QFileInfo::exists(expected.toLocalFile()));

    DesktopOpener desktop;
    QDesktopServices::setUrlHandler(scheme, &desktop, "open");
    const auto unset = qScopeGuard([&] { QDesktopServices::unsetUrlHandler(scheme); });
    PlayWindow play;
    YarvelMenu::showMenu(*play.yarvel);
    QPointer<QWidget> frame = shownMenu(play);
    QVERIFY(frame);
    QPushButton* link = button(frame, caption);
    QVERIFY(link);
    const QStringList before = play.log->calls;

    link->click();
    link->click();
    settle();

    QCOMPARE(desktop.asked, QList<QUrl>({expected, expected}));
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QVERIFY(menuHasTheKeys(frame));
    QCOMPARE(play.log->calls, before);
    QCOMPARE(play.inside().shown()->rows(), 0);
}

void TestMenu::escapeClosesTheMenu_data()
{
    QTest::addColumn<int>("focus"); // the button with the focus; -1: the menu itself
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("menu") << -1 << Qt::KeyboardModifiers();
    QTest::newRow("field, plain") << 0 << Qt::KeyboardModifiers();
    QTest::newRow("glade, Shift held") << 1 << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("bed, Ctrl held") << 2 << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("help, Alt held") << 3 << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("site, Shift+Ctrl held")
        << 4 << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier);
    QTest::newRow("exit, Alt+Shift held")
        << 5 << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier);
}

void TestMenu::escapeClosesTheMenu()
{
    QFETCH(int, focus);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    PlayWindow play;
    auto inside = play.inside();
    const std::shared_ptr<BoardLayout> shown = inside.shown();
    YarvelMenu::showMenu(*play.yarvel);
    QPointer<QWidget> frame = shownMenu(play);
    YarvelMenu* menu = menuIn(frame);
    QVERIFY(menu);
    QWidget* target = menu;
    if (focus >= 0) {
        target = menu->findChildren<QPushButton*>().value(focus);
        QVERIFY(target);
    }
    play.yarvel->clearFocus();
    const QStringList before = play.log->calls;

    release(target, Qt::Key_Escape, modifiers);
    QVERIFY(!frame->isVisible());
    settle();
    QVERIFY(!frame);
    QVERIFY(play.window);
    QVERIFY(shownMenus(play).isEmpty());
    // Nothing else: the music and the game behind the menu stay as they were.
    QCOMPARE(play.log->calls, before);
    QCOMPARE(inside.shown(), shown);
    QVERIFY(!inside.history());
    QVERIFY(!inside.started());
    // The keys go to the play canvas again.
    QTRY_VERIFY(play.yarvel->hasFocus());
}

void TestMenu::endsTheProgram_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::newRow("Alt+F4") << Ending::Keys << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Alt+Ctrl+F4")
        << Ending::Keys << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ControlModifier);
    QTest::newRow("Alt+F4 on a button") << Ending::KeysOnAButton
                                        << Qt::KeyboardModifiers(Qt::AltModifier);
    // A frame manager acts on Alt+F4 before the game sees the key, and closes the play frame.
    QTest::newRow("window system closes the play window") << Ending::WindowSystemClose
                                                   << Qt::KeyboardModifiers();
    QTest::newRow("Exit") << Ending::ExitButton << Qt::KeyboardModifiers();
}

void TestMenu::endsTheProgram()
{
    QFETCH(Ending, ending);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QStringList gone; // outlives the windows, whenever they go
    PlayWindow play;
    YarvelMenu::showMenu(*play.yarvel);
    QPointer<QWidget> frame = shownMenu(play);
    YarvelMenu* menu = menuIn(frame);
    QVERIFY(menu);
    QObject::connect(frame, &QObject::destroyed, [&] { gone << "menu"; });
    QObject::connect(play.window, &QObject::destroyed, [&] { gone << "play"; });

    switch (ending) {
    case Ending::Keys:
        release(menu, Qt::Key_F4, modifiers);
        break;
    case Ending::KeysOnAButton:
        release(button(frame, QStringLiteral("Zennet bed")), Qt::Key_F4, modifiers);
        break;
    case Ending::WindowSystemClose: {
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        QApplication::instance()->notify(play.window->windowHandle(), &close);
        break;
    }
    case Ending::ExitButton:
        button(frame, QStringLiteral("Exit"))->click();
        break;
    }
    QVERIFY(!frame->isVisible());
    QVERIFY(!play.window->isVisible());
    settle();

    QVERIFY(!frame);
    QVERIFY(!play.window);
    // The menu goes before the play window or with it, as its child.
    gone.sort();
    QCOMPARE(gone, QStringList({"menu", "play"}));
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    // The canvas cleaned up: the music control was told to stop before it went.
    const qsizetype stopped = play.log->calls.indexOf(calls::stop);
    QVERIFY(stopped >= 0);
    QVERIFY(stopped < play.log->calls.indexOf(QStringLiteral("destroyed")));
}

void TestMenu::otherKeysDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");

    QTest::newRow("F4 alone") << int(Qt::Key_F4) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Shift+F4") << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                              << false;
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier)
                               << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << false;
    // A held key acts when it is let go, not while it repeats.
    QTest::newRow("Esc held") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Alt+F4 held") << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::AltModifier)
                                 << true;
}

void TestMenu::otherKeysDoNothing()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);

    PlayWindow play;
    YarvelMenu::showMenu(*play.yarvel);
    QPointer<QWidget> frame = shownMenu(play);
    YarvelMenu* menu = menuIn(frame);
    QVERIFY(menu);
    const QStringList before = play.log->calls;

    for (int i = 0; i < 3; ++i)
        release(menu, Qt::Key(key), modifiers, autoRepeat);
    settle();
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QVERIFY(play.window);
    QVERIFY(menuHasTheKeys(frame));
    QCOMPARE(play.log->calls, before);
}

YARVEL_TEST_MAIN_ON(TestMenu, menuScreens())
#include "tst_menu.moc"
