#include "platform/linux/XcbWindowSystem.h"

#include "platform/PlatformLog.h"
#include "platform/linux/XcbCalls.h"
#include "platform/linux/XcbOwnPresses.h"
#include "platform/linux/XcbProgramWatches.h"
#include "platform/linux/XcbSelectionWatcher.h"
#include "platform/linux/XcbWindowGoneWatch.h"
#include "platform/linux/XcbWindowSurface.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>
#include <vector>

namespace platform {

using namespace xcbcalls;

namespace {

constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
// How long the window manager's choices after a dialog of ours went are undone at most.
constexpr std::chrono::milliseconds kDialogKeyboardWatch{3000};

// The input-only windows under our shaped windows: ours, though Qt does not know them.
std::set<std::uint32_t> s_catcherIds;

int screenNumberOfDisplay()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int dot = display.lastIndexOf('.');
    const int colon = display.lastIndexOf(':');
    return dot > colon ? display.mid(dot + 1).toInt() : 0;
}

} // namespace

// Watches events of the root window on a connection of its own and calls its handler once for every batch of events
// that holds a relevant one.
class RootWatcher final
{
public:
    using Relevant = std::function<bool(const xcb_generic_event_t &)>;

    ~RootWatcher()
    {
        m_notifier.reset();
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    [[nodiscard]] static std::unique_ptr<RootWatcher> create(std::uint32_t eventMask, Relevant relevant,
                                                             std::function<void()> handler)
    {
        auto watcher = std::unique_ptr<RootWatcher>(new RootWatcher);
        watcher->m_connection = xcb_connect(nullptr, nullptr);
        if (!watcher->m_connection || xcb_connection_has_error(watcher->m_connection))
            return nullptr;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(watcher->m_connection)).data->root;
        xcb_change_window_attributes(watcher->m_connection, root, XCB_CW_EVENT_MASK, &eventMask);
        // A round trip: the server watches for us before the caller goes on.
        std::free(
            xcb_get_input_focus_reply(watcher->m_connection, xcb_get_input_focus(watcher->m_connection), nullptr));
        watcher->m_relevant = std::move(relevant);
        watcher->m_handler = std::move(handler);
        watcher->m_notifier =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(watcher->m_connection), QSocketNotifier::Read);
        QObject::connect(watcher->m_notifier.get(), &QSocketNotifier::activated,
                         [w = watcher.get()] { w->readEvents(); });
        return watcher;
    }

private:
    RootWatcher() = default;

    void readEvents()
    {
        bool relevant = false;
        while (xcb_generic_event_t *raw = xcb_poll_for_event(m_connection)) {
            const Reply<xcb_generic_event_t> event(raw);
            relevant = relevant || m_relevant(*event);
        }
        if (xcb_connection_has_error(m_connection)) {
            m_notifier->setEnabled(false);
            return;
        }
        if (relevant && m_handler)
            m_handler();
    }

    xcb_connection_t *m_connection = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Relevant m_relevant;
    std::function<void()> m_handler;
};

namespace {

template <class Watched> class HolderMonitor final : public WindowSystem::Monitor
{
public:
    explicit HolderMonitor(std::unique_ptr<Watched> watched) : m_watched(std::move(watched)) {}

private:
    std::unique_ptr<Watched> m_watched;
};

// The class half of WM_CLASS (its second string).
QString windowClassOf(xcb_connection_t *connection, xcb_window_t window)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    return XcbProgramWatches::classIn(reply.get());
}

} // namespace

