/*
 * Tests what a right click does on a canvas, by modifier flag. With no flag it sends action 1, and
 * with the control flag action 5. The option flag opens the swatch radial menu and the command
 * flag the tool menu; each opens at the press, gets its images and acts on the release.
 * FakeCircleMenu logs what the canvas tells it. RightClickCanvas logs actions, swatch choices and
 * tool changes, and makes those fakes with the tool type or selection each test scripts. The tests
 * also cover releases without a press, settings that name no menu, a click while text is being
 * edited, and the click highlight's layers.
 */
#include "app/AppDelegate.h"
#include "canvas/CanvasText.h"
#include "canvas/CanvasUndo.h"
#include "canvas/CircleMenus.h"
#include "canvas/MRKODraw.h"
#include "foundation/LiveSettings.h"
#include "platform/Keys.h"
#include "platform/ShapeLayer.h"
#include "platform/fake/FakeCursorStack.h"
#include "platform/fake/FakeServices.h"
#include "tests/canvas/CanvasFixture.h"
#include "tools/MRKOCircleMenuProtocol.h"

#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>

using platform::EventType;

namespace {

// Local names for the platform flags: kSuper is the control flag and kCtrl the command flag, as
// the rows below use them.
constexpr quint64 kSuper = platform::kControlFlag;
constexpr quint64 kAlt = platform::kOptionFlag;
constexpr quint64 kCtrl = platform::kCommandFlag;

/// A radial menu that records what the canvas tells it and chooses what the test scripts.
class FakeCircleMenu final : public MRKOCircleMenuProtocol
{
public:
    // The menu's layer takes the frame the canvas chose, and a test checks that the canvas hangs
    // it in its view layer.
    FakeCircleMenu(const QRectF &frame, bool swatches, QStringList &log)
        : m_layer(platform::Layer::create()), m_swatches(swatches), m_log(log)
    {
        m_layer->setFrame(frame);
    }
    void setMenuImages(const QList<QImage> &images, double length, double scale, QObject *target,
                       Action action) override
    {
        // Logs which menu got how many images, with what length and scale, e.g. "tools images 7
        // length 75 scale 2"; the row expectations compare these exact strings.
        m_log << QStringLiteral("%1 images %2 length %3 scale %4")
                     .arg(m_swatches ? "swatches" : "tools")
                     .arg(images.size())
                     .arg(length)
                     .arg(scale);
        m_target = target;
        // The target and action are kept so that mouseUpped can call the action back with this
        // menu.
        m_action = std::move(action);
    }
    void mouseMoved(const platform::Event &) override { m_log << QStringLiteral("moved"); }
    void mouseUpped() override
    {
        m_log << QStringLiteral("upped");
        // The tool menu acts only on a chosen item; the swatch menu reports any selection.
        if (m_action && (m_swatches || m_toolType != kNotFound))
            m_action(*this);
    }
    void updateDownPoint() override { m_log << QStringLiteral("down point"); }
    [[nodiscard]] QObject *target() const override { return m_target; }
    void setTarget(QObject *target) override { m_target = target; }
    [[nodiscard]] const Action &action() const override { return m_action; }
    void setAction(Action action) override { m_action = std::move(action); }
    [[nodiscard]] quint64 toolType() const override { return m_toolType; }
    void setToolType(quint64 toolType) override { m_toolType = toolType; }
    [[nodiscard]] quint64 rawSelection() const override { return m_selection; }
    void setRawSelection(quint64 selection) override { m_selection = selection; }
    // The down point is not stored; only the calls to updateDownPoint show in the log.
    [[nodiscard]] QPointF downPoint() const override { return {}; }
    void setDownPoint(QPointF) override {}
    [[nodiscard]] const platform::LayerPtr &layer() const override { return m_layer; }

private:
    platform::LayerPtr m_layer;
    bool m_swatches = false;
    QStringList &m_log;
    QObject *m_target = nullptr;
    Action m_action;
    // Both fields start at kNotFound, meaning nothing is chosen, until makeCircleMenu presets the
    // scripted values.
    quint64 m_toolType = kNotFound;
    quint64 m_selection = kNotFound;
};

/// Records the commands the right button sends, and the tool changes the tool menu asks for.
class RightClickCanvas final : public RecordingCanvas
{
public:
    using RecordingCanvas::RecordingCanvas;
    QStringList log;
    // The tool type and selection handed to the next menu made; kNotFound leaves that menu with no
    // choice.
    quint64 nextToolType = FakeCircleMenu::kNotFound;
    quint64 nextSelection = FakeCircleMenu::kNotFound;
    QRectF menuFrame;

protected:
    void invokeExtraAction(quint64 action) override { log << QStringLiteral("action %1").arg(action); }
    void colorByShortCutWithColorHueIndex(quint64 index) override { log << QStringLiteral("swatch %1").arg(index); }
    // Logs the forced flag and the delegate's notifications at the moment of the change, so a test
    // can see which mode was in force during it.
    void changeToolForced(quint64 toolType, bool forced) override
    {
        log << QStringLiteral("tool %1 forced %2 notifications %3")
                   .arg(toolType)
                   .arg(forced)
                   .arg(AppDelegate::shared()->notifications());
    }
    // Records the frame and returns a logging fake in place of a real radial menu, with the
    // scripted choices already set.
    std::unique_ptr<MRKOCircleMenuProtocol> makeCircleMenu(const QRectF &frame, bool swatches) override
    {
        menuFrame = frame;
        auto menu = std::make_unique<FakeCircleMenu>(frame, swatches, log);
        menu->setToolType(nextToolType);
        menu->setRawSelection(nextSelection);
        return menu;
    }
};

class MRKODrawCircleMenusTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        m_delegate = std::make_unique<AppDelegate>();
        m_view = std::make_unique<QWidget>();
        m_view->resize(400, 400);
        // The canvas is a child of the view and goes with it; the raw pointer does not own it. Its
        // scale of 2.0 shows in the menu log as "scale 2".
        m_canvas = new RightClickCanvas(QRectF(0, 0, 400, 400), 2.0, m_view.get()); // child of the view
    }
    void TearDown() override
    {
        // The view, and with it its child canvas, is destroyed while the delegate still exists.
        m_view.reset();
        m_delegate.reset();
        CanvasFixture::TearDown();
    }
    RightClickCanvas &canvas() { return *m_canvas; }
    platform::FakeCursorStack &cursors() { return *fakes().cursorStack; }
    AppDelegate &delegate() { return *m_delegate; }

    // A right press at the point, an optional drag 50 to the right, and a release back at the
    // point, with the window system's pointer set there first.
    void rightClick(QPointF point, quint64 flags, bool dragged = false)
    {
        pointAt(canvas(), point);
        canvas().rightMouseDown(pointerEvent(EventType::RightMouseDown, point, flags));
        if (dragged)
            canvas().rightMouseDragged(pointerEvent(EventType::RightMouseDragged, point + QPointF(50, 0), flags));
        canvas().rightMouseUp(pointerEvent(EventType::RightMouseUp, point, flags));
    }

