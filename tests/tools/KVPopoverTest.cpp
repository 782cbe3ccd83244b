/*
 * Exercises the one shared colour popover: its fixed panel sizes, how its layout changes with the
 * opacity slider, which colour changes reach the target's action, how the hex and RGB fields turn
 * typed text into a colour, and how it closes. Because the popover is one instance that outlives
 * each test, the fixture points it at a fresh QObject target with an action that counts reports
 * and keeps the reported colour. It anchors showings beside a small widget and closes the popover
 * in TearDown before that widget and the target are destroyed.
 */
#include "tools/KVPopover.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Popover.h"
#include "tests/tools/ToolsFixture.h"
#include "tools/KVColorOpacityView.h"
#include "tools/KVPopoverExtrasController.h"

#include <QApplication>
#include <QPointer>

#include <cmath>

namespace {

double hueOf(const inkora::SrgbColor &color)
{
    double h = 0;
    double s = 0;
    double b = 0;
    inkora::srgbToHsb(color, &h, &s, &b);
    return h;
}

} // namespace

class KVPopoverTest : public ToolsFixture
{
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        // Registered before any test shows a window, so the fixture's log accepts this warning
        // whenever a popover window appears.
        log().expectWarning(QStringLiteral("This plugin does not support propagateSizeHints()"));
        m_client = std::make_unique<QObject>();
        m_anchor = std::make_unique<QWidget>();
        place(*m_anchor, QPoint(10, 10), QSize(30, 30));
    }
    void TearDown() override
    {
        // Closed first, while the anchor widget and the target still exist, so the next test
        // starts from a closed popover.
        KVPopover::sharedPopover().close();
        m_anchor.reset();
        m_client.reset();
        ToolsFixture::TearDown();
    }
    KVPopover &targeted()
    {
        KVPopover &popover = KVPopover::sharedPopover();
        popover.setTarget(m_client.get());
        // The action gets the popover as sender and keeps its opacityColor, so a report carries
        // the alpha the slider set, or 1 without the slider.
        popover.setAction([this](KVPopover &sender) {
            ++m_reports;
            m_reported = sender.opacityColor();
        });
        return popover;
    }
    void show(KVPopover &popover)
    {
        // The rect is the anchor's whole 30 by 30 area, and the popover opens off its MaxX edge.
        popover.showRelativeToRect(QRectF(0, 0, 30, 30), m_anchor.get(), platform::RectEdge::MaxX);
    }
    void enterHex(const QString &text)
    {
        KVPopoverExtrasController &extras = *KVPopover::sharedPopover().extras();
        // The text is set first and hexAction then runs on it, as a committed entry would.
        extras.hex()->setText(text);
        extras.hexAction();
    }

    std::unique_ptr<QObject> m_client;
    std::unique_ptr<QWidget> m_anchor;
    int m_reports = 0;
    inkora::SrgbColor m_reported;
};

TEST_F(KVPopoverTest, OneInstanceWithPickerFieldsAndSlider)
{
    KVPopover &popover = KVPopover::sharedPopover();
    EXPECT_EQ(&popover, &KVPopover::sharedPopover());
    // The wheel is 246 square and the fields strip is 246 by 48; these sizes set the window
    // heights checked in the layout test.
    EXPECT_EQ(popover.pickerView()->size(), QSize(246, 246));
    EXPECT_EQ(popover.extras()->view()->size(), QSize(246, 48));
    EXPECT_EQ(popover.opacityView()->size(), QSize(226, 16));
    EXPECT_EQ(popover.extras()->hex()->geometry(), QRect(15, 10, 74, 20));
    EXPECT_EQ(popover.extras()->red()->geometry(), QRect(105, 10, 36, 20));
    EXPECT_EQ(popover.popover().behavior(), platform::Popover::SemiTransient);
}

