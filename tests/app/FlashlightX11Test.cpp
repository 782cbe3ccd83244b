#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/Backdrop.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

int grey(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y));
}

} // namespace

class FlashlightX11Test : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun"));
        MRKOUtils::userDefaults().setBool(true,
                                          QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        m_backdrop.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        m_backdrop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

    void TearDown() override
    {
        if (m_inkora.state() != QProcess::NotRunning) {
            m_inkora.terminate();
            m_inkora.waitForFinished(10000);
        }
        InkoraFixture::TearDown();
    }

    void showBackdrop(bool stripes)
    {
        m_backdrop.stripes = stripes;
        ASSERT_TRUE(m_backdrop.showOnScreen());
    }

    void startInkora()
    {
        (void)MRKOUtils::userDefaults().flush(); // the program reads the file
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
    }

    // Types the keys once and waits until the screen shows what is asked. The overlay shows only after the launch
    // completed and the program grabbed its keys; a second press would undo what a slow first one does.
    bool typeUntil(const QString &keys, const std::function<bool(const QImage &)> &shown)
    {
        return xdotool({QStringLiteral("key"), keys}) && waitFor([&] { return shown(screenshot()); });
    }

    /// What the program has logged so far.
    QByteArray output()
    {
        m_output += m_inkora.readAllStandardError();
        return m_output;
    }

    bool showOverlay()
    {
        return showOverlayOnceLaunched([this] { return output(); });
    }

    Backdrop m_backdrop;
    QProcess m_inkora;
    QByteArray m_output;
};

TEST_F(FlashlightX11Test, TheFlashlightShadesAllButTheHoleAndTheWheelGrowsIt)
{
    showBackdrop(false);
    startInkora();
    ASSERT_TRUE(showOverlay()) << output().constData();
    EXPECT_TRUE(movePointer({400, 300}));

    ASSERT_TRUE(
        typeUntil(QStringLiteral("grave"), [](const QImage &s) { return !s.isNull() && grey(s, 600, 300) < 200; }));
    const QImage shot = screenshot();
    EXPECT_EQ(grey(shot, 400, 300), 255) << "the hole shows the window below";
    EXPECT_NEAR(grey(shot, 600, 300), 128, 8) << "half-black shade";

    for (int notch = 0; notch < 3; ++notch)
        EXPECT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    ASSERT_TRUE(waitFor([] { return grey(screenshot(), 400 + 110, 300) == 255; })) << "the hole grew";

    m_inkora.terminate();
    ASSERT_TRUE(m_inkora.waitForFinished(10000));
    QFile plist(home() + QStringLiteral("/config/com.Inkora.Inkora/com.Inkora.Inkora.plist"));
    ASSERT_TRUE(plist.open(QIODevice::ReadOnly));
    const PythonResult read = runPythonOnData(
        plist.readAll(), home() + QStringLiteral("/copy.plist"),
        QStringLiteral("import plistlib,sys\nprint(plistlib.load(open(sys.argv[1],'rb'))['FlashLightRadius'])"));
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.lines, QStringList{QStringLiteral("112.0")});
}

TEST_F(FlashlightX11Test, TheMagnifierDoublesStripesInTheHole)
{
    MRKOUtils::userDefaults().setDouble(2, QStringLiteral("MagnifyScale"));
    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("MagnifyMethod"));
    showBackdrop(true);
    startInkora();
    ASSERT_TRUE(showOverlay());
    EXPECT_TRUE(movePointer({402, 300}));

    // Runs of 8 equal pixels along a row inside the hole once the glass has zoomed in.
    const auto doubled = [](const QImage &s) {
        return !s.isNull() && grey(s, 700, 300) < 200 && longestRun(s, 300, 340, 460, 128) >= 7;
    };
    EXPECT_TRUE(typeUntil(QStringLiteral("grave"), doubled));
    const QImage shot = screenshot();
    EXPECT_NEAR(longestRun(shot, 300, 340, 460, 128), 8, 1) << "stripes twice as wide in the hole";
    EXPECT_EQ(longestRun(shot, 300, 700, 800, 64), 4) << "unmagnified under the shade";
}

// No window below and no published picture: the compositing manager paints the desktop in a colour of its own, and
// the glass, which covers all of the desktop it captures, shows that colour, not black.
TEST_F(FlashlightX11Test, TheMagnifierShowsABareDesktopInTheColourTheScreenShows)
{
    MRKOUtils::userDefaults().setDouble(2, QStringLiteral("MagnifyScale"));
    MRKOUtils::userDefaults().setInteger(0, QStringLiteral("MagnifyMethod"));
    // What the test before left on this display may still show until the compositing manager repaints: the
    // desktop is what two screenshots in a row agree on.
    int desktop = -1;
    ASSERT_TRUE(waitFor([&] {
        const QImage shot = screenshot();
        const int now = shot.isNull() ? -1 : grey(shot, 400, 300);
        const bool settled = now == desktop;
        desktop = now;
        return settled && desktop > 40;
    })) << "a desktop too dark to tell from black: "
        << desktop;
    startInkora();
    ASSERT_TRUE(showOverlay());
    EXPECT_TRUE(movePointer({400, 300}));

    ASSERT_TRUE(typeUntil(QStringLiteral("grave"),
                          [&](const QImage &s) { return !s.isNull() && grey(s, 700, 300) < desktop - 30; }));
    EXPECT_TRUE(waitFor([&] {
        const QImage s = screenshot();
        return !s.isNull() && std::abs(grey(s, 400, 300) - desktop) <= 3;
    })) << grey(screenshot(), 400, 300)
        << " in the glass for " << desktop;
}

TEST_F(FlashlightX11Test, TheWhiteboardCommandWhitensAndItsCloseButtonEndsIt)
{
    MRKOUtils::userDefaults().setInteger(2, QStringLiteral("WhiteBoardColor")); // black over a white window
    showBackdrop(false);
    startInkora();
    ASSERT_TRUE(showOverlay());
    EXPECT_TRUE(movePointer({700, 500}));

    ASSERT_TRUE(
        typeUntil(QStringLiteral("ctrl+w"), [](const QImage &s) { return !s.isNull() && grey(s, 1000, 800) == 0; }));
    EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("12"),
                         QStringLiteral("12"), QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([] { return grey(screenshot(), 1000, 800) == 255; })) << "closed";
}

TEST_F(FlashlightX11Test, AQuarterLayoutCoversTheTopLeftQuarterOnly)
{
    MRKOUtils::userDefaults().setInteger(2, QStringLiteral("WhiteBoardColor"));
    MRKOUtils::userDefaults().setInteger(5, QStringLiteral("wb_0"));
    showBackdrop(false);
    startInkora();
    ASSERT_TRUE(showOverlay());
    ASSERT_TRUE(
        typeUntil(QStringLiteral("ctrl+w"), [](const QImage &s) { return !s.isNull() && grey(s, 300, 200) == 0; }));
    const QImage shot = screenshot();
    EXPECT_EQ(grey(shot, 1000, 200), 255);
    EXPECT_EQ(grey(shot, 300, 700), 255);
    EXPECT_EQ(grey(shot, 1000, 700), 255);
}
