/*
 * Drives a Popover shown beside a rectangle of a view. The tests cover where it lies on each edge
 * and when it turns to the opposite one, and which presses close it under each behaviour. They
 * also check that willClose and didClose come in order on every way of closing, and when the
 * popover takes the keyboard, at once or only after a click. Before each test the fixture makes a
 * shown view and a popover holding a 120 by 40 label; afterwards it destroys the popover before
 * the view. The fake window system records which windows were prepared and activated.
 */
#include "platform/Popover.h"

#include "platform/Screens.h"
#include "platform/fake/FakeWindowSystem.h"
#include "tests/support/InkoraFixture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::Popover;
using platform::RectEdge;

namespace {

/// A content that keeps the names of the keys that reach it.
class KeyRecorder final : public QWidget
{
public:
    // Each key press appends its key's name, such as "Return".
    QStringList keys;

protected:
    // The event is not passed on to QWidget's handler, which would ignore it, so it stays accepted
    // and counts as taken by the content.
    void keyPressEvent(QKeyEvent *event) override { keys << QKeySequence(event->key()).toString(); }
};

class PopoverTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Placed at 300, 200, so the expected frames can be checked against its frame in global
        // points.
        m_view = std::make_unique<QWidget>();
        m_view->setGeometry(300, 200, 200, 100); // Qt coordinates, y down
        m_view->show();
        m_popover = std::make_unique<Popover>();
        // The label's 120 by 40 size is what every test takes as the popover's content size.
        auto *label = new QLabel(QStringLiteral("Text")); // owned by the popover
        label->resize(120, 40);
        m_popover->setContentWidget(label);
    }
    void TearDown() override
    {
        // The popover is destroyed while the view it was shown beside still exists.
        m_popover.reset();
        m_view.reset();
        InkoraFixture::TearDown();
    }

    /// The view's frame in global points.
    [[nodiscard]] QRectF viewFrame() const { return platform::frameFromQt(m_view->geometry()); }

    std::unique_ptr<QWidget> m_view;
    std::unique_ptr<Popover> m_popover;
};

TEST_F(PopoverTest, LiesBesideTheAnchorOnTheEdgeWithTheContentsExactSize)
{
    struct Row
    {
        const char *name;
        RectEdge edge;
        QRectF expected; // relative to the view's origin, y up
    };
    // Anchor: the view's rectangle (10, 20, 40, 30) in y-up points.
    const Row rows[] = {
        {"right", RectEdge::MaxX, {50, 15, 120, 40}},
        {"left", RectEdge::MinX, {-110, 15, 120, 40}},
        {"below", RectEdge::MinY, {-30, -20, 120, 40}},
        {"above", RectEdge::MaxY, {-30, 50, 120, 40}},
    };
    // With the anchor at x 10..50, y 20..50 and content 120 by 40, each edge gives its own frame.
    // On the right, x starts at 50 and y is centred at 20 + 15 - 20 = 15. On the left, x is 10 -
    // 120 = -110. Below, x is centred at 10 + 20 - 60 = -30 and y is 20 - 40 = -20. Above, y
    // starts at 20 + 30 = 50.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_popover->showRelativeToRect({10, 20, 40, 30}, m_view.get(), row.edge);

        EXPECT_TRUE(m_popover->isShown());
        EXPECT_EQ(m_popover->shownEdge(), row.edge);
        // The rows are relative to the view, so they are moved by the origin of the view's frame
        // before comparing.
        EXPECT_EQ(m_popover->frame(), row.expected.translated(viewFrame().topLeft()));
        // The content sits at the window's origin with its own size, unchanged.
        EXPECT_EQ(m_popover->contentWidget()->geometry(), QRect(0, 0, 120, 40));
        // Closed so that the next row shows it afresh.
        m_popover->close();
    }
}

TEST_F(PopoverTest, TakesTheOppositeEdgeWhenThePreferredOneLeavesNoRoom)
{
    const QRect screen = m_view->screen()->geometry();
    // The view's right edge is put on the screen's last column, x = right - 99 with width 100, so
    // a 120 wide popover on the MaxX edge would leave the screen.
    m_view->setGeometry(screen.right() - 99, 200, 100, 100);

    m_popover->showRelativeToRect({0, 0, 100, 100}, m_view.get(), RectEdge::MaxX);

    EXPECT_EQ(m_popover->shownEdge(), RectEdge::MinX);
    // On the left, the popover's right edge, x + 120, meets the view's left edge.
    EXPECT_EQ(m_popover->frame().x() + 120, viewFrame().x());
}

