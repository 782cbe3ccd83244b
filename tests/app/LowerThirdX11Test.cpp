#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/Backdrop.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Screenshot.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <utility>

namespace {

bool lowerThirdWindowMapped()
{
    return !searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Lower Third$")}).isEmpty();
}

bool isBlue(const QColor &c)
{
    return c.isValid() && c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

bool isWhite(const QColor &c)
{
    return c.isValid() && c.red() > 230 && c.green() > 230 && c.blue() > 230;
}

// The title bar's right part on a 1440 × 900 display, beyond its text: from the top left.
constexpr int kProbeX = 800;
constexpr int kProbeY = 656;

/// A bar of the caption at rest on a 1440 × 900 display with every size factor 1, from the top left: the bar, the
/// text's frame inside it, its type size, its string and colours.
struct Bar
{
    const char *name;
    QRect bar;
    QRect text;
    int fontSize;
    QString string;
    QColor background;
};

bool near(const QColor &a, const QColor &b)
{
    return a.isValid() && std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 &&
           std::abs(a.blue() - b.blue()) < 8;
}

/// The rows of `area` that hold something other than `background`: the letters on a bar.
std::optional<std::pair<int, int>> inkRows(const QImage &shot, const QRect &area, const QColor &background)
{
    std::optional<std::pair<int, int>> rows;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!near(screenshotPixel(shot, x, y), background)) {
                rows = rows ? std::pair(rows->first, y) : std::pair(y, y);
                break;
            }
    return rows;
}

} // namespace

class LowerThirdX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setObject(QStringLiteral("0.000000+0.000000+1.000000+1.000000"),
                           QStringLiteral("LowerThirdTitleBackgroundColor"));
        m_backdrop.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        m_backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
        ASSERT_TRUE(m_backdrop.showOnScreen()); // white under the overlay, so the desktop's colour is known
    }

    void TearDown() override
    {
        if (m_inkora.state() != QProcess::NotRunning) {
            m_inkora.terminate();
            m_inkora.waitForFinished(10000);
        }
        InkoraFixture::TearDown();
    }

    void startInkora()
    {
        (void)MRKOUtils::userDefaults().flush(); // the program reads the file
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
    }

    /// What the program has logged so far.
    QByteArray output()
    {
        m_output += m_inkora.readAllStandardError();
        return m_output;
    }

    // Waits until the pixel matches, for at most `milliseconds`.
    static bool probeUntil(const std::function<bool(const QColor &)> &matches, int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        do {
            if (matches(screenshotPixel(screenshot(), kProbeX, kProbeY)))
                return true;
            QTest::qWait(200);
        } while (!deadline.hasExpired());
        return false;
    }

    Backdrop m_backdrop;
    QProcess m_inkora;
    QByteArray m_output;
};

TEST_F(LowerThirdX11Test, TheCommandShowsTheCaptionAndTakesItAway)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1440, 900));
    startInkora();
    ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); })) << output().constData();
    ASSERT_FALSE(lowerThirdWindowMapped());

    QElapsedTimer sincePress;
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+l")});
    sincePress.start();
    EXPECT_TRUE(probeUntil(isBlue, 20000)) << "the caption comes in and rests";
    EXPECT_TRUE(lowerThirdWindowMapped());

    // It goes by itself; a loaded machine may only make it late.
    EXPECT_TRUE(QTest::qWaitFor([] { return !lowerThirdWindowMapped(); },
                                int(std::max<qint64>(0, 20000 - sincePress.elapsed()))));
    const QColor after = screenshotPixel(screenshot(), kProbeX, kProbeY);
    EXPECT_TRUE(isWhite(after)) << after.name().toStdString();
}

TEST_F(LowerThirdX11Test, WithTheSettingTheCaptionPlaysWhenTheOverlayAppears)
{
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("LowerThirdOnAppear"));
    startInkora();
    ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); })) << output().constData();
    EXPECT_TRUE(probeUntil(isBlue, 6000));
}

