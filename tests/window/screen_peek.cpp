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
//   screen_peek --watch MS SECONDS X Y W H
//                                      reads the rectangle every MS milliseconds for SECONDS and
//                                      prints each reading's checksum, one a line: a process
//                                      started for every reading would take far longer than MS
//                                      on a busy machine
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
std::uint64_t checksum(XImage* image, unsigned width, unsigned height)
{
    // Pixels of 32 bits in this machine's byte order are read straight from the image: the same
    // values as XGetPixel gives, many times quicker over a whole screen.
    const std::uint32_t one = 1;
    const bool ownOrder =
        (*reinterpret_cast<const unsigned char*>(&one) == 1) == (image->byte_order == LSBFirst);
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
    value = onePixel ? XGetPixel(image, 0, 0) : checksum(image, part.width, part.height);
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

// Reads the part every `every` until `seconds` have passed, a checksum a line.
bool watch(Display* display, std::chrono::milliseconds every, std::chrono::seconds seconds,
           const Part& part)
{
    const auto end = std::chrono::steady_clock::now() + seconds;
    while (std::chrono::steady_clock::now() < end) {
        const auto next = std::chrono::steady_clock::now() + every;
        unsigned long sum = 0;
        if (!readPart(display, part, false, sum))
            return false;
        std::printf("%016llx\n", static_cast<unsigned long long>(sum));
        std::fflush(stdout);
        std::this_thread::sleep_until(next);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool changed = argc > 1 && std::strcmp(argv[1], "--changed") == 0;
    const bool watching = argc == 8 && std::strcmp(argv[1], "--watch") == 0;
    const int first = watching ? 4 : changed ? 3 : 1;
    const bool onePixel = !changed && !watching && argc == 3;
    if (!onePixel && (argc < first + 4 || (argc - first) % 4 != 0)) {
        std::fprintf(stderr,
                     "usage: %s X Y | %s [--changed MS] X Y W H [X Y W H]... | %s --watch MS "
                     "SECONDS X Y W H\n",
                     argv[0], argv[0], argv[0]);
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
    bool read = true;
    std::vector<unsigned long> values;
    if (watching) {
        read = watch(display, std::chrono::milliseconds(std::atoi(argv[2])),
                     std::chrono::seconds(std::atoi(argv[3])), parts.front());
    } else {
        read = readParts(display, parts, onePixel, values);
    }
    if (read && changed) {
        std::vector<unsigned long> later;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        read = readParts(display, parts, false, later);
        if (read)
            std::printf("%s\n", later == values ? "same" : "changed");
    } else if (read && onePixel) {
        const unsigned long pixel = values[0];
        std::printf("%lu,%lu,%lu\n", (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
    } else if (read && !watching) {
        for (const unsigned long sum : values)
            std::printf("%016llx\n", static_cast<unsigned long long>(sum));
    }
    XCloseDisplay(display);
    return read ? 0 : 1;
}
