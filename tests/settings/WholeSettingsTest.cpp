/*
 * Tests WholeSettings, which applies a preset of stored preferences, collects the current ones
 * into a property list and restores defaults. It works through PreferenceControls on a bare page.
 * The fixture builds that page with one eraser-size slider, so each test can check that the
 * controls follow what was written to the store and to the live settings. Values are read back
 * through the user defaults store and the fixture's stored helper.
 */
#include "settings/WholeSettings.h"

#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/PrefSlider.h"
#include "settings/PreferenceControls.h"
#include "tests/settings/PreferencesFixture.h"

namespace {

using inkora::PreferenceControls;
using inkora::PrefSlider;
using inkora::WholeSettings;

/// The settings as a whole with the controls of a bare page, so that what follows a preset shows there.
class WholeSettingsTest : public PreferencesFixture
{
protected:
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        // Members are built in declaration order, so controls and whole already exist before this
        // slider is added to the page. The tests still expect the slider to show the values they
        // write.
        eraser = new PrefSlider(10, 300, 1, &page);
        eraser->setObjectName(QStringLiteral("eraserSizeSlider"));
    }

    // This is a shortcut to the shared user defaults that WholeSettings writes to.
    static platform::Defaults &store() { return MRKOUtils::userDefaults(); }

    QWidget page;
    PrefSlider *eraser = nullptr;
    PreferenceControls controls{page};
    // whole must stay declared after controls, because it is built from them.
    WholeSettings whole{controls};
};

TEST_F(WholeSettingsTest, APresetIsStoredInTheKindsOfItsKeysAndShownByTheControlsGiven)
{
    // Keys outside the pane's list raise this warning; it is counted below for the one such key in
    // the preset.
    log().expectWarning(QStringLiteral("is no setting of the pane; left out"));
    const QVariantMap preset = {
        {QStringLiteral("EraserSize"), QStringLiteral("40")}, // an old-style file's number as text
        {QStringLiteral("ArrowHeadRatio"), qint64(1)},
        {QStringLiteral("CurrentServiceName"), QStringLiteral("Their Phone")},
    };
    // Each value is stored in the kind of its key. The text "40" becomes the integer 40, and the
    // integer 1 for ArrowHeadRatio becomes the double 1.0. CurrentServiceName is not stored at all
    // and is logged exactly once.
    ASSERT_TRUE(whole.applySettingsWithPresetLoadType(preset, MRKOPresetLoadTypeSettings));
    EXPECT_EQ(stored(QStringLiteral("EraserSize")), QVariant(qint64(40)));
    EXPECT_EQ(stored(QStringLiteral("ArrowHeadRatio")), QVariant(1.0));
    EXPECT_FALSE(stored(QStringLiteral("CurrentServiceName")).isValid());
    EXPECT_EQ(log().count(QStringLiteral("\"CurrentServiceName\" is no setting of the pane; left out")), 1);
    // The live settings and the slider both show 40 without any reload.
    EXPECT_EQ(inkora::liveSettings().eraserSize, 40);
    EXPECT_EQ(eraser->doubleValue(), 40);
}

TEST_F(WholeSettingsTest, ARefusedPresetChangesNothingAndSaysSoOnce)
{
    // The store holds 150 and the controls are reloaded, so the slider shows that value before the
    // refused presets are tried.
    store().setInteger(150, QStringLiteral("EraserSize"));
    store().synchronize();
    controls.reloadAllPreferences();
    const double shown = eraser->doubleValue();
    log().expectWarning(QStringLiteral("applySettingsWithPresetLoadType: "));
    // A list instead of a map, and a map whose numeric key holds non-numeric text, are both
    // refused, each with exactly one log line.
    for (const QVariant &preset : {QVariant(QVariantList{qint64(1)}),
                                   QVariant(QVariantMap{{QStringLiteral("EraserSize"), QStringLiteral("big")}})}) {
        const int before = log().count(QStringLiteral("the preset is refused"));
        EXPECT_FALSE(whole.applySettingsWithPresetLoadType(preset, MRKOPresetLoadTypeSettings));
        EXPECT_EQ(log().count(QStringLiteral("the preset is refused")), before + 1);
    }
    // Nothing at all is no preset, and says nothing.
    EXPECT_FALSE(whole.applySettingsWithPresetLoadType(QVariant(), MRKOPresetLoadTypeSettings));
    EXPECT_FALSE(whole.applySettingsWithPresetLoadType(QVariantMap(), MRKOPresetLoadTypeSettings));
    // After all four attempts the store still holds 150 and the slider is unchanged.
    EXPECT_EQ(store().integerForKey(QStringLiteral("EraserSize")), 150);
    EXPECT_EQ(eraser->doubleValue(), shown);
}

TEST_F(WholeSettingsTest, RestoringDefaultsDropsTheListedKeysOnlyAndTheControlsFollow)
{
    store().setInteger(150, QStringLiteral("EraserSize"));
    store().setObject(QStringLiteral("My Phone"), QStringLiteral("CurrentServiceName"));
    store().synchronize();
    // Both keys are checked against the list first, because restoreDefaults removes only listed
    // keys.
    ASSERT_TRUE(WholeSettings::settingsKeys().contains(QStringLiteral("EraserSize")));
    ASSERT_FALSE(WholeSettings::settingsKeys().contains(QStringLiteral("CurrentServiceName")));

    // What is collected reads back as the listed keys stored; no shortcuts while no overlay shows.
    const std::optional<QByteArray> collected = WholeSettings::collectAllPreferences();
    ASSERT_TRUE(collected);
    // The collected bytes are a property list. Once parsed, the map gives EraserSize as the stored
    // integer 150.
    const QVariantMap preset = platform::PropertyList::parse(*collected).value.toMap();
    EXPECT_EQ(preset.value(QStringLiteral("EraserSize")), QVariant(qint64(150)));
    EXPECT_FALSE(preset.contains(QStringLiteral("CurrentServiceName")));
    EXPECT_FALSE(preset.contains(QStringLiteral("ShortcutsPresetDict")));

    // EraserSize is removed, while CurrentServiceName, which is not listed, keeps its value. The
    // slider falls back to the live default, which is not 150.
    whole.restoreDefaults();
    EXPECT_FALSE(stored(QStringLiteral("EraserSize")).isValid());
    EXPECT_EQ(stored(QStringLiteral("CurrentServiceName")), QVariant(QStringLiteral("My Phone")));
    EXPECT_EQ(eraser->doubleValue(), double(inkora::liveSettings().eraserSize));
    EXPECT_NE(eraser->doubleValue(), 150);
}

} // namespace
