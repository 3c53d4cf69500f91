#include "zennets/Yarvel.h"

#include "platform/DisplayCheck.h"
#include "platform/HeldKeys.h"
#include "platform/WindowManager.h"
#include "util/EmptyCursor.h"
#include "util/SoundTrack.h"
#include "util/Sprite.h"
#include "zennets/BoardLayout.h"
#include "zennets/Outtro.h"
#include "zennets/YarvelMenu.h"
#include "zennets/YarvelRule.h"
#include "zennets/ZennetsKeyListener.h"
#include "zennets/ZennetsMouseListener.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace mirvelo::zennets {

const QString Yarvel::HELP_URL = QStringLiteral("help\\zennets.html");
const QString Yarvel::SITE_URL = QStringLiteral("https://yarvel.example.org/");
const QString Yarvel::FINAL_TRACK_FILENAME = QStringLiteral("music\\final.wav");
const std::array<QString, 4> Yarvel::GAME_TRACK_FILENAME = {
    QStringLiteral("music\\track1.wav"), QStringLiteral("music\\track2.wav"),
    QStringLiteral("music\\track3.wav"), QStringLiteral("music\\track4.wav")};

namespace {

QImage loadPicture(const QString& path)
{
    QImage picture(QStringLiteral(":") + path);
    if (picture.isNull())
        throw std::runtime_error("cannot decode the picture " + path.toStdString());
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

std::array<QImage, 4> Yarvel::loadZennetImages()
{
    std::array<QImage, 4> pictures;
    for (int i = 0; i < 4; ++i)
        pictures[i] = loadPicture(QStringLiteral("/com/mirvelo/zennets/zenno%1.png").arg(i + 1));
    return pictures;
}

QRect Yarvel::displayBounds()
{
    return QGuiApplication::primaryScreen()->virtualGeometry();
}

Yarvel* Yarvel::openPlayWindow(platform::ControlFactory controls)
{
    auto shell = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    shell->setAttribute(Qt::WA_DeleteOnClose);
    shell->setWindowTitle(QStringLiteral("Yarvel"));
    auto* fill = new QHBoxLayout(shell.get());
    auto* yarvel = new Yarvel(shell.get(), std::move(controls));
    fill->addWidget(yarvel);
    shell->setWindowIcon(QIcon(QPixmap::fromImage(yarvel->zennetImage.back())));

    // A window manager keeps its panels above ordinary windows: the play window takes the
    // full-screen state where that covers the whole desktop. Elsewhere it covers the display by
    // its own bounds, its two-pixel rim off the screen. Either way the canvas starts at the
    // desktop's origin, and the title menu is drawn inside this one window.
    const QSize bounds = displayBounds().size();
    const auto windowManager = platform::WindowManager::find();
    if (windowManager.coversDesktop()) {
        fill->setContentsMargins(0, 0, 0, 0);
        windowManager.showFullScreen(*shell, QRect(QPoint(0, 0), bounds));
    } else {
        fill->setContentsMargins(2, 2, 2, 2);
        shell->setGeometry(-2, -2, bounds.width() + 4, bounds.height() + 4);
        windowManager.showAbove(*shell);
    }
    shell.release();
    return yarvel;
}

int Yarvel::main(int argc, char* argv[])
{
    std::vector<char*> arguments = platform::chooseWindowSystem(argc, argv);
    if (const std::string failure = platform::unreachableDisplay(arguments); !failure.empty()) {
        std::fprintf(stderr, "yarvel: %s\n", failure.c_str());
        return 1;
    }
    int count = static_cast<int>(arguments.size()) - 1;
    QApplication display(count, arguments.data());
    platform::sendReleasesOnlyWhenLetGo();
    int status = 1;
    // Whatever ends the event loop, the play window goes before the program ends, and with it
    // the canvas's clean-up.
    QPointer<QWidget> playWindow;
    try {
        Yarvel* yarvel = openPlayWindow();
        playWindow = yarvel->window();
        QObject::connect(playWindow, &QObject::destroyed, &display, &QCoreApplication::quit);
        YarvelMenu::showMenu(*yarvel);
        status = display.exec();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "yarvel: %s\n", failure.what());
        status = 1;
    }
    delete playWindow;
    return status;
}

Yarvel::Yarvel(QWidget* shell, platform::ControlFactory controls)
    : QWidget(shell)
    , zennetImage(loadZennetImages())
    , sprite(loadPicture(QStringLiteral("/com/mirvelo/zennets/butterfly.png")))
    , rule(std::make_unique<EmptyRule>())
{
    // The canvas paints every pixel itself from the screen layer, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    const QSize size = displayBounds().size();
    buffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    screen = QImage(size, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::transparent);

    mouseListener = std::make_unique<ZennetsMouseListener>(*this);
    keyListener = std::make_unique<ZennetsKeyListener>(*this);
    cursor = util::EmptyCursor::createCursor();
    setCursor(cursor);
    gameSound = std::make_unique<util::SoundTrack>(this, std::move(controls));

    bufferGC = std::make_unique<QPainter>(&buffer);
    screenGC = std::make_unique<QPainter>(&screen);
    butterfly = std::make_unique<util::Sprite>(size, sprite);
    resetGame();
    paintBuffer(displayBounds());
}

// The clean-up runs once, however the program ends; flights and repaints still queued for the
// canvas die with it, and closing-sequence steps with its gate.
Yarvel::~Yarvel()
{
    widgetDisposed();
}

void Yarvel::widgetDisposed()
{
    uiGate.close();
    screenGC.reset();
    bufferGC.reset();
    gameSound->stop();
    disposeZennets(history);
    disposeZennets(current);
    outtros.clear();
}

void Yarvel::disposeDisplay()
{
    QWidget* play = window();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != play) {
            w->hide();
            w->deleteLater();
        }
    }
    play->hide();
    play->deleteLater();
}

void Yarvel::setRule(std::unique_ptr<YarvelRule> next)
{
    rule = std::move(next);
    resetGame();
    intro();
}

void Yarvel::resetGame()
{
    started = false;
    disposeZennets(history);
    history = current;
    const QSize size = displayBounds().size();
    auto layout = rule->getNextRule(*this, size.width(), size.height());
    current = layout;
    zennets = layout;
}

void Yarvel::disposeZennets(const std::shared_ptr<BoardLayout>& layout)
{
    BoardLayout::anyBoard(layout.get(), [](int, int, Zennets& board) {
        board.dispose();
        return false;
    });
}

void Yarvel::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer is in the pixel its position falls in; rounding would move every cell's edge
    // by a pixel for positions between pixels.
    const QPointF p = event->position();
    mouseListener->mouseMove(static_cast<int>(std::floor(p.x())),
                             static_cast<int>(std::floor(p.y())));
}

void Yarvel::keyReleaseEvent(QKeyEvent* event)
{
    keyListener->keyReleased(*event);
}

} // namespace mirvelo::zennets
