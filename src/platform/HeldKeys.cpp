#include "platform/HeldKeys.h"

#ifdef YARVEL_X11
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
// The extension's C header names a field "explicit", which C++ keeps for itself.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>
#include <memory>
#endif

namespace mirvelo::platform {

#ifdef YARVEL_X11

bool sendReleasesOnlyWhenLetGo()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    // The flag belongs to the connection it is asked on: it must be the toolkit's own, which
    // receives the game's keys. The extension is asked for first, as every client of it must.
    const std::unique_ptr<xcb_xkb_use_extension_reply_t, decltype(&std::free)> extension(
        xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION,
                                                             XCB_XKB_MINOR_VERSION),
                                    nullptr),
        &std::free);
    if (!extension || !extension->supported)
        return false;
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    const std::unique_ptr<xcb_xkb_per_client_flags_reply_t, decltype(&std::free)> flags(
        xcb_xkb_per_client_flags_reply(
            c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), nullptr),
        &std::free);
    return flags && (flags->value & flag);
}

#else

bool sendReleasesOnlyWhenLetGo()
{
    return false;
}

#endif

} // namespace mirvelo::platform
