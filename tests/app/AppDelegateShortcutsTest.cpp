/*
 * Tests how the app delegate builds, binds and unbinds its keyboard shortcuts against fake
 * hot-key, status-item and single-instance services. Each test gets a fresh GhostDelegate from the
 * fixture, with user defaults prepared before any registration call, and reads the global
 * monitor's bound list to see what is grabbed. The activation pair is registered first. Pressing
 * the activation combination shows the overlay and binds the full set, and pressing it again
 * unbinds all but the pair. Refusals injected through the fake hot-key rule drive the warning log,
 * the single status notice and the tool-panel fallback.
 */
#include "app/AppDelegate.h"
#include "foundation/KQShortCut.h"
#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeSingleInstance.h"
#include "platform/fake/FakeStatusItem.h"
#include "shortcuts/KQShortCutMonitor.h"
#include "tests/support/InkoraFixture.h"
#include "tools/ToolPanelKeyHandler.h"

#include <QTest>
#include <QWidget>

namespace {

// Low-word modifier masks as the fake hot-key service receives them; tests only combine them by
// bitwise OR, so Control plus Option plus Shift is 0x1000|0x800|0x200 = 0x1A00.
constexpr std::uint32_t kOptionMask = 0x800;
constexpr std::uint32_t kCommandMask = 0x100;
constexpr std::uint32_t kSuperAltMask = 0x1000 | 0x800; // Control and Option
constexpr std::uint32_t kShiftMask = 0x200;
constexpr std::uint32_t kSuperMask = 0x1000; // Control
// Key codes passed unchanged to the fake's press, grab and refusal checks.
constexpr std::uint16_t kD = 2;
constexpr std::uint16_t kMinus = 27;
constexpr std::uint16_t kZ = 6;

// Delegate whose pin-on-top answer is a plain field the test flips, and which can drop an action's
// handler by setting it to null, so tests reach these states without driving the real window.
class GhostDelegate final : public AppDelegate
{
public:
    bool isPinOnTop() const override { return pinOnTop; }
    void removeHandler(const QString &action) { setActionHandler(action, nullptr); }
    bool pinOnTop = false;
};

// Snapshot of every shortcut the process-wide monitor holds; because the monitor is shared, each
// call reflects all registrations made so far in the test.
QList<std::shared_ptr<KQShortCut>> bound()
{
    return KQShortCutMonitor::defaultMonitor().allShortCuts();
}

} // namespace

class AppDelegateShortcutsTest : public InkoraFixture
{
protected:
    // Base setup runs first so the fakes exist before the delegate is made; prepareUserDefaults
    // must come before any register call, which reads stored shortcuts.
    void SetUp() override
    {
        InkoraFixture::SetUp();
        m_delegate = std::make_unique<GhostDelegate>();
        m_delegate->prepareUserDefaults();
    }
    void TearDown() override
    {
        // The delegate is destroyed before the base teardown so its shortcuts go away while the
        // fakes still exist.
        m_delegate.reset();
        InkoraFixture::TearDown();
    }
    GhostDelegate &delegate() { return *m_delegate; }

private:
    std::unique_ptr<GhostDelegate> m_delegate;
};

