// The play window as the program opens it on a 1024 x 768 display: its place, its
// canvas and what the canvas shows before any course is chosen; the music control; the clean-up
// however the window goes; and the start-up that fails on a missing or broken picture.

#include "CanvasTest.h"

#include <QLibraryInfo>
#include <QProcess>
#include <QResource>

#include <optional>
#include <stdexcept>

using namespace canvastest;
using mirvelo::zennets::YarvelTestAccess;
using mirvelo::zennets::ZennetBed;
using mirvelo::zennets::ZennetGlade;

namespace {

const QSize DisplaySize(1024, 768);
const QString PictureFolder = QStringLiteral("/com/mirvelo/zennets/");
const QStringList PictureNames{"zenno1.png", "zenno2.png", "zenno3.png", "zenno4.png",
                               "butterfly.png"};

// Where a run of this program is the game itself (see brokenPictureEndsTheProgram): it names
// the set of pictures to use in place of the embedded ones.
const char* const ProgramPictures = "YARVEL_PROGRAM_PICTURES";

QImage premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The real pictures but those missing, and those broken in place of their own.
QMap<QString, QByteArray> pictureSet(const QStringList& missing, const QStringList& broken)
{
    QMap<QString, QByteArray> pictures;
    for (const QString& name : PictureNames) {
        if (missing.contains(name))
            continue;
        QFile file(":" + PictureFolder + name);
        if (broken.contains(name))
            pictures[name] = QByteArray("\x89PNG\r\n\x1a\n not a picture");
        else if (file.open(QIODevice::ReadOnly))
            pictures[name] = file.readAll();
    }
    return pictures;
}

// Reports on standard error every window that the program shows.
class ShownWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow())
            std::fputs("a window was shown\n", stderr);
        return false;
    }
};

} // namespace

// While alive, the embedded pictures are replaced by a set of the test's own making: a copy of
// the real set with some pictures left out and some broken. Built with the rcc tool at run time,
// since the build embeds only the real set. Must live outside any namespace: the resource
// macros declare the set's functions where they are used.
class ReplacedPictures {
public:
    // pictures: name -> contents; a name left out is missing from the set.
    explicit ReplacedPictures(const QMap<QString, QByteArray>& pictures)
    {
        Q_CLEANUP_RESOURCE(zennets_pictures);
        if (pictures.isEmpty())
            return;
        const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
        QByteArray qrc = "<RCC><qresource prefix=\"/com/mirvelo/zennets\">";
        for (auto it = pictures.begin(); it != pictures.end(); ++it) {
            QFile file(folder.filePath(it.key()));
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size())
                return;
            qrc += "<file>" + it.key().toUtf8() + "</file>";
        }
        qrc += "</qresource></RCC>";
        QFile list(folder.filePath("pictures.qrc"));
        if (!list.open(QIODevice::WriteOnly) || list.write(qrc) != qrc.size())
            return;
        list.close();
        const QString set = folder.filePath("pictures.rcc");
        if (QProcess::execute(rcc, {"--binary", list.fileName(), "-o", set}) != 0)
            return;
        registered = QResource::registerResource(set) ? std::optional<QString>(set) : std::nullopt;
    }
    ~ReplacedPictures()
    {
        if (registered)
            QResource::unregisterResource(*registered);
        Q_INIT_RESOURCE(zennets_pictures);
    }
    ReplacedPictures(const ReplacedPictures&) = delete;
    ReplacedPictures& operator=(const ReplacedPictures&) = delete;

    bool ready(bool wanted) const { return registered.has_value() == wanted; }
    // The resource file of the set, for a program of its own to register.
    QString file() const { return registered.value_or(QString()); }

private:
    QTemporaryDir folder;
    std::optional<QString> registered;
};

class TestPlayWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOverTheWholeDisplay();
    void windowIconIsTheFourthPicture();
    void canvasIsOpaqueWithTheInvisiblePointer();
    void layersHaveTheDisplaySize();
    void bufferHoldsTheBackgroundOnly();
    void screenHoldsTheButterflyAtTheCentre();
    void emptyLayoutIsShownBeforeAnyCourse();
    void musicControlIsCreatedAndPlaysNothing();
    void cleanUpStopsTheMusicOnce_data();
    void cleanUpStopsTheMusicOnce();
    void cleanUpFreesBothLayouts();
    void cleanUpBeforeAnyCourseFreesNoBoard();
    void embeddedPicturesCanBeReplaced();
    void brokenPictureStopsConstruction_data();
    void brokenPictureStopsConstruction();
    void brokenPictureEndsTheProgram();
    void failingMusicControlStopsConstruction();
};

