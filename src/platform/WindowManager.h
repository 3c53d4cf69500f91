#pragma once

#include <QRect>

class QWidget;

namespace mirvelo::platform {

// Picks X11 (XWayland) for the game in a Wayland session, unless the user named a window system
// of their own: every intro flight puts the pointer on the butterfly, which native Wayland lets
// no program do. To be called before the application is made.
void chooseWindowSystem();

// What the desktop's window manager is asked for the game's two windows. A window without trim
// that covers the screen lies above the taskbar only where the window system says so; on an X11
// desktop the window manager places the windows and keeps its panels above ordinary ones. There
// the play window asks to be kept above the panels while the game is in use, and for the
// full-screen state, spanning every monitor, where that covers the whole desktop; the title menu
// asks to be a modal dialogue of the play window, without title text and without an entry of its
// own in task lists and pagers. Without a window manager (a bare X server, or a platform other
// than X11) nothing is asked and the windows keep their own bounds.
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
    // window manager has placed it, kept above the panels; only when coversDesktop().
    void showFullScreen(QWidget& window, const QRect& desktop) const;

    // Shows the window at its own bounds, kept above the panels while the game is the program
    // in use, where a window manager runs.
    void showAbove(QWidget& window) const;

    // Shows a dialogue (a transient window of its parent's window, which the window manager
    // keeps it above) at the place it was moved to, left out of task lists and pagers, without
    // title text.
    static void showDialog(QWidget& dialog);

private:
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
};

} // namespace mirvelo::platform