private:
    std::unique_ptr<AppDelegate> m_delegate;
    std::unique_ptr<QWidget> m_view;
    RightClickCanvas *m_canvas = nullptr; // child of the view
};

/// The click highlight's layers on a canvas: every shape layer of its own layer.
std::vector<std::shared_ptr<platform::ShapeLayer>> marks(const MRKODraw &canvas)
{
    std::vector<std::shared_ptr<platform::ShapeLayer>> found;
    for (const platform::LayerPtr &layer : canvas.viewLayer().sublayers()) {
        if (auto shape = std::dynamic_pointer_cast<platform::ShapeLayer>(layer))
            found.push_back(shape);
    }
    return found;
}

} // namespace

TEST_F(MRKODrawCircleMenusTest, TheDefaultRightClicksHideClearAndOpenTheMenus)
{
    struct Row
    {
        const char *name;
        quint64 flags;
        QStringList log;
        // How many cursors are pushed while the button is down; only the rows that open a menu
        // push one, an arrow.
        int cursorsDuringPress;
    };
    const std::vector<Row> rows = {
        {"PlainHides", 0, {"action 1"}, 0},
        {"SuperClears", kSuper, {"action 5"}, 0},
        {"AltOpensTheSwatches",
         kAlt,
         {"swatches images 10 length 75 scale 2", "down point", "moved", "upped", "action 21"},
         1},
        {"CtrlOpensTheTools",
         kCtrl,
         {"tools images 7 length 75 scale 2", "down point", "moved", "upped", "action 20"},
         1},
    };
    // Each row presses at (150.2, 200.2), drags to (180, 200) and releases. The log and cursor
    // calls are cleared first, so no row sees another's records.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        canvas().log.clear();
        cursors().clearCalls();
        pointAt(canvas(), QPointF(150.2, 200.2));
        canvas().rightMouseDown(pointerEvent(EventType::RightMouseDown, QPointF(150.2, 200.2), row.flags));
        EXPECT_EQ(cursors().depth(), row.cursorsDuringPress);
        if (row.cursorsDuringPress) {
            EXPECT_EQ(cursors().top(), QStringLiteral("arrow"));
            // A 200-square frame around the press taken as (150, 200): 150 − 100 = 50 and 200 −
            // 100 = 100.
            EXPECT_EQ(canvas().menuFrame, QRectF(50, 100, 200, 200));
            EXPECT_EQ(canvas().circleMenus().shownCircleMenu()->layer()->superlayer(), &canvas().viewLayer());
        }
        canvas().rightMouseDragged(pointerEvent(EventType::RightMouseDragged, QPointF(180, 200), row.flags));
        canvas().rightMouseUp(pointerEvent(EventType::RightMouseUp, QPointF(180, 200), row.flags));
        EXPECT_EQ(canvas().log, row.log);
        // After the release every pushed cursor has been popped and no menu is shown.
        EXPECT_EQ(cursors().depth(), 0);
        EXPECT_EQ(canvas().circleMenus().shownCircleMenu(), nullptr);
    }
}

