/*
 * Checks the values AppDelegate::prepareUserDefaults registers. A fresh user reads them with
 * nothing stored and no file written, a written key hides its registered value only until it is
 * removed, and keys left out of the table read 0. Each test calls prepareUserDefaults on the
 * fixture's delegate before it reads anything.
 */
#include "app/RegisteredDefaults.h"

#include "app/AppDelegate.h"
#include "foundation/LiveSettings.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/InkoraFixture.h"

#include <QFile>

class RegisteredDefaultsTest : public InkoraFixture
{
protected:
    platform::Defaults &defaults() { return MRKOUtils::userDefaults(); }
    // Each test calls prepareUserDefaults on it before reading defaults.
    AppDelegate delegate;
};

TEST_F(RegisteredDefaultsTest, AFreshUserReadsTheRegisteredValuesAndNothingIsWritten)
{
    delegate.prepareUserDefaults();
    // The table's size is pinned, so adding or dropping a registered key fails here first.
    EXPECT_EQ(defaults().registeredDefaults().size(), 62);
    EXPECT_TRUE(defaults().persistentDomain().isEmpty());
    EXPECT_FALSE(QFile::exists(defaults().filePath()));

    struct Row
    {
        const char *key;
        double expected;
    };
    // The expected values are doubles so that one row type serves all; each is compared as qint64
    // through integerForKey.
    const Row integers[] = {{"UndoSteps", 150},
                            {"EraserSize", 80},
                            {"InkoraWindowLevel", 29},
                            {"MouseFPSFreq", 125},
                            {"CustomClearScreenMask", 96},
                            {"RightClickOptionAction", 21},
                            {"AllToolsThicknessKey", 2},
                            {"runOnStartupKey", 0},
                            {"ConnectAutomatically", 1}};
    for (const Row &row : integers)
        EXPECT_EQ(defaults().integerForKey(QString::fromUtf8(row.key)), qint64(row.expected)) << row.key;
    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("activateToolsKey")));
    EXPECT_EQ(defaults().doubleForKey(QStringLiteral("DrawingOpacity")), 0.5);
    EXPECT_EQ(defaults().doubleForKey(QStringLiteral("kLowerThirdCornerRadius")), 0.5);
    EXPECT_EQ(defaults().floatForKey(QStringLiteral("FlashLightRadius")), 100.0f);
}

TEST_F(RegisteredDefaultsTest, FloatDefaultsReadBackWidenedThroughTheDoubleAccessor)
{
    delegate.prepareUserDefaults();
    // 0.33 held as a float is 0.33000001311302185 once widened to double, and the double accessor
    // returns exactly that, not 0.33.
    EXPECT_EQ(defaults().doubleForKey(QStringLiteral("ArrowHeadRatio")), 0.33000001311302185);
    delegate.updateArrowHeadRatio();
    // updateArrowHeadRatio carries the same widened value into the live settings unchanged.
    EXPECT_EQ(inkora::liveSettings().arrowHeadRatio, 0.33000001311302185);
}

TEST_F(RegisteredDefaultsTest, RemovingAWrittenKeyBringsTheRegisteredValueBack)
{
    delegate.prepareUserDefaults();
    defaults().setInteger(12, QStringLiteral("UndoSteps"));
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("UndoSteps")), 12);
    defaults().removeObjectForKey(QStringLiteral("UndoSteps"));
    // Removal drops the written 12, and the registered 150 shows again.
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("UndoSteps")), 150);
}

TEST_F(RegisteredDefaultsTest, KeysOutsideTheTableReadZero)
{
    delegate.prepareUserDefaults();
    for (const char *key :
         {"FadeOutTimeKey", "ShowNotificationsKey", "ToolTypeKey", "DissolveModeKey", "SplashMethod", "PenPressure"}) {
        // Not registered, so integerForKey has nothing to fall back on and reads 0.
        EXPECT_FALSE(defaults().registeredDefaults().contains(QString::fromUtf8(key))) << key;
        EXPECT_EQ(defaults().integerForKey(QString::fromUtf8(key)), 0) << key;
    }
}
