#include "foundation/MRKOUtils.h"
#include "settings/MRKOOptionsController.h"
#include "settings/PrefSlider.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OptionsProgram.h"
#include "tests/support/Screenshot.h"

#include <QDir>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

// A stroke on the overlay, well right of the tool panel and its options.
const QPoint kFrom(900, 300);
const QPoint kTo(1250, 650);
const QPoint kMiddle = (kFrom + kTo) / 2;

bool changedAtMiddle(const QImage &before)
{
    const QImage now = screenshot();
    return !now.isNull() && !before.isNull() &&
           screenshotPixel(now, kMiddle.x(), kMiddle.y()) != screenshotPixel(before, kMiddle.x(), kMiddle.y());
}

/// The centre of a slider's handle in its own coordinates.
QPoint handleCentre(const inkora::PrefSlider &slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

struct PreferencesPoints
{
    QPoint row;
    OptionsReplica::Target savePresetAs;
    OptionsReplica::Target restoreDefaults;
    OptionsReplica::Target presets;
    OptionsReplica::Target fadeHandle;
};

PreferencesPoints preferencesPoints()
{
    OptionsReplica replica(MRKOOptionsController::kPreferencesRow);
    PreferencesPoints points;
    points.row = replica.rowPoint(MRKOOptionsController::kPreferencesRow);
    points.savePresetAs = replica.target(replica.control(QStringLiteral("savePresetAsButton")));
    points.restoreDefaults = replica.target(replica.control(QStringLiteral("restoreDefaultsButton")));
    // The pull-down's left part: a long button reaches past the pane's right edge.
    if (const QWidget *presets = replica.control(QStringLiteral("prefPreset")))
        points.presets = replica.target(presets, QPoint(40, presets->height() / 2));
    if (const auto *fade = qobject_cast<const inkora::PrefSlider *>(replica.control(QStringLiteral("fadeTimeSlider"))))
        points.fadeHandle = replica.target(fade, handleCentre(*fade));
    return points;
}

/// Draws a stroke and tells whether it still shows three seconds after the button went up.
bool strokeStaysThreeSeconds()
{
    const QImage before = screenshot();
    if (!dragStroke(kFrom, kTo))
        return false;
    QTest::qWait(3000); // the time asked of the slowest fade
    return changedAtMiddle(before);
}

} // namespace

// The real program under Xvfb with xcompmgr, its Preferences opened from the tool panel's options as a user does.
class PreferencesX11Test : public InkoraFixture
{
};

TEST_F(PreferencesX11Test, SlowestFadeChosenInThePaneKeepsStrokesGoesThroughAPresetAndSurvivesARestart)
{
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'DissolveModeKey': 0, 'ToolTypeKey': 0, "
                                                    "'AllToolsThicknessKey': 8")));
    const PreferencesPoints points = preferencesPoints();
    for (const OptionsReplica::Target *target :
         {&points.savePresetAs, &points.restoreDefaults, &points.presets, &points.fadeHandle})
        ASSERT_GE(target->down, 0) << "a control never scrolls into view";
    const QString preset = QDir(MRKOUtils::presetsURL()).filePath(QStringLiteral("Slow.iksettings"));

    {
        OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
        ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
        // Fade mode works: a stroke at the default fade goes by itself.
        {
            const QImage before = screenshot();
            ASSERT_TRUE(dragStroke(kFrom, kTo));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !changedAtMiddle(before); }, 30000))
                << "a stroke in fade mode stays";
        }
        ASSERT_TRUE(program.openRow(points.row)) << program.output().constData();

        // The fade slider's handle dragged to its left end: the slowest fade.
        ASSERT_TRUE(program.scrollTo(points.fadeHandle));
        ASSERT_TRUE(program.dragInPanel(points.fadeHandle.point, QPoint(-400, 0)));
        ASSERT_TRUE(QTest::qWaitFor([] { return storedValue(QStringLiteral("FadeOutTimeKey")) == "5"; }, 20000))
            << storedValue(QStringLiteral("FadeOutTimeKey")).toStdString() << "\n"
            << program.output().constData();
        EXPECT_TRUE(strokeStaysThreeSeconds()) << "a slow fade keeps the stroke 3 s after release";
        ASSERT_TRUE(program.scrollBack(points.fadeHandle));

        // Saved as the settings preset "Slow", the defaults restored, then the preset's "Load Settings".
        const QString failed = program.saveRestoreAndLoadPreset(
            {points.savePresetAs, points.restoreDefaults, points.presets}, QStringLiteral("Slow"), preset,
            QStringLiteral("FadeOutTimeKey"), QStringLiteral("5"), QStringLiteral("Return"));
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString() << "\n" << program.output().constData();

        ASSERT_TRUE(program.terminate()) << program.output().constData();
    }
    EXPECT_EQ(storedValue(QStringLiteral("FadeOutTimeKey")), QStringLiteral("5"));

    OptionsProgram again(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(again.startAndShowOverlay()) << again.output().constData();
    EXPECT_TRUE(strokeStaysThreeSeconds()) << "the restarted program fades as slowly";
    EXPECT_TRUE(again.terminate()) << again.output().constData();
}