// Before the common shortcuts exist, application registration does nothing; afterwards ids 1 and 2
// go to the activation pair, and showing grows the bound list to kShortCutCount, which holds only
// if no two defaults collide.
TEST_F(AppDelegateShortcutsTest, ActivationShortcutShowsAndHidesTheOverlayWithItsSet)
{
    delegate().registerApplicationShortCuts(); // hidden: nothing is made or bound
    EXPECT_FALSE(delegate().shortCutForProperty(QStringLiteral("undoShortCut")));
    EXPECT_TRUE(bound().isEmpty());

    delegate().registerCommonShortCuts();
    ASSERT_TRUE(delegate().activateShortCut());
    EXPECT_EQ(delegate().activateShortCut()->hotKeyID(), 1u);
    EXPECT_EQ(delegate().activateWithoutShortCut()->hotKeyID(), 2u);
    EXPECT_TRUE(delegate().activateShortCut()->isDefault());
    EXPECT_EQ(bound().size(), 2);

    ASSERT_TRUE(fakes().hotKeys->press(kD, kSuperAltMask));
    EXPECT_TRUE(delegate().isActiveAndShown());
    EXPECT_EQ(bound().size(), AppDelegate::kShortCutCount); // no two defaults share a combination
    EXPECT_TRUE(fakes().hotKeys->isGrabbed(kZ, kCommandMask));
    EXPECT_TRUE(delegate().deleteBinded());
    const auto undo = delegate().shortCutForProperty(QStringLiteral("undoShortCut"));
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->action(), QStringLiteral("undoWithEvent:"));
    EXPECT_EQ(undo->target(), &delegate());

    // Registering again, or the guarded single ones, registers nothing new.
    const int attempts = fakes().hotKeys->registrationAttempts();
    // Each call below is guarded, so the fake's attempt count must stay where it was; an unguarded
    // repeat would raise it.
    delegate().registerApplicationShortCuts();
    delegate().registerDeleteIfNeeded();
    delegate().registerFlashlightIfNeeded();
    EXPECT_EQ(fakes().hotKeys->registrationAttempts(), attempts);

    // The second press hides: the bound list falls back to the activation pair and the undo grab
    // is released.
    ASSERT_TRUE(fakes().hotKeys->press(kD, kSuperAltMask));
    EXPECT_FALSE(delegate().isActiveAndShown());
    EXPECT_EQ(bound().size(), 2);
    EXPECT_FALSE(fakes().hotKeys->isGrabbed(kZ, kCommandMask));
    // The objects stay: showing again binds the same ones.
    ASSERT_TRUE(fakes().hotKeys->press(kD, kSuperAltMask));
    // Same pointer as before hiding, so edits made to the object survive a hide and show.
    EXPECT_EQ(delegate().shortCutForProperty(QStringLiteral("undoShortCut")), undo);
    EXPECT_TRUE(fakes().hotKeys->isGrabbed(kZ, kCommandMask));
}

// With pin on top set, unregistering keeps exactly the pin-on-top shortcut bound; once it is
// cleared, nothing stays.
TEST_F(AppDelegateShortcutsTest, GhostModeKeepsOnlyItsOwnShortcutBound)
{
    delegate().activateInkoraNoToolbar(false);
    delegate().pinOnTop = true;
    delegate().unregisterApplicationShortCuts();
    EXPECT_EQ(bound(), QList<std::shared_ptr<KQShortCut>>{delegate().pinOnTopShortCut()});

    delegate().pinOnTop = false;
    delegate().unregisterApplicationShortCuts();
    EXPECT_TRUE(bound().isEmpty());
}

