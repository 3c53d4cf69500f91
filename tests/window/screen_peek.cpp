// Reads parts of the screen at once, for checks that must be quicker than a screenshot: while a
// level's closing copies appear, say, or an intro flight is under way.
//
//   screen_peek X Y                    prints the pixel's colour as "r,g,b"
//   screen_peek X Y W H [X Y W H]...   prints a checksum of each rectangle's pixels, one a line:
//                                      two readings of one rectangle print the same number only
//                                      if it looked the same both times
// Many rectangles in one call are read over one connection, which is much quicker than a call
// for each.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The test's X server has 24-bit TrueColor screens: red, green and blue are bytes of the pixel.
bool printPart(Display* display, int x, int y, unsigned width, unsigned height, bool onePixel)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes,
                              ZPixmap);
    if (!image) {
        std::fprintf(stderr, "screen_peek: cannot read %ux%u at (%d, %d)\n", width, height, x, y);
        return false;
    }
    if (onePixel) {
        const unsigned long pixel = XGetPixel(image, 0, 0);
        std::printf("%lu,%lu,%lu\n", (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
    } else {
        std::uint64_t sum = 14695981039346656037ull; // FNV-1a
        for (unsigned row = 0; row < height; ++row) {
            for (unsigned column = 0; column < width; ++column) {
                sum ^= XGetPixel(image, column, row) & 0xffffff;
                sum *= 1099511628211ull;
            }
        }
        std::printf("%016llx\n", static_cast<unsigned long long>(sum));
    }
    XDestroyImage(image);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool onePixel = argc == 3;
    if (!onePixel && (argc < 5 || (argc - 1) % 4 != 0)) {
        std::fprintf(stderr, "usage: %s X Y | %s X Y W H [X Y W H]...\n", argv[0], argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_peek: cannot open the display\n");
        return 1;
    }
    bool read = true;
    for (int arg = 1; read && arg < argc; arg += onePixel ? 2 : 4) {
        read = printPart(display, std::atoi(argv[arg]), std::atoi(argv[arg + 1]),
                         onePixel ? 1 : std::strtoul(argv[arg + 2], nullptr, 10),
                         onePixel ? 1 : std::strtoul(argv[arg + 3], nullptr, 10), onePixel);
    }
    XCloseDisplay(display);
    return read ? 0 : 1;
}
