/*
 * Runs canvases on a live X11 display, with real windows, screen captures and xdotool driving the
 * pointer. The first test lays a translucent overlay over a solid blue window and checks that a
 * dragged stroke reaches the screen while the window below shows through. The second takes drag
 * motion from the XInput source and plays six strokes at three paces through PointerScript. It
 * checks each stroke's ink and bounds as the canvas finalizes it, while QtDragMoves counts the
 * button-held moves that still arrive as Qt mouse events.
 */
#include "canvas/MRKODraw.h"
#include "foundation/MRKOToolType.h"
#include "platform/DragMotion.h"
#include "platform/Services.h"
#include "platform/linux/XInputDragMotion.h"
#include "tests/canvas/CanvasFixture.h"
#include "tests/support/Screenshot.h"
#include "tools/MRKOColorType.h"
#include "tools/MRKOToolColor.h"

#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MRKODrawX11Test : public CanvasFixture
{
};

TEST_F(MRKODrawX11Test, ATransparentCanvasShowsAStrokeOverTheWindowBelow)
{
    const QRect area(100, 100, 400, 400); // global, y down
    QWidget below;
    below.setWindowFlags(Qt::FramelessWindowHint);
    below.setAutoFillBackground(true);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    below.setPalette(palette);
    below.setGeometry(area);
    below.show();
    // The blue window is exposed on screen before the overlay is laid over it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));

    QWidget overlay;
    overlay.setWindowFlags(Qt::FramelessWindowHint);
    // A translucent background lets the unpainted parts of the canvas show the blue window below.
    overlay.setAttribute(Qt::WA_TranslucentBackground);
    overlay.setGeometry(area);
    auto *canvas = new RecordingCanvas(QRectF(0, 0, 400, 400), 1.0, &overlay); // child of the overlay
    MRKOToolColor::toolColor().setColor(red());
    canvas->setColorType(MRKOColorTypeCustom);
    canvas->setThickness(3);
    canvas->setToolType(MRKOToolTypeBrush);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));

    // Press at (150, 150) and drag down the diagonal to (450, 450), holding the button.
    // Inside the press's own loop the screen is read until the stroke shows, then the button goes up.
    const QImage shot = screenshotWhileDraggingDiagonally(150, 450, 300, QColor(Qt::red));
    // The stroke counts as done once the drag has ended and the canvas has finalized exactly once,
    // within 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !canvas->drawingInProgress() && canvas->finalizeCalls == 1; }, 20000));

    ASSERT_FALSE(shot.isNull());
    // Screenshot points are global: (300, 300) and (200, 200) lie on the diagonal from (150, 150)
    // to (450, 450), while (400, 200) and (200, 400) lie off it.
    EXPECT_EQ(screenshotPixel(shot, 300, 300), QColor(Qt::red)) << "the stroke";
    EXPECT_EQ(screenshotPixel(shot, 200, 200), QColor(Qt::red));
    EXPECT_EQ(screenshotPixel(shot, 400, 200), QColor(Qt::blue)) << "the window below, through the canvas";
    EXPECT_EQ(screenshotPixel(shot, 200, 400), QColor(Qt::blue));
    EXPECT_GE(canvas->drawnDrags, 10);
}

namespace {

/// Counts the moves with a button held that Qt delivers to a widget.
class QtDragMoves final : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only moves with some button held are counted; returning false still lets every event
        // reach the canvas.
        if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton)
            ++count;
        return false;
    }
};

/// Runs xdotool scripts one after the other, each once its condition holds; it goes on inside a press's own loop.
class PointerScript final
{
public:
    void add(std::function<bool()> when, const QStringList &script) { m_steps.push_back({std::move(when), script}); }
    void start()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { step(); });
        m_poll.start(10);
    }
    // Done means every step has started and the last xdotool run has ended.
    [[nodiscard]] bool done() const { return m_next == m_steps.size() && m_xdotool.state() == QProcess::NotRunning; }
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    void step()
    {
        // Runs one xdotool process at a time: nothing starts while the previous run is still
        // going.
        if (m_xdotool.state() != QProcess::NotRunning)
            return;
        // Failure is sticky: any run that crashed or exited non-zero marks the whole script
        // failed.
        if (m_started && (m_xdotool.exitStatus() != QProcess::NormalExit || m_xdotool.exitCode() != 0))
            m_failed = true;
        // A step whose condition is false is asked again on the next 10 ms tick.
        if (m_next == m_steps.size() || !m_steps[m_next].first())
            return;
        m_xdotool.start(QStringLiteral("xdotool"), m_steps[m_next++].second);
        m_started = true;
    }

    std::vector<std::pair<std::function<bool()>, QStringList>> m_steps;
    size_t m_next = 0;
    QProcess m_xdotool;
    QTimer m_poll;
    bool m_started = false;
    bool m_failed = false;
};

} // namespace