// Each row stores a string under a defaults key and states the key code, flags and default status
// expected after activation.
TEST_F(AppDelegateShortcutsTest, StoredShortcutIsBoundAndAMalformedOneFallsBackToTheDefault)
{
    auto &defaults = MRKOUtils::userDefaults();
    const struct
    {
        const char *key;
        QString stored;
        quint16 keyCode;
        quint64 flags;
        bool isDefault;
    } rows[] = {
        {"ShortcutUndo", QStringLiteral("dW5kb1dpdGhFdmVudDosMTA0ODU3Niw3LDA="), 7, 0x100000, false}, // Command-X
        {"ShortcutRedo", QStringLiteral("not*base64"), kZ, 0x120000, true},
        {"ShortcutClearCanvas", Bezier::base64EncodedString(QStringLiteral("clearCanvasWithEvent:,1048576,51")), 51,
         0x100000, true},
    };
    for (const auto &row : rows)
        defaults.setObject(row.stored, QLatin1String(row.key));
    // Pins what the first stored value decodes to, so a failure here points at the decoder rather
    // than the delegate.
    EXPECT_EQ(Bezier::decodedFromBase64String(rows[0].stored), QStringLiteral("undoWithEvent:,1048576,7,0"));

    delegate().activateInkoraNoToolbar(false);
    const QString properties[] = {QStringLiteral("undoShortCut"), QStringLiteral("redoShortCut"),
                                  QStringLiteral("clearCanvasShortCut")};
    // Row 0 is well formed, so it is not default. Row 1 cannot be decoded and falls back to the
    // default redo key, kZ with 0x120000. Row 2 is encoded from a default-looking string and reads
    // back as default. A nonzero hot-key ref shows each one was bound.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].key);
        const auto shortCut = delegate().shortCutForProperty(properties[i]);
        ASSERT_TRUE(shortCut);
        EXPECT_EQ(shortCut->keyCode(), rows[i].keyCode);
        EXPECT_EQ(shortCut->modifierFlags(), rows[i].flags);
        EXPECT_EQ(shortCut->isDefault(), rows[i].isDefault);
        EXPECT_NE(shortCut->hotKeyRef(), 0u);
    }

    // The pane edits the same object; binding again grabs its new key.
    const auto undo = delegate().shortCutForProperty(QStringLiteral("undoShortCut"));
    // Unregistering before editing matters because the new key is grabbed only on the next
    // register. The test expects the stored flags 0x100000|0x80000 = 0x180000 to be grabbed as
    // kCommandMask|kOptionMask = 0x900.
    delegate().unregisterApplicationShortCuts();
    undo->setKeyCode(kZ);
    undo->setModifierFlags(0x100000 | 0x80000);
    delegate().registerApplicationShortCuts();
    EXPECT_EQ(delegate().shortCutForProperty(QStringLiteral("undoShortCut")), undo);
    EXPECT_TRUE(fakes().hotKeys->isGrabbed(kZ, kCommandMask | kOptionMask));
}