TEST_F(KVPopoverTest, LayoutFollowsTheWishForOpacityAtEachShowing)
{
    KVPopover &popover = targeted();
    popover.setWantsOpacity(true);
    show(popover);
    // The height is 318 = 246 wheel + 24 opacity row + 48 fields, and the fields sit below the
    // opacity row at y 270.
    EXPECT_EQ(popover.popover().window()->size(), QSize(246, 318));
    EXPECT_EQ(popover.extras()->view()->geometry(), QRect(0, 270, 246, 48));
    EXPECT_EQ(popover.opacityView()->parentWidget()->geometry(), QRect(0, 246, 246, 24));
    EXPECT_TRUE(popover.opacityView()->isVisible());

    popover.close();
    // Closing clears both wishes, so each showing has to ask for the slider and for mouse-up
    // actions again.
    EXPECT_FALSE(popover.wantsOpacity());
    EXPECT_FALSE(popover.sendActionOnMouseUp());
    show(popover);
    // Without the opacity row the height is 246 + 48 = 294, and the fields move up to y 246.
    EXPECT_EQ(popover.popover().window()->size(), QSize(246, 294));
    EXPECT_EQ(popover.extras()->view()->geometry(), QRect(0, 246, 246, 48));
    EXPECT_FALSE(popover.opacityView()->isVisible());
}

TEST_F(KVPopoverTest, ProgramColourIsNotReportedButPicksAre)
{
    KVPopover &popover = targeted();
    show(popover);
    // A colour set by the program is not reported, but it still updates the hex field.
    popover.setColor(inkora::SrgbColor(0, 0, 1, 1));
    EXPECT_EQ(m_reports, 0);
    EXPECT_EQ(popover.colorSource(), KPColorSourceProgram);
    EXPECT_EQ(popover.extras()->hex()->text(), QStringLiteral("0000FF"));

    // 123 is the centre of the 246-point wheel, so this press lands 93 points right of it; the
    // reported hue is 0, or 1 after wrapping, which std::remainder folds to 0.
    popover.pickerView()->mouseDownAt(QPointF(123 + 93, 123));
    EXPECT_EQ(m_reports, 1);
    EXPECT_EQ(m_reported, popover.color());
    EXPECT_NEAR(std::remainder(hueOf(m_reported), 1.0), 0, 1e-6);

    // A target that is gone is not told.
    m_client.reset();
    // This press straight below the centre would otherwise be reported; the count stays at 1.
    popover.pickerView()->mouseDownAt(QPointF(123, 123 + 93));
    EXPECT_EQ(m_reports, 1);
}

TEST_F(KVPopoverTest, WithoutSliderOpacityIsOne)
{
    KVPopover &popover = targeted();
    popover.setWantsOpacity(true);
    popover.setColor(inkora::SrgbColor(1, 0, 0, 0.3));
    // While the slider is wanted, the alpha of the set colour becomes the opacity.
    EXPECT_DOUBLE_EQ(popover.opacity(), 0.3);
    EXPECT_DOUBLE_EQ(popover.opacityColor().alpha(), 0.3);
    popover.setWantsOpacity(false);
    // With the slider off, both readings give 1 even though the stored value is still 0.3.
    EXPECT_DOUBLE_EQ(popover.opacity(), 1);
    EXPECT_DOUBLE_EQ(popover.opacityColor().alpha(), 1);
    popover.setOpacity(0.2);
    // setOpacity with the slider off leaves the slider at the earlier 0.3.
    EXPECT_DOUBLE_EQ(popover.opacityView()->opacity(), 0.3);
}

