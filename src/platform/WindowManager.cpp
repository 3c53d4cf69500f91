#include "platform/WindowManager.h"

#include <QGuiApplication>
#include <QEvent>
#include <QWidget>

#ifdef YARVEL_X11
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinerama.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>
#endif

namespace mirvelo::platform {

void chooseWindowSystem()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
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

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property of 32-bit values (windows, atoms, numbers); empty when the window has none.
std::vector<uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name,
                             xcb_atom_t type)
{
    const auto reply = owned(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

// A window manager that follows the desktop conventions names a window of its own on the root
// window, and that window names itself again; a name left behind by a window manager that has
// gone points nowhere or at a window that does not answer so.
bool windowManagerRuns(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto named = values(c, root, check, XCB_ATOM_WINDOW);
    return !named.empty() && values(c, named.front(), check, XCB_ATOM_WINDOW) == named;
}

bool contains(const std::vector<uint32_t>& list, uint32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A request to the window manager about one of the game's windows, sent as the desktop
// conventions say: to the root window, for the window manager to act on.
void ask(xcb_connection_t* c, QWidget& window, const char* request, std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window.winId());
    message.type = atom(c, request);
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// States that a window not shown yet starts in. The toolkit adds its own to them when it maps
// the window, and keeps these.
void addStates(xcb_connection_t* c, QWidget& window, std::initializer_list<const char*> names)
{
    std::vector<xcb_atom_t> states;
    for (const char* name : names)
        states.push_back(atom(c, name));
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window.winId()),
                        atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
}

// A window manager may place a new window elsewhere than asked, within one monitor say; a
// window that the program moves itself afterwards it leaves where it is put. So the dialogue is
// put back once where it asked to be.
class KeptPlace : public QObject {
public:
    explicit KeptPlace(QWidget& window)
        : QObject(&window)
        , place(window.pos())
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move && event->spontaneous()) {
            auto& window = static_cast<QWidget&>(*watched);
            if (window.pos() != place) {
                window.move(place);
                deleteLater();
            }
        }
        return false;
    }

private:
    const QPoint place;
};

} // namespace

WindowManager WindowManager::find()
{
    WindowManager found;
    xcb_connection_t* c = connection();
    if (!c)
        return found;
    const xcb_window_t root = rootWindow(c);
    if (!windowManagerRuns(c, root))
        return found;
    found.runs = true;
    const auto supported = values(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    found.fullScreen = contains(supported, atom(c, "_NET_WM_STATE_FULLSCREEN"));
    found.spanning = contains(supported, atom(c, "_NET_WM_FULLSCREEN_MONITORS"));

    // Spanning names monitors by the numbers the Xinerama extension gives them, which is not
    // always the order in which the toolkit lists its screens.
    const auto active = owned(xcb_xinerama_is_active_reply(c, xcb_xinerama_is_active(c), nullptr));
    if (!active || !active->state)
        return found;
    const auto screens = owned(
        xcb_xinerama_query_screens_reply(c, xcb_xinerama_query_screens(c), nullptr));
    if (!screens)
        return found;
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(screens.get());
    found.monitors = xcb_xinerama_query_screens_screen_info_length(screens.get());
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

void WindowManager::showFullScreen(QWidget& window, const QRect& desktop) const
{
    // Only a window manager found on the game's X connection offers full screen.
    xcb_connection_t* c = connection();
    window.setGeometry(desktop);
    // Some window managers let a full-screen window fall back to the layer it had before it
    // went full screen whenever another window has the focus, its own title menu too, and
    // there the panels lie above it. So the window opens kept above them and only then goes
    // full screen.
    showAbove(window);
    ask(c, window, "_NET_WM_STATE", {1, atom(c, "_NET_WM_STATE_FULLSCREEN"), 0, 1, 0});
    if (monitors > 1)
        ask(c, window, "_NET_WM_FULLSCREEN_MONITORS", {uint32_t(top), uint32_t(bottom),
                                                        uint32_t(left), uint32_t(right), 1});
}

void WindowManager::showAbove(QWidget& window) const
{
    xcb_connection_t* c = connection();
    if (!runs) {
        window.show();
        return;
    }
    // While another program is in use (the help page's browser, say), the game gives way.
    addStates(c, window, {"_NET_WM_STATE_ABOVE"});
    window.show();
    const xcb_atom_t above = atom(c, "_NET_WM_STATE_ABOVE");
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &window,
                     [c, &window, above](Qt::ApplicationState state) {
                         const uint32_t add = state == Qt::ApplicationActive ? 1 : 0;
                         ask(c, window, "_NET_WM_STATE", {add, above, 0, 1, 0});
                     });
}

void WindowManager::showDialog(QWidget& dialog)
{
    xcb_connection_t* c = connection();
    if (!c) {
        dialog.show();
        return;
    }
    const auto id = static_cast<xcb_window_t>(dialog.winId());
    addStates(c, dialog, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
    // Without a title of its own the toolkit names the window after the program.
    xcb_delete_property(c, id, atom(c, "_NET_WM_NAME"));
    xcb_flush(c);
    new KeptPlace(dialog);
    dialog.show();
}

#else

WindowManager WindowManager::find()
{
    return {};
}

// Built without X11, find() finds no window manager and this is never asked for.
void WindowManager::showFullScreen(QWidget& window, const QRect& desktop) const
{
    window.setGeometry(desktop);
    window.showFullScreen();
}

void WindowManager::showAbove(QWidget& window) const
{
    window.show();
}

void WindowManager::showDialog(QWidget& dialog)
{
    dialog.show();
}

#endif

} // namespace mirvelo::platform
