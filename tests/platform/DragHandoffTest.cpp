/*
 * Tests how DragHandoff splits a left-button drag between Qt and a view: raw reads of press,
 * motion and release arrive ahead of Qt, and once Qt has delivered the press, later plain-pointer
 * motion is handed straight to the view and kept from Qt. The fixture plays both sides. Reads go
 * through pressRead, motionRead and releaseRead; Qt's deliveries go through the share's
 * handleQtMouseEvent, whose handler logs them. Taken motion is logged by the view callback. Each
 * test checks the single log for order.
 */
#include "platform/DragHandoff.h"

#include "tests/support/InkoraFixture.h"

#include <QMouseEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

using platform::DragHandoff;

namespace {

// Device id of every read unless a test passes another one.
constexpr int kMaster = 2;
constexpr int kSlave = 4; // the master's physical device, which sends the same motion

// Formats a point as truncated integers, for example (30.7, 12.2) gives "30,12", so log lines
// compare as plain strings.
std::string at(QPointF p)
{
    return std::to_string(int(p.x())) + "," + std::to_string(int(p.y()));
}

} // namespace

/// A view filling a 400 x 300 window; what Qt delivers to it and what it is handed, in one log.
class DragHandoffTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        // Adding the view returns the share through which Qt's events reach the handoff; the
        // callback gets only the motion the handoff takes.
        m_share = m_handoff.addView(*m_window, [this](const platform::Event &event) {
            // Back to Qt's y-down window points.
            m_log.push_back("take " + at(QPointF(event.locationInWindow.x(), 300 - event.locationInWindow.y())));
        });
    }
    void TearDown() override
    {
        // The share is dropped before the window it was added for, and both go before the
        // fixture's own teardown.
        m_share.reset();
        m_window.reset();
        InkoraFixture::TearDown();
    }

    [[nodiscard]] quint32 window() const { return quint32(m_window->effectiveWinId()); }

    // Builds a left-button, plain-pointer read on this fixture's window with kSlave as source;
    // only the device differs between the master's read and the slave's copy.
    DragHandoff::Read read(QPointF p, quint32 time, int device = kMaster) const
    {
        DragHandoff::Read r;
        r.window = window();
        r.device = device;
        r.source = kSlave;
        r.time = time;
        r.position = p;
        r.buttons = Qt::LeftButton;
        r.plainPointer = true;
        return r;
    }
    void pressRead(QPointF p, quint32 time) { m_handoff.pressRead(read(p, time), Qt::LeftButton); }
    /// The master's motion and the slave's copy; what Qt is left to see goes into the log as Qt's.
    void motionRead(QPointF p, quint32 time)
    {
        // Motion not taken is what Qt will still deliver, so it is queued for qtDeliversMove in
        // read order.
        const bool taken = m_handoff.motionRead(read(p, time));
        if (!taken)
            m_qtQueue.push_back(p);
        // Qt drops the slave's copy itself; it is kept from Qt with the motion taken.
        EXPECT_EQ(m_handoff.motionRead(read(p, time, kSlave)), taken);
    }
    void releaseRead(QPointF p, quint32 time) { m_handoff.releaseRead(read(p, time), Qt::LeftButton); }

    /// Qt delivers an event to the view; it is logged when the view gets to handle it.
    void qtDelivers(QEvent::Type type, QPointF p, quint32 time)
    {
        // A move carries no button of its own, and after a release no button is held; the
        // timestamp matches the read's time.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, p, p, p, button, buttons, Qt::NoModifier);
        event.setTimestamp(time);
        const char *name = type == QEvent::MouseMove          ? "qt move "
                           : type == QEvent::MouseButtonPress ? "qt press "
                                                              : "qt release ";
        m_share->handleQtMouseEvent(event, [&] { m_log.push_back(name + at(p)); });
    }
    /// Qt delivers the next motion it was left.
    void qtDeliversMove()
    {
        ASSERT_FALSE(m_qtQueue.empty());
        const QPointF p = m_qtQueue.front();
        m_qtQueue.erase(m_qtQueue.begin());
        // Time 0, since the queued point is all that is kept of the read.
        qtDelivers(QEvent::MouseMove, p, 0);
    }

    DragHandoff m_handoff;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<platform::DragMotion::View> m_share;
    std::vector<std::string> m_log;
    std::vector<QPointF> m_qtQueue; // motion Qt was left, in its order
};