TEST_F(MRKODrawCircleMenusTest, TheToolMenuChangesToolsQuietlyUnlessNotificationsAreAlways)
{
    // The tool menu will report tool 6 as chosen, so its release asks for a tool change.
    canvas().nextToolType = 6;
    for (const qint64 mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        delegate().setNotifications(mode);
        canvas().log.clear();
        rightClick(QPointF(100, 100), kCtrl, true);
        // During the change the notifications mode reads 1 when it was 1 and 2 otherwise;
        // afterwards the delegate's own mode is back.
        EXPECT_TRUE(canvas().log.contains(QStringLiteral("tool 6 forced 1 notifications %1").arg(mode == 1 ? 1 : 2)));
        EXPECT_EQ(delegate().notifications(), mode) << "restored after the change";
    }
}

TEST_F(MRKODrawCircleMenusTest, ASwatchReleasedOutsideEveryItemChangesNothing)
{
    // The swatch menu gets 10 images, so selection 10 names no item and the log must hold no
    // swatch line; selection 3 then applies swatch 3.
    canvas().nextSelection = 10;
    rightClick(QPointF(100, 100), kAlt);
    EXPECT_TRUE(canvas().log.filter(QRegularExpression(QStringLiteral("^swatch \\d"))).isEmpty())
        << "no swatch applied";

    canvas().log.clear();
    canvas().nextSelection = 3;
    rightClick(QPointF(100, 100), kAlt);
    EXPECT_TRUE(canvas().log.contains(QStringLiteral("swatch 3")));
}

