/*
 * Tests ToolKeys.keyDown, the tool bar's handling of a pressed key, against one recorder standing
 * in for the tools shell, the foundation shell and the bar's delegate. press sets what the
 * recorder answers, the fake accessibility trust and whether the bar has a delegate, then sends
 * one key-down and returns whether it was consumed; each test compares that and the recorder's
 * calls with a row. Forwarded keys are read from the fake synthetic input, whose list grows across
 * presses, so only what one press added is compared.
 */
#include "tools/ToolKeys.h"

#include "foundation/FoundationShell.h"
#include "platform/Event.h"
#include "platform/Keys.h"
#include "platform/fake/FakeSyntheticInput.h"
#include "platform/fake/FakeSystemProfile.h"
#include "tests/support/InkoraFixture.h"
#include "tools/MRKOTools.h"
#include "tools/MRKOToolsDelegate.h"
#include "tools/ToolsShell.h"

#include <QStringList>

namespace {

// What the shells answer, and whether the tool bar has a delegate.
struct Answers
{
    // Defaults describe a plain overlay: application and tools delegates present, extra actions
    // taken and access trusted, with no tour, flashlight, aux action, Z zoom or forwarding.
    bool tour = false;
    bool prevStep = false;
    bool darkOverlay = false;
    bool auxAction = false;
    bool appDelegate = true;
    bool zoomByZ = false;
    bool extraActionTaken = true;
    bool forwarding = false;
    bool trusted = true;
    bool toolsDelegate = true;
};

// The shells and the tool bar's delegate write down what they are asked to do.
class RecordingShells final : public inkora::ToolsShell, public inkora::FoundationShell, public MRKOToolsDelegate
{
public:
    Answers answers;
    // Each request as text, so a row compares the whole sequence; empty when nothing was asked.
    QStringList calls;

    [[nodiscard]] bool hasApplicationDelegate() const override { return answers.appDelegate; }
    [[nodiscard]] bool darkOverlayIsActive() const override { return answers.darkOverlay; }
    void toggleDarkOverlay() override { calls << QStringLiteral("toggleDarkOverlay"); }
    [[nodiscard]] bool hasAuxActions() const override { return answers.auxAction; }
    void removeAuxActionIfNeeded() override { calls << QStringLiteral("removeAuxAction"); }
    bool invokeExtraAction(quint64 action) override
    {
        calls << QStringLiteral("extra %1").arg(action);
        return answers.extraActionTaken;
    }
    [[nodiscard]] bool zoomByZKey() const override { return answers.zoomByZ; }
    [[nodiscard]] bool unusedKeysForwarding() const override { return answers.forwarding; }
    [[nodiscard]] bool quickTourHasPrevStep() const override { return answers.prevStep; }
    void quickTourPrev() override { calls << QStringLiteral("tourPrev"); }
    void quickTourNext() override { calls << QStringLiteral("tourNext"); }
    void quickTourSkip() override { calls << QStringLiteral("tourSkip"); }

    [[nodiscard]] bool quickTourIsShown() const override { return answers.tour; }
    // Fixed identity of the program below, which appears in the forwarded text the last test
    // expects.
    [[nodiscard]] qint32 prevAppProcessID() const override { return 4242; }
    [[nodiscard]] quint64 prevAppWindowID() const override { return 77; }

    // Records whether a sender came with the request; the Escape rows expect none.
    void closeApp(const QObject *sender) override { calls << (sender ? "closeApp sender" : "closeApp"); }
};

class ToolKeysTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Both shells are set before the tool bar is made, and TearDown drops the bar before
        // clearing them, so the bar exists only while both are set.
        inkora::setToolsShell(&m_shells);
        inkora::setFoundationShell(&m_shells);
        m_tools = std::make_unique<MRKOTools>();
    }
    void TearDown() override
    {
        m_tools.reset();
        inkora::setFoundationShell(nullptr);
        inkora::setToolsShell(nullptr);
        InkoraFixture::TearDown();
    }

    /// The key pressed with the shells answering so; whether it was consumed.
    bool press(quint16 keyCode, const Answers &answers)
    {
        // Answers, trust and delegate are reset and calls cleared before each press, so each row
        // starts fresh; a new ToolKeys wraps the bar every time.
        m_shells.answers = answers;
        m_shells.calls.clear();
        fakes().systemProfile->setAccessibilityTrusted(answers.trusted);
        m_tools->setDelegate(answers.toolsDelegate ? &m_shells : nullptr);
        platform::Event event;
        event.type = platform::EventType::KeyDown;
        event.keyCode = keyCode;
        return inkora::ToolKeys(*m_tools).keyDown(event);
    }

    RecordingShells m_shells;
    std::unique_ptr<MRKOTools> m_tools;
};