void TestPlayWindow::opensOverTheWholeDisplay()
{
    PlayWindow play;
    QCOMPARE(play.window->windowTitle(), QStringLiteral("Yarvel"));
    QCOMPARE(play.window->geometry(), QRect(-2, -2, 1028, 772));
    QVERIFY(play.window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(play.window->isWindow());
    QVERIFY(play.window->isVisible());
    QCOMPARE(play.yarvel->window(), play.window.data());
    // The canvas covers every pixel of the display.
    const QRect canvas(play.yarvel->mapToGlobal(QPoint(0, 0)), play.yarvel->size());
    QVERIFY2(canvas.contains(QRect(QPoint(0, 0), DisplaySize)),
             qPrintable(QStringLiteral("canvas at %1, %2, %3 x %4")
                            .arg(canvas.x()).arg(canvas.y()).arg(canvas.width()).arg(canvas.height())));
}

void TestPlayWindow::windowIconIsTheFourthPicture()
{
    PlayWindow play;
    const QIcon icon = play.window->windowIcon();
    QVERIFY(!icon.isNull());
    const QImage fourth = premultiplied(play.yarvel->zennetImage[3]);
    QCOMPARE(premultiplied(icon.pixmap(fourth.size()).toImage()), fourth);
}

void TestPlayWindow::canvasIsOpaqueWithTheInvisiblePointer()
{
    PlayWindow play;
    QVERIFY(play.yarvel->testAttribute(Qt::WA_OpaquePaintEvent));
    QVERIFY(play.yarvel->hasMouseTracking());
    QCOMPARE(static_cast<QWidget*>(play.yarvel)->cursor().shape(), Qt::BitmapCursor);
}

void TestPlayWindow::layersHaveTheDisplaySize()
{
    PlayWindow play;
    auto inside = play.inside();
    QCOMPARE(inside.buffer().size(), DisplaySize);
    QCOMPARE(inside.screen().size(), DisplaySize);
}

void TestPlayWindow::bufferHoldsTheBackgroundOnly()
{
    PlayWindow play;
    auto inside = play.inside();
    QCOMPARE(play.yarvel->background, QColor(217, 221, 117));
    QCOMPARE(pixelsOf(inside.buffer(), Background).count, area(QRect(QPoint(0, 0), DisplaySize)));
}

// The screen layer is the background with the butterfly drawn at the display centre, turned as
// its first move (from (0, 0) straight to the centre) turned it.
void TestPlayWindow::screenHoldsTheButterflyAtTheCentre()
{
    PlayWindow play;
    auto inside = play.inside();
    QCOMPARE(inside.butterfly().getPosition(), QPoint(512, 384));

    const QImage picture = premultiplied(QImage(QStringLiteral(":/com/mirvelo/zennets/butterfly.png")));
    QVERIFY(!picture.isNull());
    mirvelo::util::Sprite alike(DisplaySize, picture);
    QImage expected(DisplaySize, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Background);
    QPainter gc(&expected);
    alike.draw(gc);
    gc.end();
    QCOMPARE(alike.getPosition(), QPoint(512, 384));
    QCOMPARE(inside.screen(), expected);
    const PixelCount butterfly = pixelsNotOf(inside.screen(), Background);
    QVERIFY(butterfly.count > 0);
    QVERIFY(QRect(459, 331, 113, 113).contains(butterfly.bounds));
}

void TestPlayWindow::emptyLayoutIsShownBeforeAnyCourse()
{
    PlayWindow play;
    auto inside = play.inside();
    QVERIFY(!inside.history());
    QVERIFY(inside.current());
    QCOMPARE(inside.current()->rows(), 0);
    QCOMPARE(inside.shown(), inside.current());
    QVERIFY(!inside.started());
    QCOMPARE(inside.trackIndex(), 0);
    QVERIFY(!inside.isFinished());
    QVERIFY(inside.isLastDone());
}

void TestPlayWindow::musicControlIsCreatedAndPlaysNothing()
{
    PlayWindow play;
    QCOMPARE(play.askedProgId, QStringLiteral("MediaPlayer.MediaPlayer"));
    QVERIFY(play.control);
    QCOMPARE(play.control->parentWidget(), play.yarvel);
    QVERIFY(!play.control->isVisible());
    QCOMPARE(play.log->calls, QStringList{calls::init});
    QTest::qWait(350); // a few cycles of the watchdog, which has nothing to do
    QCOMPARE(play.log->calls, QStringList{calls::init});
    QVERIFY(!play.log->offUiThread);
}

void TestPlayWindow::cleanUpStopsTheMusicOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("playing");

    QTest::newRow("play window deleted") << "delete" << false;
    QTest::newRow("play window closed") << "close" << false;
    QTest::newRow("Alt+F4") << "alt-f4" << false;
    QTest::newRow("play window deleted while a track plays") << "delete" << true;
    QTest::newRow("play window closed while a track plays") << "close" << true;
    QTest::newRow("Alt+F4 while a track plays") << "alt-f4" << true;
}