TEST_F(PreferencesX11Test, TheWheelOverAClosedPopUpScrollsThePaneAndLeavesItsSetting)
{
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'ToolTypeKey': 0")));
    const auto [row, head] =
        OptionsReplica::rowControl(MRKOOptionsController::kPreferencesRow, QStringLiteral("quickArrowHead"));
    ASSERT_GE(head.down, 0);

    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
    ASSERT_TRUE(program.openRow(row)) << program.output().constData();
    ASSERT_TRUE(program.scrollTo(head));
    const QRect panel = program.panelFrame();
    const QImage before = screenshot().copy(panel);

    ASSERT_TRUE(program.wheel(head.point, 3)) << "three notches down over the closed pop-up";
    EXPECT_NE(screenshot().copy(panel), before) << "the pane scrolled";
    EXPECT_EQ(storedValue(QStringLiteral("QuickArrowHead")), QStringLiteral("absent"));
    EXPECT_TRUE(program.terminate()) << program.output().constData();
    EXPECT_EQ(storedValue(QStringLiteral("QuickArrowHead")), QStringLiteral("absent")) << "nor stored at the end";
}

// Hover help and what the pane offers, read from the program's widgets as a screen reader reads them.
TEST_F(PreferencesX11Test, ARestingPointerOnAHelpButtonShowsItsTextAndNoLinkLeadsToAPaneTheDesktopLacks)
{
    ASSERT_TRUE(writeProgramSettings(QStringLiteral("'UseToolTips': True")));
    const auto [row, help] = OptionsReplica::rowControl(MRKOOptionsController::kPreferencesRow,
                                                        QStringLiteral("help:simulateArrowKeysAction:"));
    ASSERT_GE(help.down, 0);

    OptionsProgram program(QStringLiteral(INKORA_PROGRAM));
    ASSERT_TRUE(program.makeReadable());
    ASSERT_TRUE(program.startAndShowOverlay()) << program.output().constData();
    ASSERT_TRUE(program.openRow(row)) << program.output().constData();
    ASSERT_TRUE(program.waitUntilShown(QStringLiteral("Window level")))
        << program.showingTexts().join(QLatin1Char('\n')).toStdString();
    // This desktop has no settings panes that grant permissions: no buttons that would open none.
    for (const QString &text : program.showingTexts())
        EXPECT_FALSE(text.contains(QStringLiteral("Privacy"))) << text.toStdString();

    ASSERT_TRUE(program.scrollTo(help));
    ASSERT_TRUE(program.hoverInPanel(help.point));
    const QString text = QStringLiteral("This option might be helpful");
    ASSERT_TRUE(program.waitUntilShown(text)) << program.showingTexts().join(QLatin1Char('\n')).toStdString();
    QTest::qWait(1500); // a resting pointer's time, in which the text must not go
    EXPECT_TRUE(program.shows(text)) << "it stays while the pointer rests";
    EXPECT_TRUE(program.terminate()) << program.output().constData();
}