TEST_F(PopoverTest, ClosesOnPressesAccordingToItsBehaviour)
{
    // A separate top-level window, neither the popover's nor the anchor's.
    QWidget other;
    other.setGeometry(20, 20, 50, 50);
    other.show();
    struct Row
    {
        const char *name;
        Popover::Behavior behavior;
        bool closesOnOtherWindow;
        bool closesOnAnchorWindow;
    };
    // Transient closes on a press in either window, SemiTransient only on one in the anchor's
    // window, and ApplicationDefined on neither.
    const Row rows[] = {
        {"transient", Popover::Transient, true, true},
        {"semi-transient", Popover::SemiTransient, false, true},
        {"application-defined", Popover::ApplicationDefined, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_popover->setBehavior(row.behavior);
        m_popover->showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);

        QTest::mousePress(m_popover->contentWidget(), Qt::LeftButton);
        EXPECT_TRUE(m_popover->isShown()) << "a press inside never closes it";
        QTest::mousePress(&other, Qt::LeftButton);
        EXPECT_EQ(!m_popover->isShown(), row.closesOnOtherWindow);
        // Shown again, since the press in the other window may have closed it.
        m_popover->showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);
        QTest::mousePress(m_view.get(), Qt::LeftButton);
        EXPECT_EQ(!m_popover->isShown(), row.closesOnAnchorWindow);
        // Closed by hand as well, since no press closes it for ApplicationDefined.
        m_popover->close();
    }
}

TEST_F(PopoverTest, EveryClosePathNotifiesOnceInOrder)
{
    QStringList notices;
    // The didClose handler records whether the popover still reports itself shown, so a state
    // cleared only after the signal would appear as "did while shown".
    QObject::connect(m_popover.get(), &Popover::willClose, [&] { notices << "will"; });
    QObject::connect(m_popover.get(), &Popover::didClose,
                     [&] { notices << (m_popover->isShown() ? "did while shown" : "did"); });
    m_popover->setBehavior(Popover::Transient);

    m_popover->showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);
    // A second close on a closed popover must send nothing.
    m_popover->close();
    m_popover->close();
    m_popover->showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);
    // Closing the window itself must count as a close too.
    m_popover->window()->close(); // as the window manager would
    m_popover->showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);
    // The behaviour is Transient, so a press in the anchor's window closes it, giving the third
    // pair.
    QTest::mousePress(m_view.get(), Qt::LeftButton);

    // Three showings and three closes, each notified once as will then did; the repeated close
    // adds nothing.
    EXPECT_EQ(notices, QStringList({"will", "did", "will", "did", "will", "did"}));
    EXPECT_FALSE(m_popover->window()->isVisible());
}

TEST_F(PopoverTest, TakesTheKeyboardOnlyWhenAsked)
{
    m_popover->showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);
    // By default the window refuses focus and showing activates no window, yet the fake window
    // system still marks it prepared.
    EXPECT_TRUE(m_popover->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(fakes().windowSystem->activated().isEmpty());
    EXPECT_TRUE(fakes().windowSystem->isPrepared(m_popover->window()));
    m_popover->close();

    m_popover->setTakesKeyboardFocus(true);
    m_popover->showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);

    EXPECT_FALSE(m_popover->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // Asked to take the keyboard, the window accepts focus, and showing activates exactly that
    // window, once.
    ASSERT_EQ(fakes().windowSystem->activated().size(), 1);
    EXPECT_EQ(fakes().windowSystem->activated().first(), m_popover->window());
}

