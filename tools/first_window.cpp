// Watches for a program's first window, as the X server sees it: the moment the top-level window
// with the given title is mapped (MapNotify), and the first moment after it that the screen shows
// the given colour at the given point (the window's first paint). It says "ready" once it
// listens, so that the program can be started after it; the moments are printed as wall-clock
// microseconds since the epoch, the clock of bash's EPOCHREALTIME.
//
//   first_window TITLE X Y R,G,B
//   prints: ready
//           MAPPED-US PAINTED-US
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

long long now_us()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000000ll + t.tv_nsec / 1000;
}

bool titled(Display* display, Window window, const char* title)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool same = std::strcmp(name, title) == 0;
    XFree(name);
    return same;
}

unsigned long colour_at(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

} // namespace

int main(int argc, char* argv[])
{
    unsigned red = 0, green = 0, blue = 0;
    if (argc != 5 || std::sscanf(argv[4], "%u,%u,%u", &red, &green, &blue) != 3) {
        std::fprintf(stderr, "usage: %s TITLE X Y R,G,B\n", argv[0]);
        return 2;
    }
    const char* title = argv[1];
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const unsigned long painted = (red << 16) | (green << 8) | blue;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_window: cannot open the display\n");
        return 1;
    }
    // Top-level windows are children of the root when no window manager runs: their mapping is
    // reported to whoever listens on the root.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    long long mapped = 0;
    while (!mapped) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && titled(display, event.xmap.window, title))
            mapped = now_us();
    }
    while (colour_at(display, x, y) != painted)
        usleep(500);
    std::printf("%lld %lld\n", mapped, now_us());
    XCloseDisplay(display);
    return 0;
}