struct XcbWindowSystem::Private final : public QAbstractNativeEventFilter
{
    ~Private() override
    {
        if (filterInstalled && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    // Pointer events of a catcher become events of the window above it, which Qt then handles as its own.
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (catchers.empty() || type != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        xcb_window_t *target = nullptr;
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            target = &reinterpret_cast<xcb_button_press_event_t *>(event)->event;
            break;
        case XCB_MOTION_NOTIFY:
            target = &reinterpret_cast<xcb_motion_notify_event_t *>(event)->event;
            break;
        case XCB_ENTER_NOTIFY:
        case XCB_LEAVE_NOTIFY:
            target = &reinterpret_cast<xcb_enter_notify_event_t *>(event)->event;
            break;
        default:
            return false;
        }
        for (const auto &[window, catcher] : catchers) {
            if (catcher == *target) {
                *target = window;
                break;
            }
        }
        return false;
    }

    std::map<xcb_window_t, xcb_window_t> catchers; // our window -> the input-only window under it
    bool filterInstalled = false;
    std::unique_ptr<RootWatcher> keyboardWatch;      // the window manager's choice after a dialog of ours went
    std::weak_ptr<XcbProgramWatches> programWatches; // owned by the program monitors
    QTimer keyboardWatchEnd;

    xcb_connection_t *connection = nullptr; // Qt's; not owned
    xcb_window_t root = 0;
    xcb_atom_t netWmState = 0, above = 0, sticky = 0, skipTaskbar = 0, skipPager = 0, desktop = 0, activeWindow = 0,
               pid = 0, cmOwner = 0, wmCheck = 0, wmState = 0, clientLeader = 0, windowType = 0, dockType = 0,
               desktopType = 0, notificationType = 0, strut = 0, strutPartial = 0;
    std::unique_ptr<XcbOwnPresses> ownPresses;

    xcb_atom_t atom(const char *name) { return atomOf(connection, name); }
    // The running window manager's own window; none where a window manager that ended left its name behind.
    xcb_window_t windowManager() { return windowManagerCheck(connection, root, wmCheck); }

    // The client window at or above `window`: the first one carrying a process id or a class; else `window` itself,
    // for a program that names itself by neither (xev).
    xcb_window_t clientOf(xcb_window_t window)
    {
        const xcb_window_t start = window == root ? 0 : window;
        for (int depth = 0; window && window != root && depth < 64; ++depth) {
            if (propertyValue(connection, window, pid, XCB_ATOM_CARDINAL) || !windowClass(window).isEmpty())
                return window;
            const Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
            if (!tree)
                return 0;
            window = tree->parent;
        }
        return start;
    }

    xcb_window_t activeClient()
    {
        if (const xcb_window_t active = propertyValue(connection, root, activeWindow, XCB_ATOM_WINDOW))
            return clientOf(active);
        // Without a window manager, or while it names none, the input focus tells which window is active: none
        // where it lies in the window manager's own window.
        const std::vector<xcb_window_t> focus = focusAndAncestors(connection);
        if (focus.empty() || focus.front() == windowManager())
            return 0;
        return clientOf(focus.front());
    }

    // Our windows carry our process id, all but the input-only ones under our shaped windows.
    bool isOurs(xcb_window_t window)
    {
        if (s_catcherIds.count(window))
            return true;
        return qint64(propertyValue(connection, window, pid, XCB_ATOM_CARDINAL)) == qint64(getpid());
    }

    // Where the input focus lies: no window is the root window, nothing, or the window manager's own window, where
    // xfwm4 keeps it for no window.
    KeyboardHolder keyboardHolder()
    {
        const std::vector<xcb_window_t> focus = focusAndAncestors(connection);
        if (focus.empty())
            return KeyboardHolder::Nobody;
        const xcb_window_t manager = windowManager();
        for (const xcb_window_t window : focus) {
            if (manager && window == manager)
                return KeyboardHolder::Nobody;
            if (isOurs(window))
                return KeyboardHolder::Ours;
        }
        return KeyboardHolder::AnotherProgram;
    }
    bool keyboardIsOursOrNowhere() { return keyboardHolder() != KeyboardHolder::AnotherProgram; }

    bool hasWmState(xcb_window_t window)
    {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        return reply && reply->type != XCB_NONE;
    }

    // The client window in the top-level window `top`: the window manager marks it with WM_STATE, in its frame or as
    // the top-level window itself; without a window manager nobody marks it, and `top` is the client.
    xcb_window_t clientIn(xcb_window_t top)
    {
        std::vector<xcb_window_t> level{top};
        for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
            std::vector<xcb_window_t> next;
            for (const xcb_window_t window : level) {
                if (hasWmState(window))
                    return window;
                const Reply<xcb_query_tree_reply_t> tree(
                    xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
                if (!tree)
                    continue;
                const xcb_window_t *children = xcb_query_tree_children(tree.get());
                next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
            }
            level = std::move(next);
        }
        return top;
    }

    // Another program's client window in the top-level window `top`; 0 where either is ours.
    xcb_window_t foreignClientIn(xcb_window_t top)
    {
        if (top == XCB_NONE || isOurs(top))
            return 0;
        const xcb_window_t client = clientIn(top);
        return isOurs(client) ? 0 : client;
    }

    // The window that takes the pointer where it lies, down from the root through input shapes, is ours or lies in
    // one of ours: a click there is for us.
    bool pointerIsOverOurs()
    {
        xcb_window_t window = root;
        for (int depth = 0; depth < 64; ++depth) {
            const Reply<xcb_query_pointer_reply_t> pointer(
                xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr));
            if (!pointer || !pointer->same_screen || pointer->child == XCB_NONE)
                return false;
            window = pointer->child;
            if (isOurs(window))
                return true;
        }
        return false;
    }

