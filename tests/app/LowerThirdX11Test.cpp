#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "tests/support/Backdrop.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Screenshot.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <functional>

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
