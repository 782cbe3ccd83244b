/*
 * Tests PreferenceControls, which finds a page's controls by object name and fills them from
 * liveSettings and the stored user defaults. The fixture builds a bare page, and add names each
 * control and parents it there. The controls are added after PreferenceControls is built, and
 * calls still find them, so each call looks them up when it runs. Refreshers set both the slider
 * and its text field. Reloading skips controls that are missing. A colour getter returns an
 * invalid QColor when its button is missing.
 */
#include "settings/PreferenceControls.h"

#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "settings/PrefSlider.h"
#include "settings/PreferencesBindings.h"
#include "tests/settings/PreferencesFixture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

using inkora::liveSettings;
using inkora::PreferenceControls;
using inkora::PrefSlider;

/// A bare page with a few of the pane's controls under their outlet names, away from the shared pane.
class PreferenceControlsTest : public PreferencesFixture
{
protected:
    // Parenting to page makes page delete the control; the outlet name is what PreferenceControls
    // searches for.
    template <class T> T *add(T *control, const char *outlet)
    {
        control->setParent(&page);
        control->setObjectName(QLatin1String(outlet));
        return control;
    }

    // page is declared before controls, so it is built first and destroyed after controls, which
    // holds a reference to it.
    QWidget page;
    PreferenceControls controls{page};
};

TEST_F(PreferenceControlsTest, RefreshersShowTheLiveValuesInTheirSliderAndField)
{
    auto *radius = add(new PrefSlider(20, 400, 1), "flashlightSlider");
    auto *radiusField = add(new QLabel, "flashlightRadiusField");
    auto *magnify = add(new PrefSlider(1.0, 8.0, 0.1), "magnifySlider");
    auto *magnifyField = add(new QLabel, "magnifyField");
    // 123.7 shows as "123 px" and slider value 123, so the radius is truncated, not rounded to
    // 124.
    liveSettings().flashlightRadius = 123.7;
    liveSettings().magnifyScale = 2.5;

    controls.updateFlashlightAndMagnifySliders();
    EXPECT_EQ(radiusField->text(), QStringLiteral("123 px"));
    EXPECT_EQ(radius->doubleValue(), 123);
    EXPECT_EQ(magnifyField->text(), QStringLiteral("2.5x"));
    EXPECT_DOUBLE_EQ(magnify->doubleValue(), 2.5);
}

TEST_F(PreferenceControlsTest, TheFlashlightShapeFieldShowsTheKeptRatioSquared)
{
    auto *shape = add(new PrefSlider(0.0, 2.0, 0.05), "flashLightShape");
    auto *field = add(new QLabel, "flashLightShapeField");
    struct Case
    {
        double ratio;
        const char *text;
    };
    // Below one the ratio is kept between 0.5 and 0.95 first.
    for (const Case &c : {Case{1.0, "1 : 1"}, Case{2.0, "4.00 : 1"}, Case{1.5, "2.25 : 1"}, Case{0.5, "1 : 1.90"},
                          Case{0.0, "1 : 4.00"}}) {
        // The refresher reads the ratio from the key bound to the "flashLightShape" outlet.
        MRKOUtils::userDefaults().setDouble(c.ratio, inkora::boundKey("flashLightShape"));
        controls.updateFlashlightRatioSlider();
        EXPECT_EQ(field->text(), QLatin1String(c.text)) << c.ratio;
        // The slider holds the stored ratio unchanged, even 0.0; only the field text is
        // transformed.
        EXPECT_DOUBLE_EQ(shape->doubleValue(), c.ratio);
    }
}

TEST_F(PreferenceControlsTest, SetDefaultGivesTheLiveValueItsDefaultAndDropsTheKeyUnsynchronised)
{
    auto *radius = add(new PrefSlider(20, 400, 1), "flashlightSlider");
    const QString key = inkora::boundKey("flashlightSlider");
    MRKOUtils::userDefaults().setDouble(250, key);
    MRKOUtils::userDefaults().synchronize();
    // Flushes the scheduled write so the settings file holds 250 before the reset.
    writeScheduledSettings();
    liveSettings().flashlightRadius = 250;

    controls.setDefaultFlashlightRadius();
    EXPECT_EQ(liveSettings().flashlightRadius, 100.0);
    EXPECT_EQ(radius->doubleValue(), 100);
    // current gives the in-memory value, 100 from the defaults, while stored reads the file.
    EXPECT_EQ(current(key).toDouble(), 100.0) << "the registered value again";
    EXPECT_EQ(stored(key).toDouble(), 250.0) << "the file keeps the old value until the next write";
}

TEST_F(PreferenceControlsTest, ReloadingShowsStoredChoicesAndSkipsMissingControls)
{
    // Every control missing: nothing to do and nothing made.
    controls.reloadAllPreferences();
    // The page still has no child widgets, so reloading made nothing for the missing controls.
    EXPECT_TRUE(page.findChildren<QWidget *>().isEmpty());

    auto *group = add(new QButtonGroup, "ShowNotificationsKey");
    auto *first = add(new QRadioButton, "first");
    auto *second = add(new QRadioButton, "second");
    // The button ids 0 and 1 are what the stored ShowNotificationsKey integer is matched against.
    group->addButton(first, 0);
    group->addButton(second, 1);
    auto *brush = add(new QCheckBox, "customClearPreserveBrush");
    auto *text = add(new QCheckBox, "customClearPreserveText");
    auto *timer = add(new QCheckBox, "customClearPreserveTimer");
    // Mask 18 sets bits 2 and 16; the test expects brush and text on and timer off.
    liveSettings().customClearScreenMask = 2 | 16;

    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("ShowNotificationsKey"));
    controls.reloadAllPreferences();
    EXPECT_FALSE(first->isChecked());
    EXPECT_TRUE(second->isChecked());
    EXPECT_TRUE(brush->isChecked());
    EXPECT_TRUE(text->isChecked());
    EXPECT_FALSE(timer->isChecked());

    // A stored value of no button leaves every button off, and the group stays exclusive.
    MRKOUtils::userDefaults().setInteger(7, QStringLiteral("ShowNotificationsKey"));
    controls.reloadAllPreferences();
    EXPECT_FALSE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_TRUE(group->exclusive());
}

TEST_F(PreferenceControlsTest, AColourOfAMissingButtonIsNoColour)
{
    // No colour buttons were added to the page, so both getters fall back to an invalid colour.
    EXPECT_FALSE(controls.colorTextForeground().isValid());
    EXPECT_FALSE(controls.colorFlashlightBackground().isValid());
}

} // namespace