// Register, unregister and register again make two binding attempts on the refused combination,
// yet only one status message may appear.
TEST_F(AppDelegateShortcutsTest, RefusedActivationIsToldOnceAndRunsFromTheToolPanel)
{
    log().expectWarning(QStringLiteral("Can't register the shortcut"));
    // The desktop holds Super+Alt+D.
    fakes().hotKeys->setRefusalRule([](std::uint16_t keyCode, std::uint32_t modifiers) {
        return keyCode == kD && modifiers == kSuperAltMask ? 10 : 0;
    });
    delegate().registerCommonShortCuts();
    delegate().unregisterCommonShortCuts();
    delegate().registerCommonShortCuts();

    EXPECT_TRUE(log().contains(QStringLiteral("Can't register the shortcut Super+Alt+D flags - (c0000) - Err 10")));
    ASSERT_EQ(fakes().statusItem->messages().size(), 1) << "told once, not at every binding";
    EXPECT_TRUE(fakes().statusItem->messages().first().contains(QStringLiteral("Super+Alt+D is taken")));
    EXPECT_TRUE(fakes().statusItem->messages().first().contains(QStringLiteral("Preferences, Shortcuts")));
    // The refused shortcut keeps hot-key id 0 and is the only entry in the monitor's discarded
    // list, while its partner registers normally.
    const auto activate = delegate().activateShortCut();
    ASSERT_TRUE(activate);
    EXPECT_TRUE(activate->isFailedToRegister());
    EXPECT_EQ(activate->hotKeyID(), 0u);
    EXPECT_FALSE(delegate().activateWithoutShortCut()->isFailedToRegister());
    EXPECT_EQ(KQShortCutMonitor::defaultMonitor().discardedShortCuts(), QList<std::shared_ptr<KQShortCut>>{activate});

    // The tool panel's filter runs refused shortcuts itself: Meta+Alt+D shows the overlay, and
    // plain Alt+D passes through and leaves it shown.
    QWidget panel;
    inkora::ToolPanelKeyHandler handler;
    panel.installEventFilter(&handler);
    QTest::keyClick(&panel, Qt::Key_D, Qt::MetaModifier | Qt::AltModifier);
    EXPECT_TRUE(delegate().isActiveAndShown());
    // Keys that are no refused shortcut go on to the panel.
    QTest::keyClick(&panel, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(delegate().isActiveAndShown());
}

// The desktop holds Super+D and Super+-, two shortcuts of the shown overlay: one notice names both, once a run.
TEST_F(AppDelegateShortcutsTest, RefusedShortcutsOfTheShownOverlayAreNamedOnceInOneNotice)
{
    log().expectWarning(QStringLiteral("Can't register the shortcut"));
    // Super+D and Super+minus fail, but the activation pair uses Super+Alt, so nothing is refused
    // until showing binds the full set.
    fakes().hotKeys->setRefusalRule([](std::uint16_t keyCode, std::uint32_t modifiers) {
        return modifiers == kSuperMask && (keyCode == kD || keyCode == kMinus) ? 10 : 0;
    });
    delegate().registerCommonShortCuts();
    EXPECT_TRUE(fakes().statusItem->messages().isEmpty()) << "the activation shortcuts are free";

    ASSERT_TRUE(fakes().hotKeys->press(kD, kSuperAltMask));
    ASSERT_TRUE(delegate().isActiveAndShown());
    ASSERT_EQ(fakes().statusItem->messages().size(), 1);
    const QString message = fakes().statusItem->messages().first();
    EXPECT_TRUE(message.contains(QStringLiteral("Super+D and Super+- are taken by the desktop or another program, so "
                                                "they do nothing while Inkora is shown.")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Preferences, Shortcuts"))) << message.toStdString();
    // prevThicknessShortCut is one of the two refused shortcuts, so it carries the failed flag.
    EXPECT_TRUE(delegate().shortCutForProperty(QStringLiteral("prevThicknessShortCut"))->isFailedToRegister());

    // Hidden and shown again: the same refusals, no second notice.
    ASSERT_TRUE(fakes().hotKeys->press(kD, kSuperAltMask));
    ASSERT_FALSE(delegate().isActiveAndShown());
    ASSERT_TRUE(fakes().hotKeys->press(kD, kSuperAltMask));
    ASSERT_TRUE(delegate().isActiveAndShown());
    EXPECT_EQ(fakes().statusItem->messages().size(), 1);
}

// On a fresh home the first showing brings both the notice and the tip on the status icon: one after the other.
TEST_F(AppDelegateShortcutsTest, TheNoticeOfTakenShortcutsAndTheStatusIconTipNeverStandTogether)
{
    log().expectWarning(QStringLiteral("Can't register the shortcut"));
    fakes().hotKeys->setRefusalRule([](std::uint16_t keyCode, std::uint32_t modifiers) {
        return modifiers == kSuperMask && keyCode == kD ? 10 : 0;
    });
    // The first-time flag must be unset so that the first showing also queues the status icon tip.
    ASSERT_FALSE(MRKOUtils::isShownForKey(QStringLiteral("StatusBarIndicationFirstTime")));
    delegate().registerCommonShortCuts();
    ASSERT_TRUE(fakes().hotKeys->press(kD, kSuperAltMask));
    ASSERT_TRUE(delegate().isActiveAndShown());
    ASSERT_EQ(fakes().statusItem->messages().size(), 1);

    // A tenth of a second at a time, and a step beyond the notice's time.
    for (int tenths = 1; tenths <= int(platform::StatusItem::kMessageSeconds * 10) + 1; ++tenths) {
        advance(0.1);
        ASSERT_FALSE(MRKOUtils::currentToolTipPopover() && fakes().statusItem->isShowingMessage())
            << "the tip stands over the notice " << tenths / 10.0 << " s after it";
    }
    EXPECT_FALSE(fakes().statusItem->isShowingMessage());
    EXPECT_NE(MRKOUtils::currentToolTipPopover(), nullptr) << "the tip comes once the notice has gone";
}

// With the redo handler removed before registration, redo's key is never offered to the fake: undo
// is grabbed, the Shift variant is not, and redo is neither flagged as refused nor discarded.
TEST_F(AppDelegateShortcutsTest, ShortcutOfACommandWithoutHandlerIsNotGrabbed)
{
    delegate().removeHandler(QStringLiteral("redoWithEvent:"));
    delegate().registerCommonShortCuts();
    ASSERT_TRUE(fakes().hotKeys->press(kD, kSuperAltMask));
    ASSERT_TRUE(delegate().isActiveAndShown());

    EXPECT_TRUE(fakes().hotKeys->isGrabbed(kZ, kCommandMask));
    EXPECT_FALSE(fakes().hotKeys->isGrabbed(kZ, kCommandMask | 0x200)) << "Ctrl+Shift+Z reaches the program below";
    const auto redo = delegate().shortCutForProperty(QStringLiteral("redoShortCut"));
    ASSERT_TRUE(redo);
    EXPECT_FALSE(redo->isFailedToRegister()) << "not tried, so not refused";
    EXPECT_FALSE(KQShortCutMonitor::defaultMonitor().discardedShortCuts().contains(redo));
}

namespace {

// One parameter case: whether both activation combinations are refused, whether another copy holds
// them, and text the single notice must contain.
struct RefusalRow
{
    const char *name;
    bool both;
    bool anotherCopy;
    const char *text;
};

// Cases cover one versus two refused keys, which switches the notice between "it" and "them", and
// the desktop versus another copy as the holder.
const std::vector<RefusalRow> kRefusalRows = {
    {"OneByTheDesktop", false, false,
     "Super+Alt+D is taken by the desktop or another program, so Inkora cannot be shown with it."},
    {"TwoByTheDesktop", true, false,
     "Super+Alt+D and Super+Alt+Shift+D are taken by the desktop or another program, so Inkora cannot be shown with "
     "them."},
    {"TwoByInkora", true, true,
     "Super+Alt+D and Super+Alt+Shift+D are taken by another copy of Inkora on this display, so this copy cannot be "
     "shown with them. Quit one of them"},
};

class ActivationRefusalTest : public AppDelegateShortcutsTest, public testing::WithParamInterface<RefusalRow>
{
};

} // namespace

TEST_P(ActivationRefusalTest, NamesEveryTakenKeyInNumberAndAnotherCopyAsTheHolder)
{
    log().expectWarning(QStringLiteral("Can't register the shortcut"));
    const RefusalRow row = GetParam();
    fakes().singleInstance->setAnotherCopyOnDisplay(row.anotherCopy);
    // With both set, the rule also refuses D with 0x1800|0x200 = 0x1A00, the Shift variant of the
    // activation combination.
    fakes().hotKeys->setRefusalRule([both = row.both](std::uint16_t keyCode, std::uint32_t modifiers) {
        return keyCode == kD && (modifiers == kSuperAltMask || (both && modifiers == (kSuperAltMask | kShiftMask))) ? 10
                                                                                                                    : 0;
    });
    delegate().registerCommonShortCuts();
    ASSERT_EQ(fakes().statusItem->messages().size(), 1);
    EXPECT_TRUE(fakes().statusItem->messages().first().contains(QString::fromUtf8(row.text)))
        << fakes().statusItem->messages().first().toStdString();
}
// Each instance is named after its row so a failure names the case.
INSTANTIATE_TEST_SUITE_P(All, ActivationRefusalTest, testing::ValuesIn(kRefusalRows),
                         [](const auto &info) { return std::string(info.param.name); });