    bool isViewable(xcb_window_t window) { return xcbcalls::isViewable(connection, window); }

    // Whether a window manager names the active window, as a property of the root window.
    bool namesActiveWindow()
    {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, activeWindow, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return reply && reply->type == XCB_ATOM_WINDOW;
    }

    QString windowClass(xcb_window_t window) { return windowClassOf(connection, window); }
    // A panel, dock or task bar, the window manager's own window, a notification bubble or the desktop.
    bool isDesktopsOwn(xcb_window_t id)
    {
        xcb_connection_t *c = connection;
        // The window manager's own windows (IceWM's task bar, the menus of openbox) were made on its connection, whose
        // part of every window id the server hands out is the same; once it ended, the next client's.
        const std::uint32_t clientPart = ~xcb_get_setup(c)->resource_id_mask;
        const xcb_window_t manager = windowManager();
        if (manager && (manager & clientPart) == (id & clientPart))
            return true;
        for (const quint32 type : propertyValues(c, id, windowType, XCB_ATOM_ATOM, 16)) {
            if (type == dockType || type == desktopType || type == notificationType)
                return true;
        }
        // A panel that names no type keeps its edge of the screen free of windows.
        for (const xcb_atom_t edge : {strut, strutPartial}) {
            const std::vector<quint32> widths = propertyValues(c, id, edge, XCB_ATOM_CARDINAL, 12);
            if (std::any_of(widths.begin(), widths.begin() + std::ptrdiff_t(std::min<std::size_t>(widths.size(), 4)),
                            [](quint32 width) { return width != 0; }))
                return true;
        }
        return false;
    }
};

XcbWindowSystem::XcbWindowSystem(std::unique_ptr<Private> d) : d(std::move(d)) {}

XcbWindowSystem::~XcbWindowSystem() = default;

std::unique_ptr<XcbWindowSystem> XcbWindowSystem::create()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    auto d = std::make_unique<Private>();
    d->connection = x11->connection();
    d->root = xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data->root;
    d->netWmState = d->atom("_NET_WM_STATE");
    d->above = d->atom("_NET_WM_STATE_ABOVE");
    d->sticky = d->atom("_NET_WM_STATE_STICKY");
    d->skipTaskbar = d->atom("_NET_WM_STATE_SKIP_TASKBAR");
    d->skipPager = d->atom("_NET_WM_STATE_SKIP_PAGER");
    d->desktop = d->atom("_NET_WM_DESKTOP");
    d->activeWindow = d->atom("_NET_ACTIVE_WINDOW");
    d->pid = d->atom("_NET_WM_PID");
    d->wmCheck = d->atom("_NET_SUPPORTING_WM_CHECK");
    d->wmState = d->atom("WM_STATE");
    d->clientLeader = d->atom("WM_CLIENT_LEADER");
    d->windowType = d->atom("_NET_WM_WINDOW_TYPE");
    d->dockType = d->atom("_NET_WM_WINDOW_TYPE_DOCK");
    d->desktopType = d->atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    d->notificationType = d->atom("_NET_WM_WINDOW_TYPE_NOTIFICATION");
    d->strut = d->atom("_NET_WM_STRUT");
    d->strutPartial = d->atom("_NET_WM_STRUT_PARTIAL");
    d->ownPresses = std::make_unique<XcbOwnPresses>(d->connection);
    d->keyboardWatchEnd.setSingleShot(true);
    d->keyboardWatchEnd.setInterval(kDialogKeyboardWatch);
    QObject::connect(&d->keyboardWatchEnd, &QTimer::timeout, &d->keyboardWatchEnd,
                     [p = d.get()] { p->keyboardWatch.reset(); });
    d->cmOwner = d->atom(QByteArray("_NET_WM_CM_S" + QByteArray::number(screenNumberOfDisplay())).constData());
    return std::unique_ptr<XcbWindowSystem>(new XcbWindowSystem(std::move(d)));
}

