#include "platform/DisplayCheck.h"

#ifdef YARVEL_X11
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <xcb/xcb.h>
#endif

namespace mirvelo::platform {

#ifdef YARVEL_X11

std::string unreachableDisplay(const std::vector<char*>& arguments)
{
    // Read as the toolkit reads them: the last option of each kind counts, over the environment.
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const char* display = nullptr;
    for (std::size_t i = 0; i + 1 < arguments.size() && arguments[i + 1]; ++i) {
        const QByteArrayView option(arguments[i]);
        if (option == "-platform" || option == "--platform")
            platform = arguments[i + 1];
        else if (option == "-display" || option == "--display")
            display = arguments[i + 1];
    }
    if (platform.isEmpty()) {
        // With none named, the toolkit tries Wayland first in a Wayland session.
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
            return {};
    } else if (platform != "xcb" && !platform.startsWith("xcb:")) { // options follow a colon
        return {};
    }
    if (!display && qEnvironmentVariableIsEmpty("DISPLAY"))
        return "cannot open a display: DISPLAY is not set";
    xcb_connection_t* c = xcb_connect(display, nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (!failed)
        return {};
    return "cannot open the display " + (display ? std::string(display) : qgetenv("DISPLAY").toStdString());
}

#else

std::string unreachableDisplay(const std::vector<char*>&)
{
    return {};
}

#endif

} // namespace mirvelo::platform