TEST_F(MRKODrawCircleMenusTest, AnActionThatIsNoMenuWaitsForTheReleaseAndNoActionHighlights)
{
    // With an action that is no menu set for the command-flag click, the press opens nothing and
    // the action is sent once, at the release.
    inkora::liveSettings().rightClickCommandAction = 5;
    rightClick(QPointF(100, 100), kCtrl);
    EXPECT_EQ(canvas().log, QStringList({"action 5"})) << "no menu at the press";

    // Odd values from a preset: no menu, no crash; 0 everywhere highlights the click instead.
    canvas().log.clear();
    // A negative setting is passed on as its unsigned 64-bit value, which the expected string
    // builds with quint64(-3).
    inkora::liveSettings().rightClickCommandAction = -3;
    inkora::liveSettings().rightClickExtraAction = 0;
    rightClick(QPointF(100, 100), kCtrl);
    EXPECT_EQ(canvas().log, QStringList({QStringLiteral("action %1").arg(quint64(-3))}));
    canvas().log.clear();
    // With rightClickExtraAction 0, a plain click sends nothing and blinks once instead.
    rightClick(QPointF(100, 100), 0);
    EXPECT_TRUE(canvas().log.isEmpty());
    EXPECT_EQ(canvas().blinks, 1);
}

TEST_F(MRKODrawCircleMenusTest, AReleaseWhosePressNeverCameNeitherHidesNorHighlights)
{
    // A left drag's tracking loop takes the right press that comes while it runs and drops it as it ends; the
    // release that comes after it must not hide the overlay (the plain right click's action).
    inkora::liveSettings().rightClickExtraAction = 0; // a click would highlight
    // A release with no press before it: with 0 it would blink, with 1 it would send action 1, and
    // neither may happen.
    canvas().rightMouseUp(pointerEvent(EventType::RightMouseUp, QPointF(100, 100), 0));
    inkora::liveSettings().rightClickExtraAction = 1;
    canvas().rightMouseUp(pointerEvent(EventType::RightMouseUp, QPointF(100, 100), 0));
    EXPECT_TRUE(canvas().log.isEmpty()) << qPrintable(canvas().log.join(QLatin1Char(',')));
    EXPECT_EQ(canvas().blinks, 0);

    // A whole click still acts, once: a second release is no second click.
    rightClick(QPointF(100, 100), 0);
    // The extra release after a whole click is ignored, so the log holds a single action 1.
    canvas().rightMouseUp(pointerEvent(EventType::RightMouseUp, QPointF(100, 100), 0));
    EXPECT_EQ(canvas().log, QStringList({"action 1"}));
}

TEST_F(MRKODrawCircleMenusTest, APlainRightClickWhileTextIsEditedOpensTheEditorsMenuInstead)
{
    pointAt(canvas(), QPointF(100, 300));
    // Starts typing at the pointer, then opens the editor view on the newest undo layer; the short
    // advance lets the editing begin.
    canvas().text().forceStartTextTyping();
    ASSERT_FALSE(canvas().undo().layers().empty());
    canvas().text().makeTextViewWithLayer(
        canvas().undo().layers().back()); // only the plain canvas class opens it by itself
    advance(0.02);
    ASSERT_TRUE(inkora::CanvasText::isTextEditing());

    // The offscreen platform warns when the popup tries to grab the keyboard; declaring the
    // warning keeps it from failing the test.
    log().expectWarning(QStringLiteral("This plugin does not support grabbing the keyboard")); // the menu, offscreen
    QStringList titles;
    // The zero timer fires while events are processed during the click: it reads the active
    // popup's item titles and closes the menu.
    QTimer::singleShot(0, [&titles] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *action : menu->actions())
                titles << action->text();
            menu->close();
        }
    });
    rightClick(QPointF(300, 100), 0);
    EXPECT_TRUE(titles.contains(QStringLiteral("Convert to Timer"))) << qPrintable(titles.join(QLatin1Char(',')));
    EXPECT_TRUE(canvas().log.isEmpty()) << "no hiding: " << qPrintable(canvas().log.join(QLatin1Char(',')));
    EXPECT_EQ(canvas().blinks, 0);
    // The editing survives both the menu and the click.
    EXPECT_TRUE(inkora::CanvasText::isTextEditing());

    // A right click with a modifier that has an action keeps it.
    rightClick(QPointF(300, 100), kSuper);
    EXPECT_EQ(canvas().log, QStringList({"action 5"}));
    // Ends the editing so that no text view is left behind.
    inkora::CanvasText::removeTextViewAndUndoActionsIfNeeded();
}