// An offer that shows by itself while the user types elsewhere: the keys that reach it (the focus may follow the
// pointer) are no answer to it until the user clicks it, nor once the keyboard went elsewhere again.
TEST_F(PopoverTest, TakesTheKeyboardOnlyOnceClickedWhenAskedSo)
{
    // The focus policy lets it receive keys once its window is active.
    auto *content = new KeyRecorder; // owned by the popover
    content->setFocusPolicy(Qt::StrongFocus);
    content->resize(120, 40);
    m_popover->setContentWidget(content);
    m_popover->setTakesKeyboardFocusOnClick(true);
    // The keys are sent straight to the content widget; the recorder's list shows which of them
    // got through.
    const auto typeReturnAndSpace = [&] {
        QTest::keyClick(content, Qt::Key_Return);
        QTest::keyClick(content, Qt::Key_Space);
    };

    m_popover->showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);
    EXPECT_TRUE(fakes().windowSystem->activated().isEmpty()) << "showing took the keyboard";
    // The window is shown without activation yet may take focus, since a later click must be able
    // to give it the keyboard.
    EXPECT_TRUE(m_popover->window()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(m_popover->window()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) << "a click cannot give it";
    EXPECT_FALSE(m_popover->acceptsKeys());
    typeReturnAndSpace();
    // Before any click, no key got through.
    EXPECT_EQ(content->keys.join(u' ').toStdString(), "");

    // The click activates the popover's window once, and from then on keys reach the content.
    QTest::mouseClick(content, Qt::LeftButton);
    ASSERT_EQ(fakes().windowSystem->activated().size(), 1);
    EXPECT_EQ(fakes().windowSystem->activated().first(), m_popover->window());
    EXPECT_TRUE(m_popover->acceptsKeys());
    typeReturnAndSpace();
    EXPECT_EQ(content->keys.join(u' ').toStdString(), "Return Space");

    // A WindowDeactivate sent to the window stands for the keyboard going to another program. Keys
    // are refused again, and the count stays at the two from before.
    QEvent deactivate(QEvent::WindowDeactivate); // the user clicked into another program
    QCoreApplication::sendEvent(m_popover->window(), &deactivate);
    EXPECT_FALSE(m_popover->acceptsKeys());
    typeReturnAndSpace();
    EXPECT_EQ(content->keys.size(), 2);

    // Each showing waits for a click of its own.
    QTest::mouseClick(content, Qt::LeftButton);
    // Closed while it held the keyboard and shown again, it refuses keys until clicked anew.
    m_popover->close();
    m_popover->showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);
    EXPECT_FALSE(m_popover->acceptsKeys());
    typeReturnAndSpace();
    EXPECT_EQ(content->keys.size(), 2);
}

// Escape cancels a popover that has the keyboard, unless its content takes the key; one that has no keyboard (or an
// offer not clicked yet) is not the user's to cancel with a key typed for another program.
TEST_F(PopoverTest, EscapeNoneOfTheContentTakesClosesAPopoverThatHasTheKeyboard)
{
    struct Case
    {
        const char *name;
        bool takesKeyboard;
        bool takesOnClick;
        bool clicked;
        bool contentTakesEscape;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    // Only the first two rows close, because the popover must hold the keyboard, through
    // setTakesKeyboardFocus or through a click on an offer. The content taking Escape, or Shift
    // held with it, keeps the popover open.
    const Case cases[] = {
        {"with the keyboard", true, false, false, false, Qt::NoModifier, true},
        {"an offer once clicked", false, true, true, false, Qt::NoModifier, true},
        {"an offer not clicked", false, true, false, false, Qt::NoModifier, false},
        {"without the keyboard", false, false, false, false, Qt::NoModifier, false},
        {"the content takes Escape", true, false, false, true, Qt::NoModifier, false},
        {"Shift+Escape", true, false, false, false, Qt::ShiftModifier, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Popover popover;
        auto *content = new QWidget; // owned by the popover
        content->resize(120, 40);
        // A KeyRecorder accepts the Escape; a plain QWidget ignores it, so the key passes up to
        // the content and the popover.
        auto *field = c.contentTakesEscape ? new KeyRecorder : new QWidget; // child of the content
        field->setParent(content);
        field->resize(120, 40);
        popover.setContentWidget(content);
        popover.setTakesKeyboardFocus(c.takesKeyboard);
        popover.setTakesKeyboardFocusOnClick(c.takesOnClick);
        popover.showRelativeToRect({0, 0, 10, 10}, m_view.get(), RectEdge::MaxX);
        // The click is what lets an offer take keys.
        if (c.clicked)
            QTest::mouseClick(field, Qt::LeftButton);

        QTest::keyClick(field, Qt::Key_Escape, c.modifiers);

        EXPECT_EQ(!popover.isShown(), c.closes);
        // The popover's own state and its window's visibility must agree.
        EXPECT_EQ(!popover.window()->isVisible(), c.closes);
    }
}

TEST_F(PopoverTest, RefusesToShowWithoutAView)
{
    // The missing view must be reported with this warning, and the popover must stay hidden.
    log().expectWarning(QStringLiteral("showRelativeToRect: no view to anchor to"));

    m_popover->showRelativeToRect({0, 0, 10, 10}, nullptr, RectEdge::MaxX);

    EXPECT_FALSE(m_popover->isShown());
}

} // namespace
