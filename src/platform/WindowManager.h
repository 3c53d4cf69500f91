#pragma once

#include <QRect>

#include <cstdint>
#include <vector>

class QWidget;

namespace mirvelo::platform {

// The program's arguments for the application, ending with a null pointer as argv does: the
// program's own, and in a Wayland session that offers XWayland, unless the user named a window
// system of their own (QT_QPA_PLATFORM or -platform), the option that picks X11: every intro
// flight puts the pointer on the butterfly, which native Wayland lets no program do. The choice
// goes to the application alone, never into the environment, which the programs the game starts
// (the help page's browser) inherit.
std::vector<char*> chooseWindowSystem(int argc, char* argv[]);

// How the play window covers the whole desktop under the window manager that runs now. A window
// without trim that covers the screen lies above the panels only where the window manager is
// told so: the play window takes the toolkit's full-screen state, spanning every monitor, where
// that covers the whole desktop. Where it cannot (a window manager without spanning, on several
// monitors), the window keeps its own bounds and is kept above the panels while the game is the
// program in use. Without a window manager (a bare X server, or a platform other than X11)
// nothing is asked and the window keeps its own bounds.
class WindowManager {
public:
    // The window manager that runs now, as the X server tells it: which of the full-screen
    // state and spanning it offers.
    static WindowManager find();

    // Whether the play window over this desktop is given the full-screen state: the window
    // manager offers it, and it can cover the whole desktop with it (a desktop of one monitor,
    // or spanning offered).
    bool coversDesktop() const { return fullScreen && (spanning || monitors <= 1); }

    // Shows the window full screen over the whole desktop, whose bounds it takes until the
    // window manager has placed it, and again whenever the game becomes the program in use
    // without the state; only when coversDesktop().
    void showFullScreen(QWidget& window, const QRect& desktop) const;

    // Shows the window at its own bounds, of a fixed size and kept above the panels while the
    // game is the program in use, where a window manager runs.
    void showAbove(QWidget& window) const;

private:
    // Asks the window manager for the full-screen state over every monitor.
    void askFullScreen(QWidget& window) const;

    bool runs = false;
    bool fullScreen = false;
    bool spanning = false;
    int monitors = 1;
    // The monitors at the desktop's four edges, by the window manager's numbering: what the
    // play window spans.
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    // The name of the spanning request, as the X server knows it.
    std::uint32_t spanRequest = 0;
};

} // namespace mirvelo::platform
