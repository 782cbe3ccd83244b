#include "platform/linux/XcbScreenGrabber.h"

#include "platform/PlatformLog.h"
#include "platform/linux/XcbShmImages.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace platform {

namespace {

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

constexpr int kMaxTreeDepth = 64;        // parents walked up to the root
constexpr int kSettleMs = 150;           // milliseconds for uncovered windows to repaint without a compositing manager
constexpr int kDesktopSamples = 8;       // per side of the grid where the desktop's plain colour is looked for
constexpr int kMostCoverToUncover = 192; // alpha of our pixel above which the desktop's colour is not read through
constexpr int kLeastSharedPixels = 64 * 64; // smaller pictures come through the socket: a segment is not worth it
// Larger ones too (a still of the whole display): a segment is kept for the next read, and such reads are rare.
constexpr qint64 kMostSharedPixels = qint64(2048) * 2048;

xcb_get_image_cookie_t requestImage(xcb_connection_t *c, xcb_drawable_t drawable, const QRect &r)
{
    return xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                         uint16_t(r.height()), ~0u);
}

// The pixels of a rectangle of a drawable (in its own coordinates) asked for with `requestImage`, 32 bits per
// pixel; null when the server gives none. A depth-32 drawable carries premultiplied alpha, any other is opaque.
QImage imageOf(xcb_connection_t *c, xcb_get_image_cookie_t cookie, const QRect &r, bool withAlpha)
{
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, &error));
    const Reply<xcb_generic_error_t> failure(error);
    if (!reply)
        return {};
    const qsizetype length = xcb_get_image_data_length(reply.get());
    if (length != qsizetype(r.width()) * r.height() * 4)
        return {};
    // The image keeps the reply and frees it: a glass refreshed thirty times a second copies no pixels here.
    uchar *pixels = xcb_get_image_data(reply.get());
    if (!withAlpha) {
        // The server leaves the byte above a depth-24 pixel as the client drew it, often 0; Qt takes the byte of an
        // RGB32 pixel for its alpha in places, and such a window would turn black when composed.
        auto *words = reinterpret_cast<quint32 *>(pixels);
        for (qsizetype i = 0, n = qsizetype(r.width()) * r.height(); i < n; ++i)
            words[i] |= 0xff000000u;
    }
    return QImage(
        pixels, r.width(), r.height(), r.width() * 4,
        withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32, [](void *owned) { std::free(owned); },
        reply.release());
}

QImage imageOf(xcb_connection_t *c, xcb_drawable_t drawable, const QRect &r, bool withAlpha)
{
    return r.isEmpty() ? QImage() : imageOf(c, requestImage(c, drawable, r), r, withAlpha);
}

// A picture asked for through shared memory where the grabber has it and the picture is large, else plainly.
struct PendingImage
{
    XcbShmImages::Request shared;
    xcb_get_image_cookie_t plain{};
    xcb_drawable_t drawable = XCB_NONE;
    QRect rect;
};

PendingImage requestImage(xcb_connection_t *c, XcbShmImages *shm, xcb_drawable_t drawable, const QRect &r)
{
    PendingImage pending{{}, {}, drawable, r};
    const qint64 pixels = qint64(r.width()) * r.height();
    if (shm && pixels >= kLeastSharedPixels && pixels <= kMostSharedPixels)
        pending.shared = shm->request(drawable, r);
    if (!pending.shared.segment)
        pending.plain = requestImage(c, drawable, r);
    return pending;
}

QImage imageOf(xcb_connection_t *c, XcbShmImages *shm, const PendingImage &pending, bool withAlpha)
{
    if (!pending.shared.segment)
        return imageOf(c, pending.plain, pending.rect, withAlpha);
    QImage image = shm->take(pending.shared, withAlpha);
    // Whatever kept the server from writing the segment, the socket may still bring the pixels.
    return image.isNull() ? imageOf(c, pending.drawable, pending.rect, withAlpha) : image;
}

