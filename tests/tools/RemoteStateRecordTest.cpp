/*
 * Checks the state the program reports to the phone and how hues from the phone are kept. Helpers
 * set up side-by-side fake screens, encode the delegate's state as upper-case hex, and add one
 * undo step that registers a redo when undone. Tests set defaults or act through the tool bar,
 * delegate or overlay. They then compare the encoded record, the undo mask, the active screen, the
 * stored hue or the phone link's messages.
 */
#include "canvas/MRKODraw.h"
#include "canvas/Overlay.h"
#include "foundation/MRKOInkoraState.h"
#include "platform/Defaults.h"
#include "platform/UndoManager.h"
#include "platform/fake/FakeScreens.h"
#include "tests/tools/ToolBarFixture.h"
#include "tools/MRKOColorButton.h"
#include "tools/MRKOToolColor.h"
#include "tools/MRKOTools.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

// What the phone learns of the program's state, and the hue it sends.
class RemoteStateRecordTest : public ToolBarFixture
{
protected:
    void displays(int count)
    {
        QList<platform::ScreenInfo> screens;
        for (int i = 0; i < count; ++i)
            screens << platform::FakeScreens::makeScreen(quint32(i + 1), QRectF(1280.0 * i, 0, 1280, 800));
        fakes().screens->setScreens(screens);
    }
    [[nodiscard]] QString record()
    {
        return QString::fromLatin1(
            MRKOInkoraStateUtils::encodeInkoraState(delegate().inkoraState()).toHex(' ').toUpper());
    }
    static void registerUndoWithRedo()
    {
        // A static target keeps one address across calls, so every step has the same owner.
        static int target = 0;
        platform::UndoManager &manager = AppDelegate::undoManager();
        // The grouping makes each call one undo step even with grouping by event turned off.
        manager.beginUndoGrouping();
        manager.registerUndo(&target, [] { AppDelegate::undoManager().registerUndo(&target, [] {}); });
        manager.endUndoGrouping();
    }
};

TEST_F(RemoteStateRecordTest, RecordPacksTheStateInItsTwentyBytes)
{
    // These settings are stored before launch so the program starts from them. Colour, undo and
    // active screen are set after it.
    defaults().setInteger(5, QStringLiteral("ToolTypeKey"));
    defaults().setInteger(1, QStringLiteral("ColorTypeKey"));
    defaults().setInteger(3, QStringLiteral("AllToolsThicknessKey"));
    defaults().setInteger(1, QStringLiteral("DissolveModeKey"));
    defaults().setDouble(0.25, QStringLiteral("HueSavedKey"));
    displays(2);
    launchAndShow();
    MRKOToolColor::toolColor().setColor(inkora::SrgbColor(1, 0, 0, 0.5));
    registerUndoWithRedo();
    delegate().makeScreenActiveAtIndex(1);

    EXPECT_EQ(record(), QStringLiteral("05 01 03 01 FF 00 00 FF 00 00 80 3E 12 01 01 02 01 00 00 00"));
}

TEST_F(RemoteStateRecordTest, UndoMaskSumsWhatCanBeDone)
{
    defaults().setInteger(1, QStringLiteral("DissolveModeKey"));
    launchAndShow();
    AppDelegate::undoManager().setGroupsByEvent(false); // each registration is a step of its own
    EXPECT_EQ(delegate().undoMask(), 16) << "freeze, nothing to undo";

    toolBar()->changeDissolve(); // fade
    registerUndoWithRedo();
    registerUndoWithRedo();
    // Two steps with one undone leave something to undo and something to redo, after
    // changeDissolve has moved the mode from 1. The mask is compared as a whole.
    AppDelegate::undoManager().undo();
    EXPECT_EQ(delegate().undoMask(), 6);
}

TEST_F(RemoteStateRecordTest, NextScreenCyclesThroughTheDisplays)
{
    displays(3);
    launchAndShow();
    // Starting on display 0, each call moves to the next and wraps from 2 back to 0.
    for (const qint64 expected : {1, 2, 0, 1}) {
        delegate().makeNextScreenActive();
        EXPECT_EQ(delegate().activeScreenIndex(), expected);
    }
    delegate().makeScreenActiveAtIndex(7);
    EXPECT_EQ(delegate().activeScreenIndex(), 0) << "beyond the displays: the first";
}

TEST_F(RemoteStateRecordTest, ASavedHueThatIsNoFractionIsSentAsZero)
{
    // NaN, 1.5 and -0.1 all go out as 0, while 1.0 is kept, so both ends of the range count. No
    // launch is needed, as each call reads the stored value afresh.
    for (const double stored : {std::numeric_limits<double>::quiet_NaN(), 1.5, -0.1}) {
        defaults().setDouble(stored, QStringLiteral("HueSavedKey"));
        EXPECT_EQ(delegate().inkoraState().hue, 0.0f) << stored;
    }
    defaults().setDouble(1.0, QStringLiteral("HueSavedKey"));
    EXPECT_EQ(delegate().inkoraState().hue, 1.0f);
}

