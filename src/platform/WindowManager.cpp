#include "platform/WindowManager.h"

#include <QByteArrayView>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#ifdef YARVEL_X11
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinerama.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#endif

namespace mirvelo::platform {

std::vector<char*> chooseWindowSystem(int argc, char* argv[])
{
    std::vector<char*> arguments(argv, argv + argc);
    const bool named = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        || std::any_of(arguments.begin(), arguments.end(),
                       [](const char* argument) {
                           const QByteArrayView option(argument);
                           return option == "-platform" || option == "--platform";
                       });
    if (!named && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY")) {
        // The application only reads its arguments.
        arguments.push_back(const_cast<char*>("-platform"));
        arguments.push_back(const_cast<char*>("xcb"));
    }
    arguments.push_back(nullptr);
    return arguments;
}

#ifdef YARVEL_X11

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> owned(Reply* reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

// The X connection of the game's windows; none off X11 (also in the headless tests).
xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The atoms of the given names, all asked for before the first answer is read.
template <std::size_t N>
std::array<xcb_atom_t, N> atoms(xcb_connection_t* c, const char* const (&names)[N])
{
    std::array<xcb_intern_atom_cookie_t, N> asked;
    for (std::size_t i = 0; i < N; ++i)
        asked[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, N> found;
    for (std::size_t i = 0; i < N; ++i) {
        const auto reply = owned(xcb_intern_atom_reply(c, asked[i], nullptr));
        found[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    return found;
}

xcb_get_property_cookie_t askValues(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type)
{
    return xcb_get_property(c, 0, window, name, type, 0, 1024);
}

// A property of 32-bit values (windows, atoms, numbers); empty when the window has none.
std::vector<uint32_t> values(xcb_connection_t* c, xcb_get_property_cookie_t asked)
{
    const auto reply = owned(xcb_get_property_reply(c, asked, nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

bool contains(const std::vector<uint32_t>& list, uint32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

WindowManager WindowManager::find()
{
    WindowManager found;
    xcb_connection_t* c = connection();
    if (!c)
        return found;
    const xcb_window_t root = rootWindow(c);

    // Three round trips in all: the names, what the root window says, and the window manager's
    // answer from its own window.
    xcb_prefetch_extension_data(c, &xcb_xinerama_id);
    const auto [check, supported, fullScreenState, span] =
        atoms(c, {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_WM_STATE_FULLSCREEN",
                  "_NET_WM_FULLSCREEN_MONITORS"});
    found.spanRequest = span;
    const auto named = askValues(c, root, check, XCB_ATOM_WINDOW);
    const auto offered = askValues(c, root, supported, XCB_ATOM_ATOM);
    // Spanning names monitors by the numbers the Xinerama extension gives them, which is not
    // always the order in which the toolkit lists its screens. An X server without the
    // extension shows one monitor.
    const xcb_query_extension_reply_t* xinerama = xcb_get_extension_data(c, &xcb_xinerama_id);
    const bool withXinerama = xinerama && xinerama->present;
    xcb_xinerama_is_active_cookie_t active{};
    xcb_xinerama_query_screens_cookie_t screens{};
    if (withXinerama) {
        active = xcb_xinerama_is_active(c);
        screens = xcb_xinerama_query_screens(c);
    }

    // A window manager that follows the desktop conventions names a window of its own on the
    // root window, and that window names itself again; a name left behind by a window manager
    // that has gone points nowhere or at a window that does not answer so.
    const auto manager = values(c, named);
    const auto supportedList = values(c, offered);
    const auto activeReply = withXinerama
        ? owned(xcb_xinerama_is_active_reply(c, active, nullptr))
        : owned<xcb_xinerama_is_active_reply_t>(nullptr);
    const auto screensReply = withXinerama
        ? owned(xcb_xinerama_query_screens_reply(c, screens, nullptr))
        : owned<xcb_xinerama_query_screens_reply_t>(nullptr);
    if (manager.empty() || values(c, askValues(c, manager.front(), check, XCB_ATOM_WINDOW)) != manager)
        return found;
    found.runs = true;
    found.fullScreen = contains(supportedList, fullScreenState);
    found.spanning = contains(supportedList, span);

    if (!activeReply || !activeReply->state || !screensReply)
        return found;
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(screensReply.get());
    found.monitors = std::max(1, xcb_xinerama_query_screens_screen_info_length(screensReply.get()));
    for (int i = 1; i < found.monitors; ++i) {
        if (info[i].y_org < info[found.top].y_org)
            found.top = i;
        if (info[i].y_org + info[i].height > info[found.bottom].y_org + info[found.bottom].height)
            found.bottom = i;
        if (info[i].x_org < info[found.left].x_org)
            found.left = i;
        if (info[i].x_org + info[i].width > info[found.right].x_org + info[found.right].width)
            found.right = i;
    }
    return found;
}

#else

WindowManager WindowManager::find()
{
    return {};
}

#endif

void WindowManager::showFullScreen(QWidget& window, const QRect& desktop) const
{
    window.setGeometry(desktop);
    askFullScreen(window);
    // A window manager may take the state away while another program is in use, and one that
    // tiles its windows does not give it back when the game is chosen again: the game asks
    // again each time it becomes the program in use without it.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &window,
                     [this_ = *this, &window](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive && !window.isFullScreen())
                             this_.askFullScreen(window);
                     });
}

void WindowManager::askFullScreen(QWidget& window) const
{
    window.showFullScreen();
#ifdef YARVEL_X11
    // The one request the toolkit has no words for: full screen over the monitors at the
    // desktop's four edges, sent as the desktop conventions say, to the root window for the
    // window manager to act on.
    if (monitors > 1) {
        xcb_connection_t* c = connection();
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window.winId());
        message.type = spanRequest;
        const uint32_t data[] = {uint32_t(top), uint32_t(bottom), uint32_t(left), uint32_t(right), 1};
        std::copy(std::begin(data), std::end(data), message.data.data32);
        xcb_send_event(c, 0, rootWindow(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
    }
#endif
}

void WindowManager::showAbove(QWidget& window) const
{
    if (!runs) {
        window.show();
        return;
    }
    // While another program is in use (the help page's browser, say), the game gives way. The
    // window is made kept above; later the flag is switched on the window itself, as switched
    // on the widget the toolkit would hide the window and make it anew.
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The play window is not for resizing. Said so, it keeps its size under a window manager
    // that tiles the others: i3 gives a window of one size its own place and size, over every
    // monitor, where it would tile it on one of them, the boards running on past it.
    window.setFixedSize(window.size());
    window.show();
    QWindow* handle = window.windowHandle();
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, handle,
                     [handle](Qt::ApplicationState state) {
                         handle->setFlag(Qt::WindowStaysOnTopHint, state == Qt::ApplicationActive);
                     });
}

} // namespace mirvelo::platform