QRect geometryOf(xcb_connection_t *c, xcb_get_geometry_cookie_t cookie, int *depth = nullptr)
{
    const Reply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(c, cookie, nullptr));
    if (!reply)
        return {};
    if (depth)
        *depth = reply->depth;
    const int border = reply->border_width;
    return QRect(reply->x, reply->y, reply->width + 2 * border, reply->height + 2 * border);
}

QRect geometryOf(xcb_connection_t *c, xcb_drawable_t drawable, int *depth = nullptr)
{
    return geometryOf(c, xcb_get_geometry(c, drawable), depth);
}

xcb_atom_t atomOf(xcb_connection_t *c, const QByteArray &name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t *c, xcb_query_tree_cookie_t cookie,
                                     xcb_window_t *parent = nullptr)
{
    const Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, cookie, nullptr));
    if (!reply)
        return {};
    if (parent)
        *parent = reply->parent;
    const xcb_window_t *children = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t *c, xcb_window_t window, xcb_window_t *parent = nullptr)
{
    return childrenOf(c, xcb_query_tree(c, window), parent);
}

void sync(xcb_connection_t *c)
{
    const Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

int screenNumberFromDisplay()
{
    // DISPLAY is host:display.screen; the screen part is optional.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    return dot < 0 ? 0 : display.mid(dot + 1).toInt();
}

} // namespace

std::unique_ptr<XcbScreenGrabber> XcbScreenGrabber::create()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    return std::make_unique<XcbScreenGrabber>(x11->connection(), screenNumberFromDisplay());
}

XcbScreenGrabber::XcbScreenGrabber(xcb_connection_t *connection, int screenNumber)
    : m_connection(connection), m_screenNumber(screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        m_root = it.data->root;
    // The composite extension answers only after its version has been asked.
    const Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
        connection, xcb_composite_query_version(connection, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
        nullptr));
    m_compositingAtom = atomOf(connection, "_NET_WM_CM_S" + QByteArray::number(screenNumber));
    m_backgroundAtom = atomOf(connection, "_XROOTPMAP_ID");
    m_shm = XcbShmImages::create(connection);
}

XcbScreenGrabber::~XcbScreenGrabber()
{
    m_shm.reset(); // tells the server while the connection is open
    if (m_ownsConnection)
        xcb_disconnect(m_connection);
}

std::unique_ptr<ScreenGrabber> XcbScreenGrabber::grabberForWorker()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        qCWarning(lcPlatform) << "ScreenGrabber: no second connection to the X server; captures stay on this one";
        return nullptr;
    }
    auto grabber = std::make_unique<XcbScreenGrabber>(connection, m_screenNumber);
    grabber->m_ownsConnection = true;
    return grabber;
}