TEST_F(KVPopoverTest, HexEntryIsNormalisedAndGreyKeepsTheHue)
{
    KVPopover &popover = targeted();
    // Starts from a saturated hue of 0.4, so a later grey can be checked for keeping a hue.
    popover.setColor(inkora::srgbColorWithHsb(0.4, 1, 1, 1));
    const struct
    {
        const char *typed;
        const char *shown;
    } rows[] = {{"F80", "FF8800"},   {"F8", "F80000"},      {"FF8800AA", "FF8800"},
                {"", "000000"},      {"#BFBFBF", "000000"}, {"xyz", "000000"},
                {"12345", "123450"}, {"fff", "FFFFFF"},     {"\u00C5\u030A\u030A", "000000"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        enterHex(QString::fromUtf8(row.typed));
        EXPECT_EQ(popover.extras()->hex()->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(popover.colorSource(), KPColorSourceHexField);
    }
    // Black and white carry no hue: the ring keeps the last chromatic one.
    enterHex(QStringLiteral("F80"));
    enterHex(QString());
    // F80 is (255, 136, 0): its hue is (136 / 255) / 6 ≈ 0.0889, and the hue stays there after the
    // empty entry gives black.
    EXPECT_NEAR(hueOf(popover.color()), 0.0889, 1e-3); // F80's orange
    EXPECT_NEAR(popover.pickerView()->lastValidHue(), hueOf(popover.color()), 1e-3);
}

TEST_F(KVPopoverTest, ComponentFieldsClampAndShowTheClampedValue)
{
    KVPopover &popover = targeted();
    KVPopoverExtrasController &extras = *popover.extras();
    extras.red()->setText(QStringLiteral("300"));
    extras.green()->setText(QStringLiteral("-5"));
    extras.blue()->setText(QStringLiteral("abc"));
    // One field's action reads all three fields: 300 clamps to 255, -5 to 0, and "abc" counts as
    // 0, giving FF0000 with one report.
    extras.redAction();
    EXPECT_EQ(extras.red()->text(), QStringLiteral("255"));
    EXPECT_EQ(extras.green()->text(), QStringLiteral("0"));
    EXPECT_EQ(extras.blue()->text(), QStringLiteral("0"));
    EXPECT_EQ(extras.hex()->text(), QStringLiteral("FF0000"));
    EXPECT_EQ(popover.colorSource(), KPColorSourceRgbFields);
    EXPECT_EQ(m_reports, 1);

    extras.green()->setText(QStringLiteral("128"));
    extras.greenAction();
    // 128 is 0x80, so the hex becomes FF8000, and the second commit makes a second report.
    EXPECT_EQ(extras.hex()->text(), QStringLiteral("FF8000"));
    EXPECT_EQ(m_reports, 2);
}

TEST_F(KVPopoverTest, ShowingTakesTheKeyboardAndTheCloseButtonCloses)
{
    KVPopover &popover = targeted();
    bool opening = false;
    QObject::connect(&popover.popover(), &platform::Popover::didShow, m_client.get(),
                     [&] { opening = popover.opening(); });
    show(popover);
    EXPECT_TRUE(opening);
    EXPECT_FALSE(popover.opening());
    EXPECT_TRUE(popover.isShown());
    EXPECT_TRUE(popover.popover().takesKeyboardFocus());

    int closed = 0;
    // The callback is tied to the target object; the close button must call it exactly once.
    popover.setDelegate(m_client.get(), [&closed] { ++closed; });
    MRKOSmallButton &close = *popover.pickerView()->pickerCloseButton();
    press(close, QPoint(8, 8));
    release(close, QPoint(8, 8));
    EXPECT_FALSE(popover.isShown());
    EXPECT_EQ(closed, 1);
}

// A first-time tip open when the wheel opens would cover part of it: it goes.
TEST_F(KVPopoverTest, OpeningTheWheelClosesAnOpenTip)
{
    // The first-time key is removed so the call below actually opens the tip.
    MRKOUtils::userDefaults().removeObjectForKey(QStringLiteral("MagnifyFlashLightFirstTime"));
    MRKOUtils::magnifyFlashLightToolTipWithView(m_anchor.get());
    const QPointer<platform::Popover> tip = MRKOUtils::currentToolTipPopover();
    ASSERT_TRUE(tip && tip->isShown());

    show(targeted());
    EXPECT_FALSE(tip && tip->isShown());
    EXPECT_TRUE(KVPopover::sharedPopover().isShown());
}
