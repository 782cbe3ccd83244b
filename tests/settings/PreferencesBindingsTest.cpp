/*
 * Cross-checks the settings table against the preferences pane and the binding lists. Each table
 * row that names an outlet must match a widget in the pane and give the same key through boundKey.
 * Each check-box binding must map to an integer row, and each pop-up binding must map to a row and
 * a combo box.
 */
#include "settings/PreferencesBindings.h"

#include "foundation/SettingsTable.h"
#include "tests/settings/PreferencesFixture.h"

#include <QCheckBox>
#include <QComboBox>

class PreferencesBindingsTest : public PreferencesFixture
{
};

// A control bound to no row, or a row naming no control, would write the empty key or never be shown.
TEST_F(PreferencesBindingsTest, EveryBoundControlIsThePanesAndEveryBindingHasItsRow)
{
    for (const inkora::SettingRow &row : inkora::settingsTable()) {
        // Rows with no outlet have no control in the pane, so they are skipped.
        if (!row.outlet)
            continue;
        SCOPED_TRACE(row.key);
        EXPECT_NE(pane().findChild<QWidget *>(QLatin1String(row.outlet)), nullptr) << row.outlet;
        // The key a control writes must be the key its own row gives.
        EXPECT_EQ(inkora::boundKey(row.outlet), inkora::settingKey(row));
    }
    for (const inkora::CheckBinding &check : inkora::checkBindings()) {
        SCOPED_TRACE(check.outlet);
        const inkora::SettingRow *row = inkora::settingRowForOutlet(QLatin1String(check.outlet));
        ASSERT_NE(row, nullptr);
        // Check boxes are stored as integers, so a check binding on any other kind of row fails
        // here.
        EXPECT_EQ(row->kind, inkora::SettingKind::Integer);
        EXPECT_NE(control<QCheckBox>(check.outlet), nullptr);
    }
    for (const char *popUp : inkora::popUpBindings()) {
        SCOPED_TRACE(popUp);
        EXPECT_NE(inkora::settingRowForOutlet(QLatin1String(popUp)), nullptr);
        EXPECT_NE(control<QComboBox>(popUp), nullptr);
    }
    // An unknown control name gives an empty key rather than some other row's key.
    EXPECT_TRUE(inkora::boundKey("noSuchControl").isEmpty());
}