bool XcbScreenGrabber::hasCompositingManager() const
{
    if (m_compositingAtom == XCB_ATOM_NONE)
        return false;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_compositingAtom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

QImage XcbScreenGrabber::grabArea(const QRect &area)
{
    const QRect visible = area & geometryOf(m_connection, m_root);
    const QImage pixels = visible.isEmpty() ? QImage()
                                            : imageOf(m_connection, m_shm.get(),
                                                      requestImage(m_connection, m_shm.get(), m_root, visible), false);
    if (pixels.isNull()) {
        qCWarning(lcPlatform) << "ScreenGrabber: the X server gave no image of" << area;
        return {};
    }
    if (visible == area)
        return pixels;
    // What lies beyond the screen stays black.
    QImage result(area.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    QPainter(&result).drawImage(visible.topLeft() - area.topLeft(), pixels);
    return result;
}

QImage XcbScreenGrabber::grabBelowWindow(quint64 window, bool includeWindow, const QRect &area)
{
    // Each wait on the server may last as long as the compositing manager's work queued before it: every question
    // goes out before the first answer is awaited, here and below.
    const xcb_get_geometry_cookie_t screen = xcb_get_geometry(m_connection, m_root);
    const bool askOwner = m_compositingAtom != XCB_ATOM_NONE;
    const xcb_get_selection_owner_cookie_t owner =
        askOwner ? xcb_get_selection_owner(m_connection, m_compositingAtom) : xcb_get_selection_owner_cookie_t{};
    const bool shows = !area.isEmpty() && !(area & geometryOf(m_connection, screen)).isEmpty();
    const Reply<xcb_get_selection_owner_reply_t> ownerReply(
        askOwner ? xcb_get_selection_owner_reply(m_connection, owner, nullptr) : nullptr);
    if (!shows) {
        qCWarning(lcPlatform) << "ScreenGrabber: the area" << area << "shows nothing of the screen";
        return {};
    }
    QImage image;
    if (ownerReply && ownerReply->owner != XCB_NONE)
        image = composeBelow(quint32(window), includeWindow, area);
    else if (!m_ownsConnection) // unmapping our windows is the main thread's business
        image = grabWithOurWindowsHidden(quint32(window), includeWindow, area);
    if (image.isNull())
        qCWarning(lcPlatform) << "ScreenGrabber: no image of the screen below window" << window;
    return image;
}

namespace {

xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t root, xcb_window_t window);
xcb_window_t ownTopLevelOf(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, xcb_atom_t wmState);

} // namespace

QImage XcbScreenGrabber::grabBelowWindowLeavingOut(quint64 window, bool includeWindow, const QRect &area,
                                                   const QList<quint64> &leftOut)
{
    m_leftOut.clear();
    for (const quint64 id : leftOut) {
        if (id == window)
            continue;
        if (const xcb_window_t top = ownTopLevelOf(m_connection, m_root, xcb_window_t(id), wmState()); top != XCB_NONE)
            m_leftOut.push_back(top);
    }
    QImage image = grabBelowWindow(window, includeWindow, area);
    m_leftOut.clear();
    return image;
}

namespace {

// The child of the root that holds the window (itself, or the frame a window manager put around it); 0 if none.
xcb_window_t topLevelOf(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        xcb_window_t parent = XCB_NONE;
        const std::vector<xcb_window_t> unused = childrenOf(c, window, &parent);
        (void)unused;
        if (parent == XCB_NONE)
            return XCB_NONE;
        if (parent == root)
            return window;
        window = parent;
    }
    return XCB_NONE;
}

// The child of the root that holds a window of ours where it is ours to hide: the window itself, or the frame a window
// manager put around it, which marks the window with WM_STATE. None for a window another program holds inside its own,
// as a tray holds our status icon: hiding what holds it would hide that program's panel, and its window manager may
// place it anew as it comes back.
xcb_window_t ownTopLevelOf(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, xcb_atom_t wmState)
{
    const xcb_window_t top = topLevelOf(c, root, window);
    if (top == XCB_NONE || top == window)
        return top;
    const Reply<xcb_get_property_reply_t> state(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, XCB_ATOM_ANY, 0, 0), nullptr));
    return state && state->type != XCB_NONE ? top : xcb_window_t(XCB_NONE);
}

bool isShown(xcb_connection_t *c, xcb_window_t window)
{
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
           attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
}

struct Shown
{
    xcb_window_t window = XCB_NONE;
    QRect frame; // border included
    int depth = 0;
};

// The windows of a stack that show on the screen, in its order, with their frames. Every request goes out before
// the first reply is awaited: one wait on the server, however many windows.
std::vector<Shown> shownWindows(xcb_connection_t *c, const std::vector<xcb_window_t> &stack)
{
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    attributes.reserve(stack.size());
    geometries.reserve(stack.size());
    for (const xcb_window_t window : stack) {
        attributes.push_back(xcb_get_window_attributes(c, window));
        geometries.push_back(xcb_get_geometry(c, window));
    }
    std::vector<Shown> shown;
    for (size_t i = 0; i < stack.size(); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometries[i], nullptr));
        if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE || a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        const int border = g->border_width;
        shown.push_back(
            Shown{stack[i], QRect(g->x, g->y, g->width + 2 * border, g->height + 2 * border), int(g->depth)});
    }
    return shown;
}

