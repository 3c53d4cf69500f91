#pragma once

#include "platform/Control.h"
#include "util/GameBoard.h"
#include "util/UiThreadGate.h"

#include <QColor>
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QPainter;

namespace mirvelo::util {
class Sprite;
class SoundTrack;
}

namespace mirvelo::zennets {

class BoardLayout;
class YarvelRule;
class Zennets;

// The play canvas: the one widget over the whole screen. It owns the pictures, the colours, the
// two off-screen layers, the butterfly, the music, the current rule and the board layouts.
class Yarvel : public QWidget, public util::GameBoard {
    Q_OBJECT
public:
    static const QString HELP_URL;
    static const QString SITE_URL;

    // The program: the play window, the title menu and the event loop.
    static int main(int argc, char* argv[]);
    // Opens the frameless play window over the whole display with a new canvas in it.
    static Yarvel* openPlayWindow(platform::ControlFactory controls = platform::createControl);

    // Builds the canvas inside the play window. Throws std::runtime_error naming what failed
    // when a picture does not decode or the music control cannot be created.
    explicit Yarvel(QWidget* shell, platform::ControlFactory controls = platform::createControl);
    ~Yarvel() override;

    void paintFragment(int, int, int, int) override {}

    // Composes the area into the screen layer (one butterfly step) and copies it onto gc; a null
    // gc means the window itself, which shows the area at once.
    void paintControl(QPainter* gc, int x, int y, int width, int height);
    // Repaints the area of the buffer layer from scratch and shows it.
    void paintBuffer(const QRect& area);

    void setRule(std::unique_ptr<YarvelRule> rule);
    void resetCursorPosition();

    // Alt+F4: every window goes, the play window last, and with it the event loop.
    void disposeDisplay();

    // Shared with the rules and the boards.
    const std::array<QImage, 4> zennetImage;
    const QColor background{217, 221, 117};
    const std::array<QColor, 4> bedColor{
        QColor(200, 221, 117), QColor(217, 200, 117), QColor(217, 221, 100), QColor(200, 200, 100)};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    class ZennetsMouseListener;
    class ZennetsKeyListener;
    class Outtro;
    friend class ZennetsMouseListener;
    friend class ZennetsKeyListener;
    friend class Outtro;
    friend class YarvelTestAccess; // the tests look inside

    static const QString FINAL_TRACK_FILENAME;
    static const std::array<QString, 4> GAME_TRACK_FILENAME;

    static std::array<QImage, 4> loadZennetImages();
    void widgetDisposed();
    void resetGame();
    void disposeZennets(const std::shared_ptr<BoardLayout>& layout);
    void intro();
    void flyIntro();
    QString getNextTrackName();
    bool isFinished() const;
    bool isLastDone() const;
    void startOuttro(int bedX, int bedY, std::shared_ptr<Zennets> board);
    static QRect displayBounds();
    void copyScreen(QPainter& gc, const QRegion& region);

    QImage sprite;
    QImage buffer;
    QImage screen;
    std::unique_ptr<QPainter> bufferGC;
    std::unique_ptr<QPainter> screenGC;
    std::shared_ptr<BoardLayout> history;
    std::shared_ptr<BoardLayout> current;
    std::shared_ptr<BoardLayout> zennets;
    std::unique_ptr<util::Sprite> butterfly;
    std::unique_ptr<util::SoundTrack> gameSound;
    int trackIndex = 0;
    QCursor cursor;
    std::unique_ptr<YarvelRule> rule;
    bool started = false;

    std::unique_ptr<ZennetsMouseListener> mouseListener;
    std::unique_ptr<ZennetsKeyListener> keyListener;
    std::vector<std::unique_ptr<Outtro>> outtros;
    util::UiThreadGate uiGate;     // closing sequences reach the UI thread through it
    QRect flushArea;               // while set, paint events only copy it from screen
    QRegion eventRegion;           // while a paint event runs paintControl, the region it paints
    QRegion pendingDamage;         // joined to such a paint event, painted right after it
};

} // namespace mirvelo::zennets