TEST_F(RemoteStateRecordTest, PhoneHueIsWrappedIntoTheUnitRangeOrDropped)
{
    launchAndShow();
    delegate().runInkora(nullptr); // hidden: the hue is stored
    struct Row
    {
        float sent;
        double kept;
    };
    // Hues outside 0 to 1 wrap by whole turns: 1.25 becomes 0.25 and -0.25 becomes 0.75. 1.0 stays
    // 1.0 and does not wrap to 0.
    for (const Row row : {Row{1.25f, 0.25}, Row{-0.25f, 0.75}, Row{1.0f, 1.0}, Row{0.5f, 0.5}}) {
        delegate().changeHue(row.sent);
        EXPECT_DOUBLE_EQ(defaults().doubleForKey(QStringLiteral("HueSavedKey")), row.kept) << row.sent;
        EXPECT_DOUBLE_EQ(MRKODraw::hue(), row.kept);
    }
    // The warning is expected before the bad calls. Infinity and NaN each log it and leave the 0.5
    // stored by the last row.
    log().expectWarning(QStringLiteral("changeHue: the hue is not a number; the hue stays"));
    delegate().changeHue(std::numeric_limits<float>::infinity());
    delegate().changeHue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(QStringLiteral("HueSavedKey")), 0.5);
    EXPECT_EQ(log().count(QStringLiteral("changeHue: the hue is not a number; the hue stays")), 2);
}

TEST_F(RemoteStateRecordTest, PhoneHueWhileShownInRainbowIsNotStored)
{
    launchAndShow();
    // Shown with the rainbow colour type, the phone's hue reaches MRKODraw, but the saved hue
    // keeps the 0.1 set here.
    defaults().setDouble(0.1, QStringLiteral("HueSavedKey"));
    delegate().changeHue(0.6f);
    EXPECT_NEAR(MRKODraw::hue(), 0.6, 1e-6);
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(QStringLiteral("HueSavedKey")), 0.1);

    // Custom colour: the colour takes the hue and keeps its saturation and brightness.
    toolBar()->changeColorType(1);
    MRKOToolColor::toolColor().setColor(inkora::SrgbColor(1, 0, 0, 1));
    delegate().changeHue(1.0f / 3);
    EXPECT_EQ(toolBar()->customColorButton() != nullptr, true);
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    // Converting back to hue, saturation and brightness shows the new hue with red's full
    // saturation kept.
    inkora::srgbToHsb(MRKOToolColor::toolColor().color(), &hue, &saturation, &brightness);
    EXPECT_NEAR(hue, 1.0 / 3, 1e-6);
    EXPECT_NEAR(saturation, 1.0, 1e-6);
}

TEST_F(RemoteStateRecordTest, ThePhoneHearsTheOverlaysColourTypeAndColourOnceWhoeverSetsThem)
{
    launchAndShow();
    remote->connected = true;
    toolBar()->changeColorType(1);
    EXPECT_EQ(remote->sent, (QStringList{QStringLiteral("colorType 1"), QStringLiteral("hue")}));

    // The phone's own hue with the custom colour comes back once, and the tool bar shows the colour.
    remote->sent.clear();
    delegate().changeHue(0.5F);
    EXPECT_EQ(remote->sent, QStringList{QStringLiteral("hue")});
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    inkora::srgbToHsb(MRKOToolColor::toolColor().color(), &hue, &saturation, &brightness);
    EXPECT_NEAR(hue, 0.5, 1e-6);
    EXPECT_EQ(toolBar()->customColorButton()->color(), MRKOToolColor::toolColor().color());

    // A colour set on the overlay by anyone else.
    remote->sent.clear();
    const inkora::SrgbColor blue(0, 0, 1, 1);
    // The overlay change reaches the phone once and also sets the custom colour button to blue.
    inkora::overlay().changeColor(blue);
    EXPECT_EQ(remote->sent, QStringList{QStringLiteral("hue")});
    EXPECT_EQ(toolBar()->customColorButton()->color(), blue);
}

TEST_F(RemoteStateRecordTest, ThePhoneHearsEachToolStateChangeOfTheOverlayItCanShow)
{
    launchAndShow();
    remote->connected = true;
    inkora::Overlay &overlay = inkora::overlay();
    struct Row
    {
        const char *name;
        std::function<void()> change;
        QStringList sent;
    };
    const std::vector<Row> rows = {
        {"tool", [&] { overlay.changeToolType(2); }, {QStringLiteral("tool 2")}},
        {"colour type", [&] { overlay.changeColorType(1); }, {QStringLiteral("colorType 1"), QStringLiteral("hue")}},
        {"colour", [&] { overlay.changeColor(inkora::SrgbColor(0, 0, 1, 1)); }, {QStringLiteral("hue")}},
        {"dissolve mode", [&] { overlay.changeDissolveMode(1); }, {QStringLiteral("dissolve 1")}},
        {"thickness: the phone has no message for it", [&] { overlay.changeThickness(3); }, {}},
        {"rainbow hue: the phone keeps its own", [&] { overlay.changeHue(0.3); }, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing before each change limits every row's expected messages to its own change.
        remote->sent.clear();
        row.change();
        EXPECT_EQ(remote->sent, row.sent);
    }
}