// The desktop's colour behind a pixel of our window that is partly clear: the screen shows the window's
// premultiplied pixel over the desktop, so take the window back out.
QRgb uncovered(QRgb shown, QRgb own)
{
    const int clear = 255 - qAlpha(own);
    const auto channel = [clear](int s, int o) {
        return std::clamp((2 * (s - o) * 255 + clear) / (2 * clear), 0, 255);
    };
    return qRgb(channel(qRed(shown), qRed(own)), channel(qGreen(shown), qGreen(own)),
                channel(qBlue(shown), qBlue(own)));
}

// The colour the screen shows where nothing lies over the desktop but `window`, looked for on a grid over the
// screen: a desktop that publishes no picture is one plain colour (the compositing manager's own, whatever the
// root window's background says). Where `window` is partly clear its pixel is taken back out. None when no point of
// the grid shows the desktop.
std::optional<QRgb> plainDesktopColour(xcb_connection_t *c, xcb_window_t root, const QRect &screen,
                                       const std::vector<Shown> &shown, xcb_window_t window)
{
    QRegion others;
    const Shown *own = nullptr;
    for (const Shown &w : shown) {
        if (w.window == window)
            own = &w;
        else
            others += w.frame;
    }
    xcb_pixmap_t pixmap = XCB_NONE;
    if (own && own->depth == 32) {
        pixmap = xcb_generate_id(c);
        const Reply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window, pixmap)));
        if (error)
            pixmap = XCB_NONE;
    }
    std::optional<QRgb> colour;
    for (int i = 0; i < kDesktopSamples * kDesktopSamples && !colour; ++i) {
        const QPoint p(screen.x() + (2 * (i % kDesktopSamples) + 1) * screen.width() / (2 * kDesktopSamples),
                       screen.y() + (2 * (i / kDesktopSamples) + 1) * screen.height() / (2 * kDesktopSamples));
        if (others.contains(p))
            continue;
        QRgb over = 0; // our window's premultiplied pixel over the desktop there
        if (own && own->frame.contains(p)) {
            if (pixmap == XCB_NONE)
                continue;
            const QImage pixel = imageOf(c, pixmap, QRect(p - own->frame.topLeft(), QSize(1, 1)), true);
            // Nearly opaque pixels leave too little of the desktop to read its colour back.
            if (pixel.isNull() || qAlpha(pixel.pixel(0, 0)) > kMostCoverToUncover)
                continue;
            over = pixel.pixel(0, 0);
        }
        const QImage screenPixel = imageOf(c, root, QRect(p, QSize(1, 1)), false);
        if (!screenPixel.isNull())
            colour = qAlpha(over) == 0 ? screenPixel.pixel(0, 0) : uncovered(screenPixel.pixel(0, 0), over);
    }
    if (pixmap != XCB_NONE)
        xcb_free_pixmap(c, pixmap);
    return colour;
}

} // namespace