void TestPlayWindow::cleanUpStopsTheMusicOnce()
{
    QFETCH(QString, how);
    QFETCH(bool, playing);
    auto play = std::make_unique<PlayWindow>();
    const auto log = play->log;
    QPointer<QWidget> window = play->window;
    if (playing) {
        play->yarvel->setRule(std::make_unique<ZennetBed>());
        QTRY_VERIFY_WITH_TIMEOUT(play->inside().started(), 10000);
        QTRY_VERIFY(log->count(calls::readState) > 0); // the watchdog is at work
    }

    if (how == "delete") {
        play.reset();
    } else if (how == "close") {
        QVERIFY(window->close());
    } else {
        QTest::keyRelease(play->yarvel, Qt::Key_F4, Qt::AltModifier);
    }
    QTRY_VERIFY(window.isNull());
    QTest::qWait(350); // the watchdog would have cycled several times

    QCOMPARE(log->count(calls::stop), 1);
    QCOMPARE(log->count("destroyed"), 1);
    QVERIFY(log->calls.indexOf(calls::stop) < log->calls.indexOf("destroyed"));
    QCOMPARE(log->calls.last(), QStringLiteral("destroyed"));
    QVERIFY(!log->offUiThread);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestPlayWindow::cleanUpFreesBothLayouts()
{
    auto play = std::make_unique<PlayWindow>();
    auto inside = play->inside();
    play->yarvel->setRule(std::make_unique<ZennetGlade>());
    inside.resetGame();
    const auto history = boardsOf(inside.history());
    const auto current = boardsOf(inside.current());
    QCOMPARE(history.size(), std::size_t(4));
    QCOMPARE(current.size(), std::size_t(4));
    for (const auto& board : history)
        QVERIFY(!cellsBlank(*board, DisplaySize));
    for (const auto& board : current)
        QVERIFY(!cellsBlank(*board, DisplaySize));

    play.reset();

    for (const auto& board : history)
        QVERIFY(cellsBlank(*board, DisplaySize));
    for (const auto& board : current)
        QVERIFY(cellsBlank(*board, DisplaySize));
}

// Right after start-up there is no board to free; everything else goes as usual.
void TestPlayWindow::cleanUpBeforeAnyCourseFreesNoBoard()
{
    auto play = std::make_unique<PlayWindow>();
    const auto log = play->log;
    QVERIFY(!play->inside().history());
    play.reset();
    QCOMPARE(log->calls, QStringList({calls::init, calls::stop, "destroyed"}));
}

// The tool the next test relies on: with the real set unregistered the pictures are gone, and a
// set of the test's making takes their place.
void TestPlayWindow::embeddedPicturesCanBeReplaced()
{
    const QString first = ":" + PictureFolder + "zenno1.png";
    QVERIFY(QFile::exists(first));
    const QByteArray contents = [&] {
        QFile file(first);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        ReplacedPictures none({});
        QVERIFY(!QFile::exists(first));
    }
    QVERIFY(QFile::exists(first));
    {
        ReplacedPictures one({{"zenno1.png", contents}});
        if (!one.ready(true))
            QSKIP("the rcc tool is not available to build a set of pictures");
        QVERIFY(QFile::exists(first));
        QVERIFY(!QFile::exists(":" + PictureFolder + "zenno2.png"));
    }
    QVERIFY(QFile::exists(":" + PictureFolder + "zenno2.png"));
}

void TestPlayWindow::brokenPictureStopsConstruction_data()
{
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QStringList>("broken");
    QTest::addColumn<QString>("named");

    QTest::newRow("no picture at all") << PictureNames << QStringList() << "zenno1.png";
    QTest::newRow("zenno3.png missing") << QStringList{"zenno3.png"} << QStringList() << "zenno3.png";
    QTest::newRow("zenno4.png and butterfly.png missing")
        << QStringList{"zenno4.png", "butterfly.png"} << QStringList() << "zenno4.png";
    QTest::newRow("butterfly.png missing") << QStringList{"butterfly.png"} << QStringList()
                                           << "butterfly.png";
    QTest::newRow("zenno2.png undecodable") << QStringList() << QStringList{"zenno2.png"}
                                            << "zenno2.png";
    QTest::newRow("butterfly.png undecodable") << QStringList() << QStringList{"butterfly.png"}
                                               << "butterfly.png";
}

// A missing or broken embedded picture ends the construction with an error that names it,
// before the music control is made and before any window is open.
void TestPlayWindow::brokenPictureStopsConstruction()
{
    QFETCH(QStringList, missing);
    QFETCH(QStringList, broken);
    QFETCH(QString, named);
    const QMap<QString, QByteArray> pictures = pictureSet(missing, broken);
    QString message;
    bool controlAsked = false;
    {
        ReplacedPictures replaced(pictures);
        if (!replaced.ready(!pictures.isEmpty()))
            QSKIP("the rcc tool is not available to build a set of pictures");
        try {
            Yarvel::openPlayWindow([&](QWidget* parent, const QString&) {
                controlAsked = true;
                return new RecordingControl(parent, std::make_shared<CallLog>());
            });
        } catch (const std::exception& failure) {
            message = QString::fromLocal8Bit(failure.what());
        }
    }
    QVERIFY2(message.contains(PictureFolder + named), qPrintable(message));
    QVERIFY(!message.contains('\n'));
    QVERIFY(!controlAsked);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(QFile::exists(":" + PictureFolder + named)); // the real set is back
}

// The program itself, run with one embedded picture that does not decode: it ends at once with
// one line on standard error that names the picture and a status other than 0, and it shows
// no window.
void TestPlayWindow::brokenPictureEndsTheProgram()
{
    // Not a picture at all: a damaged PNG file would have the PNG library add a line of its own.
    QMap<QString, QByteArray> pictures = pictureSet({}, {});
    pictures["zenno2.png"] = "not a picture";
    ReplacedPictures replaced(pictures);
    if (!replaced.ready(true))
        QSKIP("the rcc tool is not available to build a set of pictures");
    // A session's own folder, as a desktop gives every program: without it Qt adds a warning.
    QTemporaryDir session;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ProgramPictures), replaced.file());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), session.path());
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(program.waitForFinished(60000));

    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() != 0, qPrintable(errors));
    QVERIFY2(errors.count('\n') == 1 && errors.endsWith('\n'), qPrintable(errors));
    QVERIFY2(errors.contains(PictureFolder + "zenno2.png"), qPrintable(errors));
}