void XcbWindowSystem::prepareFloatingWindow(QWidget &window)
{
    const xcb_window_t id = xcb_window_t(window.winId());
    xcb_connection_t *c = d->connection;
    // Written before the window is mapped, where the window manager reads them; Qt keeps these states when it
    // adds its own.
    const std::vector<xcb_atom_t> states{d->above, d->sticky, d->skipTaskbar, d->skipPager};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, d->netWmState, XCB_ATOM_ATOM, 32, std::uint32_t(states.size()),
                        states.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, d->desktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
    xcb_flush(c);
}

FrontmostWindow XcbWindowSystem::frontmostWindow()
{
    const xcb_window_t client = d->activeClient();
    if (!client)
        return {};
    const auto pid = qint64(propertyValue(d->connection, client, d->pid, XCB_ATOM_CARDINAL));
    if (pid == qint64(getpid()))
        return {QStringLiteral("com.Inkora.Inkora"), pid, client};
    return {XcbProgramWatches::applicationIdOfClass(d->windowClass(client)), pid, client,
            propertyValue(d->connection, client, d->clientLeader, XCB_ATOM_WINDOW),
            propertyValue(d->connection, client, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW)};
}

void XcbWindowSystem::activateWindow(QWidget &window)
{
    window.activateWindow();
}

void XcbWindowSystem::returnKeyboard(quint64 window)
{
    xcb_connection_t *c = d->connection;
    const auto target = xcb_window_t(window);
    if (!target || !d->keyboardIsOursOrNowhere())
        return;
    if (!d->isViewable(target))
        return; // closed or hidden meanwhile: the window manager chooses
    // A window manager that still names the window active thinks it has the keyboard already and ignores a request
    // for it (IceWM): the focus is set as the window manager has it. Without a window manager nobody else sets it.
    if (!d->namesActiveWindow() || propertyValue(c, d->root, d->activeWindow, XCB_ATOM_WINDOW) == target) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, target, XCB_CURRENT_TIME);
        xcb_flush(c);
        return;
    }
    askToActivate(c, d->root, d->activeWindow, target);
}

void XcbWindowSystem::takeKeyboardBackAfterDialog(QWidget &window)
{
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created))
        return;
    xcb_connection_t *c = d->connection;
    const auto id = xcb_window_t(window.winId());
    // No timestamp: ours may be older than the window manager's focus change, which the server would then keep.
    const auto take = [c, id] {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
        xcb_flush(c);
    };
    d->keyboardWatch.reset();
    if (!d->namesActiveWindow()) {
        take();
        return;
    }
    // The window manager may hear of the dialog's going only after this, and then names its choice (some name none
    // first): each choice of another program's window is undone, until the first shown one, or for a short while.
    const xcb_atom_t active = d->activeWindow;
    const auto changed = [active](const xcb_generic_event_t &event) {
        return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
               reinterpret_cast<const xcb_property_notify_event_t &>(event).atom == active;
    };
    auto chosen = std::make_shared<bool>(false);
    d->keyboardWatch = RootWatcher::create(
        XCB_EVENT_MASK_PROPERTY_CHANGE, changed, [this, target = QPointer<QWidget>(&window), take, chosen] {
            if (*chosen || !target || !target->isVisible())
                return;
            const xcb_window_t named = propertyValue(d->connection, d->root, d->activeWindow, XCB_ATOM_WINDOW);
            if (named && d->isOurs(named))
                return; // the dialog itself, until the window manager hears of its going
            take();
            *chosen = named != XCB_NONE && d->isViewable(named);
        });
    take();
    d->keyboardWatchEnd.start();
}