TEST_F(MRKODrawCircleMenusTest, TheClickHighlightIsARayBurstOrARingThatRemovesOnlyItself)
{
    inkora::liveSettings().splashMethod = 0;
    pointAt(canvas(), QPointF(100, 150));
    // Qualifying the call with MRKODraw:: runs the base class's blinkForEvent, not any override in
    // RecordingCanvas.
    canvas().MRKODraw::blinkForEvent(pointerEvent(EventType::LeftMouseUp, QPointF(10, 10)));
    auto rays = marks(canvas());
    ASSERT_EQ(rays.size(), 8u);
    // Eight ray ends around the centre (62, 62) of the 124-point frame: four at 60 along the axes
    // (62 ± 60) and four on the diagonals, about 42.42 along each axis.
    const std::vector<QPointF> ends = {{62, 122},        {62, 2},         {122, 62},      {2, 62},
                                       {104.42, 104.42}, {104.42, 19.58}, {19.58, 19.58}, {19.58, 104.42}};
    for (size_t i = 0; i < rays.size(); ++i) {
        // The frame centres on the pointer (100, 150), not on the event's (10, 10): 100 − 62 = 38
        // and 150 − 62 = 88.
        EXPECT_EQ(rays[i]->frame(), QRectF(38, 88, 124, 124)) << "where the pointer is, not the event";
        EXPECT_EQ(rays[i]->path().elementAt(0), QPointF(62, 62));
        EXPECT_EQ(QPointF(rays[i]->path().elementAt(1)), ends[i]);
        EXPECT_EQ(rays[i]->lineWidth(), 4.0);
        // Each ray draws only the first 0.35 of its path.
        EXPECT_EQ(rays[i]->strokeEnd(), 0.35);
    }

    // A second mark soon after: a ring, independent of the rays.
    advance(0.2);
    inkora::liveSettings().splashMethod = 1;
    pointAt(canvas(), QPointF(300, 300));
    canvas().MRKODraw::blinkForEvent(pointerEvent(EventType::LeftMouseUp, QPointF(300, 300)));
    ASSERT_EQ(marks(canvas()).size(), 9u);
    const auto ring = marks(canvas()).back();
    // The ring is a 205-point square centred on (300, 300), and its path a 10-point circle in its
    // middle: 97.5 + 5 = 102.5, half of 205.
    EXPECT_EQ(ring->frame(), QRectF(197.5, 197.5, 205, 205));
    EXPECT_EQ(ring->lineWidth(), 5.0);
    EXPECT_EQ(ring->path().boundingRect(), QRectF(97.5, 97.5, 10, 10));
    advance(0.2);
    // 0.2 s later the rays are 0.4 s old and the ring 0.2 s; after a further 0.35 s the ring is
    // gone too.
    EXPECT_EQ(marks(canvas()).size(), 1u) << "the rays are gone after 0.35 s, the ring stays";
    advance(0.35);
    EXPECT_TRUE(marks(canvas()).empty());

    // Splash methods other than 0 and 1, negative ones included, add no mark.
    for (const qint64 method : {2, 3, -1}) {
        inkora::liveSettings().splashMethod = method;
        canvas().MRKODraw::blinkForEvent(pointerEvent(EventType::LeftMouseUp, QPointF(300, 300)));
        EXPECT_TRUE(marks(canvas()).empty()) << method;
    }
}