TEST_F(DragHandoffTest, MotionReadOnceQtDeliveredThePressGoesToTheViewAndQtsRepeatOfItIsDropped)
{
    pressRead({10, 10}, 100);
    qtDelivers(QEvent::MouseButtonPress, {10, 10}, 100);
    motionRead({20, 10}, 105);
    motionRead({30, 12}, 110);
    releaseRead({30, 12}, 115);
    // Qt never saw the motion: before the release it makes up a move to where the pointer went.
    qtDelivers(QEvent::MouseMove, {30, 12}, 115);
    qtDelivers(QEvent::MouseButtonRelease, {30, 12}, 115);
    motionRead({40, 12}, 120); // after the drag: Qt's again

    // Only the motion after the release is left to Qt.
    EXPECT_TRUE(m_qtQueue.size() == 1 && m_qtQueue.front() == QPointF(40, 12));
    EXPECT_EQ(m_log, (std::vector<std::string>{"qt press 10,10", "take 20,10", "take 30,12", "qt release 30,12"}));
}

TEST_F(DragHandoffTest, MotionReadBeforeQtDeliveredThePressStaysQtsAndWhatFollowsWaitsBehindIt)
{
    pressRead({10, 10}, 100);
    // Both moves are read before Qt has delivered the press, so they go to m_qtQueue and not to
    // the view.
    motionRead({20, 10}, 105);
    motionRead({30, 10}, 110);
    qtDelivers(QEvent::MouseButtonPress, {10, 10}, 100);
    // Taken, but logged only after Qt has delivered the two queued moves at 20 and 30, as the
    // expected log shows.
    motionRead({40, 10}, 115);
    qtDeliversMove();
    motionRead({50, 10}, 120);
    qtDeliversMove();
    motionRead({60, 10}, 125);
    releaseRead({60, 10}, 130);
    qtDelivers(QEvent::MouseMove, {60, 10}, 130);
    qtDelivers(QEvent::MouseButtonRelease, {60, 10}, 130);

    EXPECT_TRUE(m_qtQueue.empty());
    EXPECT_EQ(m_log, (std::vector<std::string>{"qt press 10,10", "qt move 20,10", "qt move 30,10", "take 40,10",
                                               "take 50,10", "take 60,10", "qt release 60,10"}));
}

TEST_F(DragHandoffTest, DragsReadAheadOfQtKeepEverySampleInOrder)
{
    // The first drag is taken; the second is read while Qt still holds the first's release and its own press.
    pressRead({10, 10}, 100);
    qtDelivers(QEvent::MouseButtonPress, {10, 10}, 100);
    motionRead({20, 10}, 105);
    releaseRead({20, 10}, 110);
    // This press is read before Qt has delivered the first drag's release, so the motion at 110
    // stays Qt's.
    pressRead({100, 10}, 120);
    motionRead({110, 10}, 125);
    qtDelivers(QEvent::MouseMove, {20, 10}, 110);
    qtDelivers(QEvent::MouseButtonRelease, {20, 10}, 110);
    qtDelivers(QEvent::MouseButtonPress, {100, 10}, 120);
    // Qt has now delivered this drag's press, so the motion at 130 is taken.
    motionRead({120, 10}, 130);
    releaseRead({120, 10}, 135);
    // A third drag read whole before Qt delivers any of it stays Qt's whole.
    pressRead({200, 10}, 140);
    motionRead({210, 10}, 145);
    releaseRead({210, 10}, 150);
    // Delivers the queued move at 110,10; the made-up move at 120,10 that follows is dropped as a
    // repeat of a taken point.
    qtDeliversMove();
    qtDelivers(QEvent::MouseMove, {120, 10}, 135);
    qtDelivers(QEvent::MouseButtonRelease, {120, 10}, 135);
    qtDelivers(QEvent::MouseButtonPress, {200, 10}, 140);
    qtDeliversMove();
    qtDelivers(QEvent::MouseButtonRelease, {210, 10}, 150);

    EXPECT_EQ(m_log, (std::vector<std::string>{"qt press 10,10", "take 20,10", "qt release 20,10", "qt press 100,10",
                                               "qt move 110,10", "take 120,10", "qt release 120,10", "qt press 200,10",
                                               "qt move 210,10", "qt release 210,10"}));
}