void XcbWindowSystem::takeKeyboard(QWidget &window)
{
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created))
        return;
    // No timestamp: ours may be older than the last change of the focus, which the server would then keep.
    xcb_set_input_focus(d->connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window.winId()), XCB_CURRENT_TIME);
    xcb_flush(d->connection);
}

bool XcbWindowSystem::pointerIsOverOurWindow()
{
    return d->pointerIsOverOurs();
}

bool XcbWindowSystem::isOnScreen(QWidget &window)
{
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created))
        return false;
    return d->isViewable(xcb_window_t(window.winId()));
}

KeyboardHolder XcbWindowSystem::keyboardHolder()
{
    return d->keyboardHolder();
}

quint64 XcbWindowSystem::foreignWindowUnderPointer()
{
    // The child of the root that holds the pointer: the server looks past windows that let the pointer through.
    const Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(d->connection, xcb_query_pointer(d->connection, d->root), nullptr));
    if (!pointer || !pointer->same_screen)
        return 0;
    return d->foreignClientIn(pointer->child);
}

quint64 XcbWindowSystem::foreignClientIn(quint64 window)
{
    return d->foreignClientIn(xcb_window_t(window));
}

bool XcbWindowSystem::isPanelOrDesktop(quint64 window)
{
    // A panel's menu names the panel as the window it belongs to.
    const auto owner =
        xcb_window_t(propertyValue(d->connection, xcb_window_t(window), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW));
    return d->isDesktopsOwn(xcb_window_t(window)) || (owner && owner != window && d->isDesktopsOwn(owner));
}

bool XcbWindowSystem::pressReachedUs(const Event &press)
{
    return d->ownPresses->reached(press.type, press.keyCode, press.windowServerTime);
}

bool XcbWindowSystem::hasCompositingManager()
{
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(d->connection, xcb_get_selection_owner(d->connection, d->cmOwner), nullptr));
    return owner && owner->owner != XCB_NONE;
}

std::unique_ptr<WindowSystem::Monitor> XcbWindowSystem::addForeignStackingMonitor(std::function<void()> handler)
{
    // A top-level window mapped or restacked; our own raises come back as events too, and only other programs'
    // windows count.
    // Qt's connection, not the window system: a monitor may outlive it.
    xcb_connection_t *connection = d->connection;
    const auto foreign = [connection](const xcb_generic_event_t &event) {
        xcb_window_t window = 0;
        switch (event.response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY:
            window = reinterpret_cast<const xcb_configure_notify_event_t &>(event).window;
            break;
        case XCB_MAP_NOTIFY:
            window = reinterpret_cast<const xcb_map_notify_event_t &>(event).window;
            break;
        default:
            return false;
        }
        if (s_catcherIds.count(window))
            return false;
        for (const QWindow *w : QGuiApplication::allWindows()) {
            if (xcb_window_t(w->winId()) == window)
                return false;
        }
        // Our helper program's windows (its class begins with ours) are meant to stand above ours: going over the
        // overlay after them would hide them under the ink.
        const QString ours = QCoreApplication::applicationName();
        return ours.isEmpty() || !windowClassOf(connection, window).startsWith(ours);
    };
    auto watcher = RootWatcher::create(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, foreign, std::move(handler));
    if (!watcher)
        return nullptr;
    return std::make_unique<HolderMonitor<RootWatcher>>(std::move(watcher));
}