struct Row
{
    const char *name;
    quint16 key;
    Answers answers;
    bool consumed;
    QStringList calls;
};

// Lets a failure print the row by its name.
[[maybe_unused]] void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

} // namespace

TEST_F(ToolKeysTest, EscapeTakesOneStepBackFromTheTourDownToHidingTheOverlay)
{
    using platform::kKeyEscape;
    // Escape does one thing, in priority: skip the tour, then put out the flashlight, then remove
    // the hand or scissors, then close the app; without a delegate it is not consumed and nothing
    // is called.
    const Row rows[] = {
        {"tour", kKeyEscape, {.tour = true, .darkOverlay = true, .auxAction = true}, true, {"tourSkip"}},
        {"flashlight", kKeyEscape, {.darkOverlay = true, .auxAction = true}, true, {"toggleDarkOverlay"}},
        {"hand or scissors", kKeyEscape, {.auxAction = true}, true, {"removeAuxAction"}},
        {"nothing else", kKeyEscape, {}, true, {"closeApp"}},
        {"no delegate", kKeyEscape, {.toolsDelegate = false}, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(press(row.key, row.answers), row.consumed);
        EXPECT_EQ(m_shells.calls, row.calls);
    }
}

TEST_F(ToolKeysTest, TheArrowsAndTheSpaceBarStepThroughTheTourOnlyWhereThereIsAStep)
{
    using namespace platform;
    // Left needs a tour with a step back; right and space need only a tour; without a tour each
    // arrow passes unconsumed.
    const Row rows[] = {
        {"left with a step back", kKeyLeftArrow, {.tour = true, .prevStep = true}, true, {"tourPrev"}},
        {"left on the first step", kKeyLeftArrow, {.tour = true}, false, {}},
        {"right", kKeyRightArrow, {.tour = true}, true, {"tourNext"}},
        {"space", kKeySpace, {.tour = true}, true, {"tourNext"}},
        {"right without a tour", kKeyRightArrow, {.prevStep = true}, false, {}},
        {"left without a tour", kKeyLeftArrow, {.prevStep = true}, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(press(row.key, row.answers), row.consumed);
        EXPECT_EQ(m_shells.calls, row.calls);
    }
}

TEST_F(ToolKeysTest, SingleKeysRunTheirActionsAndZWaitsForAFlashlightUnlessZoomingByZIsOn)
{
    using namespace platform;
    // R runs extra action 41 and is consumed only if the action is taken; without an application
    // delegate it is not even asked. Z runs 12 only when zooming by Z or a flashlight is on, and J
    // maps to nothing.
    const Row rows[] = {
        {"R", kKeyR, {}, true, {"extra 41"}},
        {"R not taken", kKeyR, {.extraActionTaken = false}, false, {"extra 41"}},
        {"R without the application", kKeyR, {.appDelegate = false}, false, {}},
        {"Z alone", kKeyZ, {}, false, {}},
        {"Z zooming by Z", kKeyZ, {.zoomByZ = true}, true, {"extra 12"}},
        {"Z over a flashlight", kKeyZ, {.darkOverlay = true}, true, {"extra 12"}},
        {"J has no slot", kKeyJ, {}, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(press(row.key, row.answers), row.consumed);
        EXPECT_EQ(m_shells.calls, row.calls);
    }
}

TEST_F(ToolKeysTest, AKeyNothingWantsGoesToTheProgramBelowOnlyWhenAskedAndTrusted)
{
    using namespace platform;
    const struct
    {
        const char *name;
        quint16 key;
        Answers answers;
        bool consumed;
        bool forwarded;
    } rows[] = {
        {"asked and trusted", kKeyJ, {.forwarding = true}, true, true},
        {"not trusted", kKeyJ, {.forwarding = true, .trusted = false}, false, false},
        {"not asked", kKeyJ, {}, false, false},
        {"a single key taken", kKeyR, {.forwarding = true}, true, false},
        {"a single key not taken", kKeyR, {.extraActionTaken = false, .forwarding = true}, true, true},
        {"Z waiting for a flashlight", kKeyZ, {.forwarding = true}, true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The count before the press marks where this press's output starts in the growing list.
        const qsizetype before = fakes().syntheticInput->sent().size();
        EXPECT_EQ(press(row.key, row.answers), row.consumed);
        const QStringList sent = fakes().syntheticInput->sent().mid(before);
        EXPECT_EQ(sent, row.forwarded ? QStringList{QStringLiteral("forward %1 to 4242 window 77").arg(row.key)}
                                      : QStringList{});
    }
}