TEST_F(DragHandoffTest, TheRestOfADragIsQtsOnceAModifierOrAnotherAxisChanges)
{
    struct Row
    {
        const char *name;
        quint32 modifierState;
        bool onlyPosition;
    };
    // One row changes the modifier state, the other keeps it but clears onlyPosition; either one
    // ends the handoff for the rest of the drag.
    for (const Row &row : {Row{"ShiftPressed", 1, true}, Row{"Scrolled", 0, false}}) {
        SCOPED_TRACE(row.name);
        m_log.clear();
        m_qtQueue.clear();
        pressRead({10, 10}, 100);
        qtDelivers(QEvent::MouseButtonPress, {10, 10}, 100);
        motionRead({20, 10}, 105);
        // Built by hand and not through motionRead, so Qt's delivery of it at 514 is done directly
        // and not from m_qtQueue.
        DragHandoff::Read changed = read({30, 10}, 110);
        changed.modifierState = row.modifierState;
        changed.onlyPosition = row.onlyPosition;
        const bool taken = m_handoff.motionRead(changed);
        const bool slaveTaken = m_handoff.motionRead(read({30, 10}, 110, kSlave));
        // Not taken either: once handed back to Qt, the drag stays Qt's even at an unchanged
        // place.
        motionRead({30, 10}, 115); // the same place again
        releaseRead({30, 10}, 120);
        qtDelivers(QEvent::MouseMove, {30, 10}, 110);
        qtDeliversMove();
        qtDelivers(QEvent::MouseButtonRelease, {30, 10}, 120);

        EXPECT_FALSE(taken);
        EXPECT_FALSE(slaveTaken);
        EXPECT_EQ(m_log, (std::vector<std::string>{"qt press 10,10", "take 20,10", "qt move 30,10", "qt move 30,10",
                                                   "qt release 30,10"}));
    }
}

TEST_F(DragHandoffTest, PressesOfPensOtherButtonsAndOtherWindowsStayQts)
{
    struct Row
    {
        const char *name;
        bool plainPointer;
        Qt::MouseButton button;
        bool otherWindow;
    };
    // Each row breaks one rule for a taken drag: a plain pointer, the left button, or the view's
    // own window.
    const std::vector<Row> rows = {
        {"Tablet", false, Qt::LeftButton, false},
        {"MiddleButton", true, Qt::MiddleButton, false},
        {"AnotherWindow", true, Qt::LeftButton, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DragHandoff::Read press = read({10, 10}, 100);
        press.plainPointer = row.plainPointer;
        if (row.otherWindow)
            press.window = window() + 1;
        m_handoff.pressRead(press, row.button);
        qtDelivers(QEvent::MouseButtonPress, {10, 10}, 100);
        DragHandoff::Read motion = read({20, 10}, 105);
        // The motion keeps the press's window, so the AnotherWindow row stays off this view.
        motion.window = press.window;

        EXPECT_FALSE(m_handoff.motionRead(motion));
        EXPECT_FALSE(m_handoff.motionRead(read({20, 10}, 105, kSlave)));
        m_handoff.releaseRead(read({20, 10}, 110), row.button);
        qtDelivers(QEvent::MouseButtonRelease, {20, 10}, 110);
    }
}

TEST_F(DragHandoffTest, AViewGoneTakesNothingAndMotionIsQtsAgain)
{
    pressRead({10, 10}, 100);
    qtDelivers(QEvent::MouseButtonPress, {10, 10}, 100);
    motionRead({20, 10}, 105);
    // Resetting the share removes the view from the handoff in the middle of a drag.
    m_share.reset();

    // With no view left, motion is not taken and the view callback is not called again.
    EXPECT_FALSE(m_handoff.motionRead(read({30, 10}, 110)));
    EXPECT_FALSE(m_handoff.hasViews());
    EXPECT_EQ(m_log, (std::vector<std::string>{"qt press 10,10", "take 20,10"}));
}
