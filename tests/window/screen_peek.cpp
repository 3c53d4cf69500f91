// Reads part of the screen at once, for checks that must be quicker than a screenshot: while a
// level's closing copies appear, say, or an intro flight is under way.
//
//   screen_peek X Y        prints the pixel's colour as "r,g,b"
//   screen_peek X Y W H    prints a checksum of the rectangle's pixels: two calls print the same
//                          number only if the rectangle looked the same both times
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s X Y [W H]\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const unsigned width = argc == 5 ? std::strtoul(argv[3], nullptr, 10) : 1;
    const unsigned height = argc == 5 ? std::strtoul(argv[4], nullptr, 10) : 1;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_peek: cannot open the display\n");
        return 1;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes,
                              ZPixmap);
    if (!image) {
        std::fprintf(stderr, "screen_peek: cannot read %ux%u at (%d, %d)\n", width, height, x, y);
        XCloseDisplay(display);
        return 1;
    }
    // The test's X server has 24-bit TrueColor screens: red, green and blue are bytes of the
    // pixel value.
    if (argc == 3) {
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
    XCloseDisplay(display);
    return 0;
}
