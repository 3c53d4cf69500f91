// Splits the X screen into monitors, the way a desktop of several monitors side by side shows
// itself to a program: RandR 1.5 monitors, one per WxH+X+Y given. The first is the primary monitor
// and takes over the screen's own output, so that the server's monitor for the whole screen gives
// way to it. Xvfb cannot place its screens side by side (joined with Xinerama it puts every one at
// 0,0), and the xrandr tool is not at hand, so the requests are made here.
//
//   set_monitors WxH+X+Y...
// The standard headers go first: Xlibint.h defines min and max as macros.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xlibint.h>
#include <X11/extensions/randrproto.h>

namespace {

bool refused = false;

int noteError(Display* display, XErrorEvent* error)
{
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "set_monitors: the X server refused request %d.%d: %s\n",
        error->request_code, error->minor_code, text);
    refused = true;
    return 0;
}

// The request functions below name their display dpy, as Xlib's request macros expect.

// Monitors came with RandR 1.5; a client states the version it speaks before using them.
bool speaksRandr15(Display* dpy, int opcode)
{
    LockDisplay(dpy);
    xRRQueryVersionReq* request;
    GetReq(RRQueryVersion, request);
    request->reqType = opcode;
    request->randrReqType = X_RRQueryVersion;
    request->majorVersion = 1;
    request->minorVersion = 5;
    xRRQueryVersionReply reply;
    const bool answered = _XReply(dpy, reinterpret_cast<xReply*>(&reply), 0, xTrue);
    UnlockDisplay(dpy);
    SyncHandle();
    return answered && (reply.majorVersion > 1 || reply.minorVersion >= 5);
}

// The screen's first RandR output, or 0 when it has none.
CARD32 firstOutput(Display* dpy, int opcode, Window root)
{
    LockDisplay(dpy);
    xRRGetScreenResourcesCurrentReq* request;
    GetReq(RRGetScreenResourcesCurrent, request);
    request->reqType = opcode;
    request->randrReqType = X_RRGetScreenResourcesCurrent;
    request->window = root;
    xRRGetScreenResourcesCurrentReply reply;
    CARD32 output = 0;
    if (_XReply(dpy, reinterpret_cast<xReply*>(&reply), 0, xFalse)) {
        // After the reply come the CRTCs, the outputs, the modes and their names.
        std::vector<char> data(reply.length * 4);
        _XRead(dpy, data.data(), static_cast<long>(data.size()));
        const std::size_t at = reply.nCrtcs * 4;
        if (reply.nOutputs > 0 && at + 4 <= data.size())
            std::memcpy(&output, data.data() + at, 4);
    }
    UnlockDisplay(dpy);
    SyncHandle();
    return output;
}

void setMonitor(Display* dpy, int opcode, Window root, Atom name, bool primary, CARD32 output,
    int x, int y, unsigned width, unsigned height)
{
    const int outputBytes = output ? 4 : 0;
    LockDisplay(dpy);
    xRRSetMonitorReq* request;
    GetReqExtra(RRSetMonitor, outputBytes, request);
    request->reqType = opcode;
    request->randrReqType = X_RRSetMonitor;
    request->window = root;
    request->monitor.name = name;
    request->monitor.primary = primary;
    request->monitor.automatic = xFalse;
    request->monitor.noutput = output ? 1 : 0;
    request->monitor.x = x;
    request->monitor.y = y;
    request->monitor.width = width;
    request->monitor.height = height;
    // 96 dots per inch, as Xvfb reports its screens.
    request->monitor.widthInMillimeters = width * 254 / 960;
    request->monitor.heightInMillimeters = height * 254 / 960;
    if (output)
        std::memcpy(request + 1, &output, 4);
    UnlockDisplay(dpy);
    SyncHandle();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WxH+X+Y...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "set_monitors: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(noteError);
    int opcode = 0, event = 0, error = 0;
    if (!XQueryExtension(display, RANDR_NAME, &opcode, &event, &error)
        || !speaksRandr15(display, opcode)) {
        std::fprintf(stderr, "set_monitors: the X server has no RandR 1.5\n");
        XCloseDisplay(display);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const CARD32 output = firstOutput(display, opcode, root);
    for (int i = 1; i < argc; ++i) {
        unsigned width = 0, height = 0;
        int x = 0, y = 0;
        if (std::sscanf(argv[i], "%ux%u%d%d", &width, &height, &x, &y) != 4) {
            std::fprintf(stderr, "set_monitors: '%s' is not WxH+X+Y\n", argv[i]);
            XCloseDisplay(display);
            return 2;
        }
        const std::string name = "MONITOR-" + std::to_string(i);
        const Atom atom = XInternAtom(display, name.c_str(), False);
        const bool first = i == 1;
        setMonitor(display, opcode, root, atom, first, first ? output : 0, x, y, width, height);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return refused ? 1 : 0;
}