std::unique_ptr<WindowSystem::Monitor> XcbWindowSystem::addActiveWindowMonitor(std::function<void()> handler)
{
    // The window manager names the active window in a property of the root window.
    const xcb_atom_t active = d->activeWindow;
    const auto changed = [active](const xcb_generic_event_t &event) {
        return (event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
               reinterpret_cast<const xcb_property_notify_event_t &>(event).atom == active;
    };
    auto watcher = RootWatcher::create(XCB_EVENT_MASK_PROPERTY_CHANGE, changed, std::move(handler));
    if (!watcher)
        return nullptr;
    return std::make_unique<HolderMonitor<RootWatcher>>(std::move(watcher));
}

std::unique_ptr<WindowSystem::Monitor> XcbWindowSystem::addWindowGoneMonitor(quint64 window,
                                                                             std::function<void(quint32)> handler)
{
    return XcbWindowGoneWatch::create(xcb_window_t(window), std::move(handler));
}

std::unique_ptr<WindowSystem::Monitor>
XcbWindowSystem::addProgramMonitor(quint64 window, std::function<void(const FrontmostWindow &)> handler)
{
    // One connection for every window followed, which goes with the last watch.
    std::shared_ptr<XcbProgramWatches> watches = d->programWatches.lock();
    if (!watches) {
        watches = XcbProgramWatches::create();
        if (!watches)
            return nullptr;
        d->programWatches = watches;
    }
    return watches->watch(xcb_window_t(window), std::move(handler));
}

bool XcbWindowSystem::isWindowOnScreen(quint64 window)
{
    return window != 0 && d->isViewable(xcb_window_t(window));
}

std::unique_ptr<WindowSystem::Monitor> XcbWindowSystem::addCompositingMonitor(std::function<void(bool)> handler)
{
    auto watcher = XcbSelectionWatcher::create(selectionOfScreen("_NET_WM_CM_S"));
    if (!watcher)
        return nullptr;
    QObject::connect(watcher.get(), &XcbSelectionWatcher::ownerChanged, watcher.get(),
                     [handler = std::move(handler)](bool owned) { handler(owned); });
    return std::make_unique<HolderMonitor<XcbSelectionWatcher>>(std::move(watcher));
}

namespace {

std::vector<xcb_rectangle_t> xcbRectangles(const QRegion &region)
{
    std::vector<xcb_rectangle_t> rects;
    rects.reserve(size_t(region.rectCount()));
    for (const QRect &r : region) {
        rects.push_back(xcb_rectangle_t{std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()),
                                        std::uint16_t(r.height())});
    }
    return rects;
}

} // namespace

std::unique_ptr<WindowSurface> XcbWindowSystem::makeWindowSurface(QWidget &window)
{
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created))
        return nullptr;
    return XcbWindowSurface::create(d->connection, std::uint32_t(window.winId()));
}

void XcbWindowSystem::updateWindowShape(QWidget &window, const QRegion &dirty, const QRegion &painted)
{
    const xcb_window_t id = xcb_window_t(window.winId());
    xcb_connection_t *c = d->connection;
    const std::vector<xcb_rectangle_t> add = xcbRectangles(painted);
    if (dirty.isNull()) {
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             std::uint32_t(add.size()), add.data());
    } else {
        // Only the changed part travels: the rest of the shape stays as the server has it.
        const std::vector<xcb_rectangle_t> cut = xcbRectangles(dirty);
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             std::uint32_t(cut.size()), cut.data());
        if (!add.empty())
            xcb_shape_rectangles(c, XCB_SHAPE_SO_UNION, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                                 std::uint32_t(add.size()), add.data());
    }
    xcb_flush(c);
}

void XcbWindowSystem::removeWindowShape(QWidget &window)
{
    xcb_shape_mask(d->connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, xcb_window_t(window.winId()), 0, 0,
                   XCB_NONE);
    xcb_flush(d->connection);
}

void XcbWindowSystem::removeInputShape(QWidget &window)
{
    // No input shape: the window's bounding shape, its whole area unless it is shaped, takes the pointer.
    xcb_shape_mask(d->connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, xcb_window_t(window.winId()), 0, 0, XCB_NONE);
    xcb_flush(d->connection);
}