TEST_F(MRKODrawX11Test, StrokesMadeOneAfterAnotherWithMotionReadPastQtEachEndWhereThePointerWent)
{
    platform::services().dragMotion = platform::XInputDragMotion::create();
    ASSERT_NE(platform::services().dragMotion, nullptr);
    constexpr int kHeight = 400; // the overlay lies at the screen's top left
    QWidget overlay;
    overlay.setWindowFlags(Qt::FramelessWindowHint);
    overlay.setAttribute(Qt::WA_TranslucentBackground);
    // Placed at (0, 0), the overlay's widget coordinates equal the screen coordinates that xdotool
    // uses.
    overlay.setGeometry(0, 0, 640, kHeight);
    auto *canvas = new RecordingCanvas(QRectF(0, 0, 640, kHeight), 1.0, &overlay); // child of the overlay
    MRKOToolColor::toolColor().setColor(red());
    canvas->setColorType(MRKOColorTypeCustom);
    canvas->setThickness(1);
    canvas->setToolType(MRKOToolTypeBrush);
    QtDragMoves qtMoves;
    canvas->installEventFilter(&qtMoves);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));

    // Each stroke goes 40 right then 300 down, 100 right of the one before; a stroke whose motion was lost or came
    // late would go straight from its press to its release, and one whose motion went to its neighbour would reach
    // over. The checks are made as the stroke is handed on.
    constexpr int kStrokes = 6;
    struct Stroke
    {
        bool firstLegInked = false, secondLegInked = false, endInked = false;
        QRectF rect;
    };
    std::vector<Stroke> strokes;
    // Stroke s starts at (40 + 100s, 40) in y-down points, so the strokes start at x = 40, 140 and
    // so on up to 540.
    const auto startOf = [](int stroke) { return QPoint(40 + 100 * stroke, 40); };
    // Flips a y-down point into the canvas's y-up view; for example, (40, 40) becomes (40, 360).
    const auto view = [](QPoint p) { return QPointF(p.x(), kHeight - p.y()); };
    // Runs as each stroke finalizes and takes its index from the count already recorded. It
    // samples the cache at finalize at three points on the stroke's path.
    canvas->onFinalize = [&] {
        const QPoint start = startOf(int(strokes.size() % kStrokes));
        const auto inked = [&](QPoint p) { return cachePixel(*canvas, canvas->cacheAtFinalize, view(p)).alpha() > 0; };
        // (20, 0) lies on the rightward leg, (40, 150) halfway down the second leg, and (40, 300)
        // at its end.
        strokes.push_back({inked(start + QPoint(20, 0)), inked(start + QPoint(40, 150)), inked(start + QPoint(40, 300)),
                           canvas->finalizedRect});
    };
    const auto moves = [](QPoint start, int from, int to) {
        QStringList script;
        const auto moveTo = [&](QPoint p) {
            script << "mousemove" << QString::number(p.x()) << QString::number(p.y());
        };
        for (int step = from; step < to; ++step)
            moveTo(start + (step < 4 ? QPoint(10 * (step + 1), 0) : QPoint(40, 20 * (step - 3))));
        return script;
    };
    constexpr int kSteps = 4 + 15;

    // PressDeliveredFirst sends the press alone and the motion once drawing has begun.
    // SomeMotionWithThePress adds the first three moves to the press's run. AllAtOnce sends all
    // six strokes in one run with no waiting.
    enum class Pace { PressDeliveredFirst, SomeMotionWithThePress, AllAtOnce };
    struct Row
    {
        const char *name;
        Pace pace;
    };
    const std::vector<Row> rows = {
        {"PressDeliveredFirst", Pace::PressDeliveredFirst},
        {"SomeMotionWithThePress", Pace::SomeMotionWithThePress},
        {"AllAtOnce", Pace::AllAtOnce},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        strokes.clear();
        qtMoves.count = 0;
        PointerScript script;
        QStringList all;
        for (int stroke = 0; stroke < kStrokes; ++stroke) {
            const QPoint start = startOf(stroke);
            const QStringList press =
                QStringList{"mousemove", QString::number(start.x()), QString::number(start.y()), "mousedown", "1"};
            const int withPress = row.pace == Pace::SomeMotionWithThePress ? 3 : 0;
            if (row.pace == Pace::AllAtOnce) {
                all << press << moves(start, 0, kSteps) << "mouseup"
                    << "1";
                continue;
            }
            // A press waits until every earlier stroke is finalized and no drawing is under way,
            // so strokes never overlap.
            const auto previousDone = [&, stroke] {
                return int(strokes.size()) == stroke && !canvas->drawingInProgress();
            };
            script.add(previousDone, press + moves(start, 0, withPress));
            // The remaining moves and the release wait until the press has started a drawing.
            script.add([canvas] { return canvas->drawingInProgress(); }, moves(start, withPress, kSteps) << "mouseup"
                                                                                                         << "1");
        }
        if (row.pace == Pace::AllAtOnce)
            script.add([] { return true; }, all);
        script.start();

        // Waits up to 60 seconds for all six strokes and the last xdotool run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(strokes.size()) >= kStrokes && script.done(); }, 60000))
            << strokes.size() << " strokes";
        EXPECT_FALSE(script.failed());
        ASSERT_EQ(int(strokes.size()), kStrokes);
        for (int i = 0; i < kStrokes; ++i) {
            SCOPED_TRACE(i);
            const QPoint start = startOf(i);
            EXPECT_TRUE(strokes[i].firstLegInked);
            EXPECT_TRUE(strokes[i].secondLegInked);
            EXPECT_TRUE(strokes[i].endInked);
            // The stroke spans start.x to start.x + 40 across; a 30-point margin each side stays
            // short of the neighbours 100 away.
            EXPECT_GT(strokes[i].rect.left(), start.x() - 30);
            EXPECT_LT(strokes[i].rect.right(), start.x() + 70);
            // In view points a stroke starting at y = 40 runs from 360 down to 60; each end may
            // overshoot by less than 30.
            EXPECT_LT(strokes[i].rect.bottom(), view(start).y() + 30);
            EXPECT_GT(strokes[i].rect.top(), view(start + QPoint(0, 300)).y() - 30);
        }
        // Qt makes up one move before each release, at the last motion taken.
        if (row.pace == Pace::PressDeliveredFirst)
            EXPECT_LE(qtMoves.count, kStrokes) << "the motion came as Qt's mouse events";
    }
}