// The letters stand wholly inside their bars at the size the layout gives them in pixels: none loses its foot to the
// edge of its text's frame.
TEST_F(LowerThirdX11Test, EveryLetterLiesWhollyInsideItsBar)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1440, 900));
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    defaults.setInteger(10, QStringLiteral("LowerThirdAnimationPreset")); // fades in place: nothing moves
    defaults.setObject(QStringLiteral("1.000000+1.000000+1.000000+1.000000"),
                       QStringLiteral("LowerThirdSubTitleForegroundColor"));
    defaults.setObject(QStringLiteral("0.000000+0.000000+0.000000+1.000000"),
                       QStringLiteral("LowerThirdSubTitleBackgroundColor"));
    startInkora();
    ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); })) << output().constData();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+l")});

    // Title bar (72, 180, 778, 128) with its text (64, 25, 650, 78) at 64; subtitle bar (72, 92, 548, 82) with its
    // text (64, 15, 420, 52) at 42: y up from the display's foot, turned here to rows from its top.
    const Bar bars[] = {
        {"title", QRect(72, 592, 778, 128), QRect(136, 617, 650, 78), 64, QStringLiteral("Your Name"),
         QColor(0, 0, 255)},
        {"subtitle", QRect(72, 726, 548, 82), QRect(136, 741, 420, 52), 42, QStringLiteral("Great Tutorial"),
         QColor(0, 0, 0)},
    };
    // Both bars fully shown: their colour beyond the letters, right of them and over the backdrop's white.
    const auto atRest = [&](const QImage &shot) {
        return near(screenshotPixel(shot, bars[0].bar.right() - 40, bars[0].bar.center().y()), bars[0].background) &&
               near(screenshotPixel(shot, bars[1].bar.right() - 30, bars[1].bar.center().y()), bars[1].background);
    };
    QImage shot;
    QDeadlineTimer deadline(20000);
    do {
        shot = screenshot();
        if (atRest(shot))
            break;
        QTest::qWait(100);
    } while (!deadline.hasExpired());
    ASSERT_TRUE(atRest(shot)) << "the caption shows";

    for (const Bar &bar : bars) {
        SCOPED_TRACE(bar.name);
        // Searched over the whole bar but its rounded ends.
        const int radius = bar.bar.height() / 4;
        const auto rows = inkRows(shot, bar.bar.adjusted(radius, 0, -radius, 0), bar.background);
        ASSERT_TRUE(rows);
        const auto [top, bottom] = *rows;
        QFont type;
        type.setPixelSize(bar.fontSize);
        const double letters = QFontMetricsF(type).tightBoundingRect(bar.string).height();
        std::cout << bar.name << ": ink rows " << top << "-" << bottom << " (" << bottom - top + 1
                  << " high; letters of " << letters << "), text frame rows " << bar.text.top() << "-"
                  << bar.text.bottom() << ", bar rows " << bar.bar.top() << "-" << bar.bar.bottom() << std::endl;
        EXPECT_GT(top, bar.text.top()) << "within the text's frame";
        EXPECT_LT(bottom, bar.text.bottom() - 1) << "no letter cut at the foot of the text's frame";
        EXPECT_NEAR(bottom - top + 1, letters, 3) << "the letters at the type size in pixels";
    }
}

// Opened before the caption comes in, the snapshot panel stays above it.
TEST_F(LowerThirdX11Test, TheSnapshotPanelStaysAboveTheCaption)
{
    startInkora();
    ASSERT_TRUE(showOverlayOnceLaunched([this] { return output(); })) << output().constData();
    const auto windowNamed = [](const char *name) {
        const QList<quint64> found = searchVisibleWindows({QStringLiteral("--name"), QString::fromLatin1(name)});
        return found.isEmpty() ? quint64(0) : found.first();
    };
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("super+s")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return windowNamed("^Snapshots$") != 0; }, 20000)) << output().constData();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+l")});
    ASSERT_TRUE(QTest::qWaitFor(lowerThirdWindowMapped, 20000)) << output().constData();

    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    const auto panel = probe.window(std::uint32_t(windowNamed("^Snapshots$")));
    const auto caption = probe.window(std::uint32_t(windowNamed("^Lower Third$")));
    ASSERT_TRUE(panel && caption);
    EXPECT_GT(panel->stackIndex, caption->stackIndex);
}