QImage XcbScreenGrabber::composeBelow(quint32 window, bool includeWindow, const QRect &area)
{
    const xcb_query_tree_cookie_t stack = xcb_query_tree(m_connection, m_root);
    const xcb_window_t top = topLevelOf(m_connection, m_root, window);
    const std::vector<Shown> shown = shownWindows(m_connection, childrenOf(m_connection, stack)); // bottom first
    const auto target = std::find_if(shown.begin(), shown.end(), [top](const Shown &w) { return w.window == top; });
    if (top == XCB_NONE || target == shown.end())
        return {};
    const auto belowEnd = includeWindow ? target + 1 : target;
    const auto leftOutBelow = [&](const Shown &w) {
        return &w != &*target && std::find(m_leftOut.begin(), m_leftOut.end(), w.window) != m_leftOut.end();
    };

    // Where nothing that is left out covers it, the screen shows just what is asked for, the desktop as the
    // compositing manager paints it included; only the covered part is composed from the windows' own pictures.
    QRegion covered;
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (it >= belowEnd || leftOutBelow(*it))
            covered += it->frame & area;
    }
    if (covered.isEmpty())
        return grabArea(area);
    const QRect composed = covered.boundingRect();
    const bool allCovered = (QRegion(area) - covered).isEmpty();

    // The topmost opaque window below that covers the whole composed part hides everything under it.
    auto first = shown.begin();
    bool floored = false;
    for (auto it = belowEnd; it != shown.begin() && !floored;) {
        --it;
        if (it->depth != 32 && !leftOutBelow(*it) && it->frame.contains(composed)) {
            first = it;
            floored = true;
        }
    }

    // The windows' own pictures, kept off screen by the compositing manager: every request out before the first
    // reply is awaited.
    struct Picture
    {
        const Shown *window;
        QRect part;
        xcb_pixmap_t pixmap;
        xcb_void_cookie_t name;
        PendingImage image;
    };
    std::vector<Picture> pictures;
    for (auto it = first; it != belowEnd; ++it) {
        const QRect part = it->frame & composed;
        if (part.isEmpty() || leftOutBelow(*it))
            continue;
        Picture picture{&*it, part, xcb_generate_id(m_connection), {}, {}};
        picture.name = xcb_composite_name_window_pixmap_checked(m_connection, it->window, picture.pixmap);
        picture.image = requestImage(m_connection, m_shm.get(), picture.pixmap, part.translated(-it->frame.topLeft()));
        pictures.push_back(picture);
    }
    std::vector<QImage> images;
    for (const Picture &picture : pictures) {
        images.push_back(imageOf(m_connection, m_shm.get(), picture.image, picture.window->depth == 32));
        // Answered by now, as the request after it was: no further wait. Only a named pixmap is freed, so the
        // release cannot fail and need not be waited for.
        const Reply<xcb_generic_error_t> named(xcb_request_check(m_connection, picture.name));
        if (!named)
            xcb_free_pixmap(m_connection, picture.pixmap);
    }
    xcb_flush(m_connection);
    // One opaque window under all of the area: its picture is the capture.
    if (floored && allCovered && pictures.size() == 1 && pictures.front().part == area && !images.front().isNull())
        return images.front();

    QImage result(area.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::black);
    QPainter painter(&result);
    if (!allCovered) {
        const QImage screen = grabArea(area);
        if (screen.isNull())
            return {};
        painter.drawImage(0, 0, screen);
        painter.setClipRegion(covered.translated(-area.topLeft()));
        painter.fillRect(result.rect(), Qt::black);
    }
    if (!floored) {
        // The desktop background: the picture the desktop publishes or, without one, the plain colour the
        // compositing manager paints in its place.
        bool published = false;
        const Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_root, m_backgroundAtom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (property && xcb_get_property_value_length(property.get()) == 4) {
            const xcb_pixmap_t pixmap = *static_cast<const xcb_pixmap_t *>(xcb_get_property_value(property.get()));
            const QRect part = area & geometryOf(m_connection, pixmap);
            const QImage pixels =
                part.isEmpty()
                    ? QImage()
                    : imageOf(m_connection, m_shm.get(), requestImage(m_connection, m_shm.get(), pixmap, part), false);
            if (!pixels.isNull()) {
                painter.drawImage(part.topLeft() - area.topLeft(), pixels);
                published = true;
            }
        }
        if (!published) {
            // Where our window covers all of the desktop it was last seen through, the colour found then stands.
            if (const std::optional<QRgb> plain =
                    plainDesktopColour(m_connection, m_root, geometryOf(m_connection, m_root), shown, top))
                m_desktopColour = *plain;
            if (m_desktopColour)
                painter.fillRect(result.rect(), QColor::fromRgb(*m_desktopColour));
        }
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (!images[i].isNull())
            painter.drawImage(pictures[i].part.topLeft() - area.topLeft(), images[i]);
    }
    painter.end();
    // Everything above was drawn over opaque black: the pixels are opaque as they are.
    result.reinterpretAsFormat(QImage::Format_RGB32);
    return result;
}

