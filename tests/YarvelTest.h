#pragma once

// What the tests of the play canvas share: a display of a chosen size, a play window whose
// music control records its calls, and a look inside the canvas.

#include "RecordingControl.h"

#include "util/SoundTrack.h"
#include "util/Sprite.h"
#include "zennets/BoardLayout.h"
#include "zennets/Outtro.h"
#include "zennets/Yarvel.h"
#include "zennets/YarvelMenu.h"
#include "zennets/YarvelRule.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace mirvelo::zennets {

// The canvas's inner state, for the tests' eyes (the canvas names this class its friend).
class YarvelTestAccess {
public:
    explicit YarvelTestAccess(Yarvel& yarvel) : y(yarvel) {}

    const QImage& buffer() const { return y.buffer; }
    const QImage& screen() const { return y.screen; }
    const std::shared_ptr<BoardLayout>& shown() const { return y.zennets; }
    const std::shared_ptr<BoardLayout>& current() const { return y.current; }
    const std::shared_ptr<BoardLayout>& history() const { return y.history; }
    bool started() const { return y.started; }
    int trackIndex() const { return y.trackIndex; }
    void setTrackIndex(int index) { y.trackIndex = index; }
    util::Sprite& butterfly() { return *y.butterfly; }
    util::SoundTrack& gameSound() { return *y.gameSound; }
    bool isFinished() const { return y.isFinished(); }
    bool isLastDone() const { return y.isLastDone(); }
    void resetGame() { y.resetGame(); }
    // The intro flight, run now rather than from the event loop.
    void flyIntro() { y.flyIntro(); }
    QString getNextTrackName() { return y.getNextTrackName(); }
    // Closing sequences still placing copies.
    int runningOuttros() const;

private:
    Yarvel& y;
};

inline int YarvelTestAccess::runningOuttros() const
{
    int running = 0;
    for (const auto& outtro : y.outtros)
        running += outtro->ended() ? 0 : 1;
    return running;
}

} // namespace mirvelo::zennets

// A play window like the program's, with a music control that records every call.
struct PlayWindow {
    PlayWindow()
        : log(std::make_shared<CallLog>())
    {
        yarvel = mirvelo::zennets::Yarvel::openPlayWindow(
            [this](QWidget* parent, const QString& progId) {
                askedProgId = progId;
                control = new RecordingControl(parent, log);
                return control;
            });
        window = yarvel->window();
    }
    ~PlayWindow() { delete window; }
    PlayWindow(const PlayWindow&) = delete;
    PlayWindow& operator=(const PlayWindow&) = delete;

    mirvelo::zennets::YarvelTestAccess inside() { return mirvelo::zennets::YarvelTestAccess(*yarvel); }

    std::shared_ptr<CallLog> log;
    QString askedProgId;
    RecordingControl* control = nullptr;
    mirvelo::zennets::Yarvel* yarvel = nullptr;
    QPointer<QWidget> window;
};

// The frames of the title menus that show over the play canvas, inside the play window.
inline QList<QWidget*> shownMenus(const PlayWindow& play)
{
    QList<QWidget*> frames;
    for (auto* menu : play.window->findChildren<mirvelo::zennets::YarvelMenu*>())
        if (menu->isVisible())
            frames << menu->parentWidget();
    return frames;
}

// The one title menu on show, by its frame; none where none or two show.
inline QWidget* shownMenu(const PlayWindow& play)
{
    const QList<QWidget*> frames = shownMenus(play);
    return frames.size() == 1 ? frames.first() : nullptr;
}

// Whether the play window's keys go to the menu in the frame: to the menu or one of its buttons.
inline bool menuHasTheKeys(const QWidget* frame)
{
    const QWidget* focus = frame->window()->focusWidget();
    return focus && frame->isAncestorOf(focus);
}

// A course by its name in the tests' tables: "bed", "field", "glade", anything else the rule
// before any course.
inline std::unique_ptr<mirvelo::zennets::YarvelRule> makeRule(const QString& course)
{
    using namespace mirvelo::zennets;
    if (course == "bed")
        return std::make_unique<ZennetBed>();
    if (course == "field")
        return std::make_unique<ZennetField>();
    if (course == "glade")
        return std::make_unique<ZennetGlade>();
    return std::make_unique<EmptyRule>();
}

// A key let go, as the window system hands it over; autoRepeat marks the releases of a held key.
// (QTest::keyRelease with modifiers sends releases of the modifier keys of its own.)
inline void release(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    bool autoRepeat = false)
{
    QKeyEvent event(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

// Windows closed by the game go once their handler has returned.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Waits for the intro flight that a course or a key posted to run.
inline bool flownIn(PlayWindow& play)
{
    return QTest::qWaitFor([&] { return play.inside().started(); }, 10000);
}

// Ends the shown level at once: every cell coloured and every closing copy placed.
inline void finishLevel(PlayWindow& play)
{
    mirvelo::zennets::BoardLayout::anyBoard(play.inside().shown().get(), [](int, int, mirvelo::zennets::Zennets& board) {
        for (int x = 0; x < board.getCountX(); ++x)
            for (int y = 0; y < board.getCountY(); ++y)
                if (!board.getState(x, y))
                    board.setStateTrue(x, y);
        while (!board.finalDone())
            board.addFinalZennet(nullptr);
        return false;
    });
}

// Runs a Qt Test class on an offscreen display of the given screens, written as the offscreen
// platform's JSON list: e.g. R"([{"x":0,"y":0,"width":1024,"height":768}])".
template <class TestClass>
int runTestsOn(const QByteArray& screens, int argc, char* argv[])
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("display.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(QByteArray(R"({"screens":)") + screens + "}");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    QApplication app(argc, argv);
    TestClass test;
    return QTest::qExec(&test, argc, argv);
}

// One screen of width x height at the origin, as runTestsOn takes it.
#define YARVEL_ONE_SCREEN(width, height)                                                         \
    R"([{"name":"main","x":0,"y":0,"width":)" #width R"(,"height":)" #height                      \
    R"(,"logicalDpi":96,"logicalBpi":96,"dpr":1}])"

#define YARVEL_TEST_MAIN_ON(TestClass, screens)                                                   \
    int main(int argc, char* argv[])                                                             \
    {                                                                                            \
        return runTestsOn<TestClass>(QByteArray(screens), argc, argv);                           \
    }

#define YARVEL_TEST_MAIN(TestClass, width, height)                                               \
    YARVEL_TEST_MAIN_ON(TestClass, YARVEL_ONE_SCREEN(width, height))
