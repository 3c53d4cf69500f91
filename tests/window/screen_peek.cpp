// Reads parts of the screen at once, for checks that must be quicker than a screenshot: while a
// level's closing copies appear, say, or an intro flight is under way.
//
//   screen_peek X Y                    prints the pixel's colour as "r,g,b"
//   screen_peek X Y W H [X Y W H]...   prints a checksum of each rectangle's pixels, one a line:
//                                      two readings of one rectangle print the same number only
//                                      if it looked the same both times
//   screen_peek -watch MS SECONDS X Y W H
//                                      reads the rectangle every MS milliseconds for SECONDS and
//                                      prints each reading's checksum, one a line: a process
//                                      started for every reading would take far longer than MS
//                                      on a busy machine
// Many rectangles in one call are read over one connection, which is much quicker than a call
// for each.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The test's X server has 24-bit TrueColor screens: red, green and blue are bytes of the pixel.
std::uint64_t checksum(XImage* image, unsigned width, unsigned height)
{
    // Pixels of 32 bits in this machine's byte order are read straight from the image: the same
    // values as XGetPixel gives, many times quicker over a whole screen.
    const std::uint32_t one = 1;
    const bool ownOrder = (*reinterpret_cast<const unsigned char*>(&one) == 1) == (image->byte_order == LSBFirst);
    const bool direct = image->bits_per_pixel == 32 && ownOrder;
    std::uint64_t sum = 14695981039346656037ull; // FNV-1a
    for (unsigned row = 0; row < height; ++row) {
        const char* line = image->data + static_cast<std::size_t>(row) * image->bytes_per_line;
        for (unsigned column = 0; column < width; ++column) {
            std::uint32_t pixel;
            if (direct)
                std::memcpy(&pixel, line + 4 * column, 4);
            else
                pixel = static_cast<std::uint32_t>(XGetPixel(image, column, row));
            sum ^= pixel & 0xffffff;
            sum *= 1099511628211ull;
        }
    }
    return sum;
}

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
        std::printf("%016llx\n", static_cast<unsigned long long>(checksum(image, width, height)));
    }
    XDestroyImage(image);
    return true;
}

// Reads the rectangle every `every` until `seconds` have passed, a checksum a line.
bool watch(Display* display, std::chrono::milliseconds every, std::chrono::seconds seconds, int x,
           int y, unsigned width, unsigned height)
{
    const auto end = std::chrono::steady_clock::now() + seconds;
    while (std::chrono::steady_clock::now() < end) {
        const auto next = std::chrono::steady_clock::now() + every;
        if (!printPart(display, x, y, width, height, false))
            return false;
        std::fflush(stdout);
        std::this_thread::sleep_until(next);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool watching = argc == 8 && std::strcmp(argv[1], "-watch") == 0;
    const bool onePixel = argc == 3;
    if (!watching && !onePixel && (argc < 5 || (argc - 1) % 4 != 0)) {
        std::fprintf(stderr, "usage: %s X Y | %s X Y W H [X Y W H]... | %s -watch MS SECONDS X Y W H\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_peek: cannot open the display\n");
        return 1;
    }
    if (watching) {
        const bool read = watch(display, std::chrono::milliseconds(std::atoi(argv[2])),
                                std::chrono::seconds(std::atoi(argv[3])), std::atoi(argv[4]),
                                std::atoi(argv[5]), std::strtoul(argv[6], nullptr, 10),
                                std::strtoul(argv[7], nullptr, 10));
        XCloseDisplay(display);
        return read ? 0 : 1;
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