xcb_atom_t XcbScreenGrabber::wmState()
{
    if (m_wmState == XCB_NONE)
        m_wmState = atomOf(m_connection, QByteArrayLiteral("WM_STATE"));
    return m_wmState;
}

QImage XcbScreenGrabber::grabWithOurWindowsHidden(quint32 window, bool includeWindow, const QRect &area)
{
    const xcb_window_t top = topLevelOf(m_connection, m_root, window);
    const std::vector<xcb_window_t> stack = childrenOf(m_connection, m_root);
    const auto target = std::find(stack.begin(), stack.end(), top);
    if (top == XCB_NONE || target == stack.end())
        return {};
    // Without a compositing manager nothing keeps the pictures of covered windows: hide our own windows from the
    // target up for the moment. A client slower to repaint than the settling time may show stale pixels.
    const auto shownOfOurs = [&] {
        std::vector<xcb_window_t> shown;
        for (QWindow *w : QGuiApplication::allWindows()) {
            if (w->handle() && w->isVisible()) {
                if (const xcb_window_t own = ownTopLevelOf(m_connection, m_root, xcb_window_t(w->winId()), wmState()))
                    shown.push_back(own);
            }
        }
        return shown;
    };
    const std::vector<xcb_window_t> ours = shownOfOurs();
    // Unmapping the window that has the keyboard hands the focus to the window manager's choice; it comes back.
    const Reply<xcb_get_input_focus_reply_t> focusReply(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    const xcb_window_t focus = focusReply ? focusReply->focus : xcb_window_t(XCB_NONE);
    const xcb_window_t focusTop =
        focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT ? XCB_NONE : topLevelOf(m_connection, m_root, focus);
    std::vector<xcb_window_t> hidden;
    const auto leftOut = [&](xcb_window_t w) {
        return w != top && std::find(m_leftOut.begin(), m_leftOut.end(), w) != m_leftOut.end();
    };
    for (auto it = stack.begin(); it != stack.end(); ++it) {
        const bool above = it > target || (it == target && !includeWindow);
        if ((above || leftOut(*it)) && std::find(ours.begin(), ours.end(), *it) != ours.end() &&
            isShown(m_connection, *it)) {
            xcb_unmap_window(m_connection, *it);
            hidden.push_back(*it);
        }
    }
    sync(m_connection);
    if (!hidden.empty()) {
        // Give the uncovered windows (ours through the event loop, other clients in their own time) a moment to
        // repaint; nothing keeps their pictures while they are covered.
        QEventLoop settle;
        QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
        settle.exec(QEventLoop::ExcludeUserInputEvents);
        sync(m_connection);
    }
    QImage image = grabArea(area);
    // The settling loop runs what the main queue holds meanwhile: a window of ours hidden or destroyed there stays so.
    const std::vector<xcb_window_t> stillOurs = hidden.empty() ? ours : shownOfOurs();
    std::erase_if(hidden,
                  [&](xcb_window_t w) { return std::find(stillOurs.begin(), stillOurs.end(), w) == stillOurs.end(); });
    for (const xcb_window_t w : hidden)
        xcb_map_window(m_connection, w);
    if (focusTop != XCB_NONE && std::find(hidden.begin(), hidden.end(), focusTop) != hidden.end()) {
        // A window the window manager maps again in its own time is not viewable yet: that error only says so.
        const xcb_void_cookie_t cookie =
            xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_PARENT, focus, XCB_CURRENT_TIME);
        xcb_discard_reply(m_connection, cookie.sequence);
    }
    xcb_flush(m_connection);
    return image;
}

} // namespace platform
