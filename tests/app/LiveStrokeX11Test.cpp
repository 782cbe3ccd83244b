#include "tests/support/Processes.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QImage>

#include <xcb/xcb.h>

#include <cstring>
#include <optional>

// The real program draws a stroke over a compositing manager, its frames put straight to the window while the
// button is down: the stroke shows as it is drawn, and an expose (the window shown again from Qt's backing store)
// keeps it, during the stroke and after it.
class LiveStrokeX11Test : public ProgramFixture
{
protected:
    /// Sends the overlay an expose of its whole area, as the server does when the window must be shown again.
    bool exposeOverlay()
    {
        XcbWindowProbe probe;
        std::optional<XcbWindowProbe::Window> overlay;
        const QImage screen = screenshot();
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_inkora.processId())) {
            if (w.geometry.size() == screen.size())
                overlay = w;
        }
        if (!overlay)
            return false;
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return false;
        }
        xcb_expose_event_t expose;
        std::memset(&expose, 0, sizeof expose);
        expose.response_type = XCB_EXPOSE;
        expose.window = overlay->id;
        expose.width = uint16_t(overlay->geometry.width());
        expose.height = uint16_t(overlay->geometry.height());
        xcb_send_event(c, 0, overlay->id, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char *>(&expose));
        xcb_flush(c);
        xcb_disconnect(c);
        return true;
    }

    /// Drags on to `to` with the button down, in 20-pixel steps along x.
    static bool dragTo(QPoint from, QPoint to)
    {
        QStringList moves;
        for (int x = from.x() + 20; x <= to.x(); x += 20)
            moves << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(x)
                  << QString::number(to.y());
        return xdotool(moves);
    }
};

TEST_F(LiveStrokeX11Test, AStrokeShowsAsItIsDrawnAndAnExposeKeepsItDuringAndAfterIt)
{
    // Freeze mode: the stroke stays once the button is up.
    writeSettings(QStringLiteral("'DissolveModeKey': 1"));
    const QPoint from(200, 300);
    const QPoint middle(600, 300);
    const QPoint end(1000, 300);
    const QPoint probes[] = {{300, 300}, {500, 300}};
    // The desktop without the program: a picture taken over the overlay could hold the ball wherever the pointer
    // was before, which is where the ink or the ball would then be looked for.
    ASSERT_TRUE(movePointer(from));
    const QImage before = screenshot();
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(startAndShowOverlay());
    const auto inked = [&](const QImage &shot, QPoint p) {
        return screenshotPixel(shot, p.x(), p.y()) != screenshotPixel(before, p.x(), p.y());
    };
    const auto probesInked = [&] {
        const QImage shot = screenshot();
        return inked(shot, probes[0]) && inked(shot, probes[1]);
    };

    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(dragTo(from, middle));
    EXPECT_TRUE(waitFor(probesInked)) << "the stroke shows while the button is down";
    QByteArray said;
    EXPECT_TRUE(waitFor([&] {
        said += m_inkora.readAll();
        return said.contains("a stroke's frames go straight to the window");
    })) << "the frames went around Qt's backing store:\n"
        << said.constData();

    // The stroke drawn on after the expose shows once the expose has been handled, and what came before stays.
    ASSERT_TRUE(exposeOverlay());
    ASSERT_TRUE(dragTo(middle, end));
    EXPECT_TRUE(waitFor([&] { return inked(screenshot(), QPoint(900, 300)); }));
    EXPECT_TRUE(waitFor(probesInked)) << "an expose in the middle of a stroke keeps what was drawn";

    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(exposeOverlay());
    // The ball goes where the pointer goes once what came before it has been handled.
    const QPoint away(700, 600);
    ASSERT_TRUE(movePointer(away));
    EXPECT_TRUE(waitFor([&] { return inked(screenshot(), away); })) << "the ball follows the pointer";
    EXPECT_TRUE(waitFor(probesInked)) << "an expose after the stroke keeps it";
}