void XcbWindowSystem::setPointerCatcher(QWidget &window, bool on)
{
    xcb_connection_t *c = d->connection;
    const xcb_window_t id = xcb_window_t(window.winId());
    const auto it = d->catchers.find(id);
    if (!on) {
        if (it != d->catchers.end()) {
            xcb_destroy_window(c, it->second);
            s_catcherIds.erase(it->second);
            d->catchers.erase(it);
            xcb_flush(c);
        }
        return;
    }
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!geometry)
        return;
    xcb_window_t catcher = 0;
    if (it == d->catchers.end()) {
        if (!d->filterInstalled && QCoreApplication::instance()) {
            QCoreApplication::instance()->installNativeEventFilter(d.get());
            d->filterInstalled = true;
        }
        catcher = xcb_generate_id(c);
        const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                               XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                               XCB_EVENT_MASK_LEAVE_WINDOW};
        xcb_create_window(c, 0, catcher, d->root, geometry->x, geometry->y, geometry->width, geometry->height, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        d->catchers.emplace(id, catcher);
        s_catcherIds.insert(catcher);
    } else {
        catcher = it->second;
    }
    const std::uint32_t config[] = {
        std::uint32_t(geometry->x), std::uint32_t(geometry->y), geometry->width, geometry->height, id,
        XCB_STACK_MODE_BELOW};
    xcb_configure_window(c, catcher,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         config);
    xcb_map_window(c, catcher);
    xcb_flush(c);
}

void XcbWindowSystem::stackBelow(QWidget &window, QWidget &above)
{
    xcb_connection_t *c = d->connection;
    // The frame is the child of the root that holds the window; without a window manager that is the window.
    xcb_window_t sibling = xcb_window_t(above.winId());
    for (int depth = 0; depth < 64; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, sibling), nullptr));
        if (!tree)
            return;
        if (tree->parent == d->root || tree->parent == XCB_NONE)
            break;
        sibling = tree->parent;
    }
    const std::uint32_t config[] = {sibling, XCB_STACK_MODE_BELOW};
    // A frame that went in between gives an error that only says so: dropped, the next restack places it again.
    const xcb_void_cookie_t cookie = xcb_configure_window_checked(
        c, xcb_window_t(window.winId()), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, config);
    xcb_discard_reply(c, cookie.sequence);
    xcb_flush(c);
}

bool XcbWindowSystem::raiseUnderHelper(QWidget &window)
{
    xcb_connection_t *c = d->connection;
    const auto id = xcb_window_t(window.winId());
    // The helper's windows that lie on top of other programs' windows, from the top down, shown or not: the helper
    // stacks its indicator on top before it maps it. The first other program's shown window ends them; the helper's
    // class begins with ours. Ours are passed over: the restack places them anew, and one raised over everything,
    // as a framed window is where no window manager frames it, would hide the helper's from the walk.
    // Without a helper's window, `window` goes over the top shown window, ours too: the stack raises ours one by
    // one in level order, each over the one before.
    const QString ours = QCoreApplication::applicationName();
    xcb_window_t lowestHelper = XCB_NONE;
    xcb_window_t topShown = XCB_NONE;
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, d->root), nullptr));
    if (tree && !ours.isEmpty()) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
            if (children[i] == id)
                continue;
            if (d->isOurs(children[i])) {
                if (topShown == XCB_NONE && d->isViewable(children[i]))
                    topShown = children[i];
                continue;
            }
            if (d->windowClass(children[i]).startsWith(ours)) {
                lowestHelper = children[i];
                continue;
            }
            if (!d->isViewable(children[i]))
                continue;
            if (topShown == XCB_NONE)
                topShown = children[i];
            break;
        }
    }
    // Placed against a window of the tree, not at the top: a helper window raised since the tree was read stays
    // above. One that went meanwhile gives an error: then on top after all, and the helper raises its own again.
    const xcb_window_t sibling = lowestHelper != XCB_NONE ? lowestHelper : topShown;
    bool placed = false;
    if (sibling != XCB_NONE) {
        const std::uint32_t config[] = {sibling,
                                        lowestHelper != XCB_NONE ? XCB_STACK_MODE_BELOW : XCB_STACK_MODE_ABOVE};
        const xcb_void_cookie_t cookie =
            xcb_configure_window_checked(c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, config);
        xcb_generic_error_t *error = xcb_request_check(c, cookie);
        placed = error == nullptr;
        free(error);
    }
    if (!placed) {
        const std::uint32_t config[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_STACK_MODE, config);
    }
    xcb_flush(c);
    return true;
}

void NullWindowSystem::activateWindow(QWidget &window)
{
    window.activateWindow();
}

} // namespace platform