void TestPlayWindow::failingMusicControlStopsConstruction()
{
    QString message;
    try {
        Yarvel::openPlayWindow([](QWidget* parent, const QString&) {
            return mirvelo::platform::createControl(parent, "No.Such.Control");
        });
    } catch (const std::exception& failure) {
        message = QString::fromLocal8Bit(failure.what());
    }
    QVERIFY2(message.contains("No.Such.Control"), qPrintable(message));
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The game with its embedded pictures replaced by the set in the given resource file, and any
// window it shows reported. Outside any namespace, as ReplacedPictures.
int runProgramWith(const QString& pictures, int argc, char* argv[])
{
    Q_CLEANUP_RESOURCE(zennets_pictures);
    if (!QResource::registerResource(pictures))
        return 3;
    qAddPreRoutine([] {
        QCoreApplication* app = QCoreApplication::instance();
        app->installEventFilter(new ShownWindows(app));
    });
    return Yarvel::main(argc, argv);
}

int main(int argc, char* argv[])
{
    const QString pictures = qEnvironmentVariable(ProgramPictures);
    if (!pictures.isEmpty())
        return runProgramWith(pictures, argc, argv);
    return runTestsOn<TestPlayWindow>(YARVEL_ONE_SCREEN(1024, 768), argc, argv);
}

#include "tst_playwindow.moc"
