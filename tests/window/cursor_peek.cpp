// Tells how the pointer looks now: prints how many of its pixels show (alpha above 0). The game's
// own pointer over the play canvas shows none; the desktop's arrow shows many.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cursor_peek: cannot open the display\n");
        return 1;
    }
    int event = 0;
    int error = 0;
    XFixesCursorImage* image =
        XFixesQueryExtension(display, &event, &error) ? XFixesGetCursorImage(display) : nullptr;
    if (!image) {
        std::fprintf(stderr, "cursor_peek: the X server does not show its pointer\n");
        return 1;
    }
    long shown = 0;
    for (long i = 0; i < long(image->width) * image->height; ++i)
        shown += (image->pixels[i] >> 24) & 0xff ? 1 : 0;
    std::printf("%ld\n", shown);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
