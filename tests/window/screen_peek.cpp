// Reads parts of the screen at once, for checks that must be quicker than a screenshot: while a
// level's closing copies appear, say, or an intro flight is under way.
//
//   screen_peek X Y                    prints the pixel's colour as "r,g,b"
//   screen_peek X Y W H [X Y W H]...   prints a checksum of each rectangle's pixels, one a line:
//                                      two readings of one rectangle print the same number only
//                                      if it looked the same both times
//   screen_peek --changed MS X Y W H [X Y W H]...
//                                      reads the rectangles, and again MS milliseconds later;
//                                      prints "changed" if any of them changed meanwhile, else
//                                      "same"
// Many rectangles in one call are read over one connection, which is much quicker than a call
// for each: on a busy machine starting a program and connecting to the server take a good part
// of a second.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Part {
    int x, y;
    unsigned width, height;
};

// The test's X server has 24-bit TrueColor screens: red, green and blue are bytes of the pixel.
// Reads a part of the screen into its checksum, or into its first pixel's colour.
bool readPart(Display* display, const Part& part, bool onePixel, unsigned long& value)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), part.x, part.y, part.width,
                              part.height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "screen_peek: cannot read %ux%u at (%d, %d)\n", part.width,
                     part.height, part.x, part.y);
        return false;
    }
    std::uint64_t sum = 14695981039346656037ull; // FNV-1a
    for (unsigned row = 0; row < part.height; ++row) {
        for (unsigned column = 0; column < part.width; ++column) {
            sum ^= XGetPixel(image, column, row) & 0xffffff;
            sum *= 1099511628211ull;
        }
    }
    value = onePixel ? XGetPixel(image, 0, 0) : sum;
    XDestroyImage(image);
    return true;
}

bool readParts(Display* display, const std::vector<Part>& parts, bool onePixel,
               std::vector<unsigned long>& values)
{
    values.resize(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!readPart(display, parts[i], onePixel, values[i]))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool changed = argc > 1 && std::strcmp(argv[1], "--changed") == 0;
    const int first = changed ? 3 : 1;
    const bool onePixel = !changed && argc == 3;
    if (!onePixel && (argc < first + 4 || (argc - first) % 4 != 0)) {
        std::fprintf(stderr, "usage: %s X Y | %s [--changed MS] X Y W H [X Y W H]...\n", argv[0],
                     argv[0]);
        return 2;
    }
    std::vector<Part> parts;
    for (int arg = first; arg < argc; arg += onePixel ? 2 : 4) {
        parts.push_back({std::atoi(argv[arg]), std::atoi(argv[arg + 1]),
                         onePixel ? 1 : unsigned(std::strtoul(argv[arg + 2], nullptr, 10)),
                         onePixel ? 1 : unsigned(std::strtoul(argv[arg + 3], nullptr, 10))});
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screen_peek: cannot open the display\n");
        return 1;
    }
    std::vector<unsigned long> values;
    bool read = readParts(display, parts, onePixel, values);
    if (read && changed) {
        std::vector<unsigned long> later;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        read = readParts(display, parts, false, later);
        if (read)
            std::printf("%s\n", later == values ? "same" : "changed");
    } else if (read && onePixel) {
        const unsigned long pixel = values[0];
        std::printf("%lu,%lu,%lu\n", (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
    } else if (read) {
        for (const unsigned long sum : values)
            std::printf("%016llx\n", static_cast<unsigned long long>(sum));
    }
    XCloseDisplay(display);
    return read ? 0 : 1;
}
