/*
 * Starts the real program with a settings file written by a Python plistlib script, waits for its
 * launch line in the merged output, brings up the overlay, then drives the pointer with xdotool. A
 * click on the Rectangle button is confirmed through the stored ToolTypeKey turning 2, and a drag
 * is confirmed by screenshots: the four edge midpoints must change while the centre stays as it
 * was. Pixels are compared within a five-by-five neighbourhood, and TearDown terminates the
 * program if a test left it running.
 */
#include "tests/support/InkoraFixture.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

/// Whether any pixel within two pixels of (x, y) differs from the same pixel of `before`.
bool changedNear(const QImage &before, const QImage &after, int x, int y)
{
    // Offsets run from -2 to 2 on both axes, 25 pixels in all, and the first difference found ends
    // the search.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (screenshotPixel(before, x + dx, y + dy) != screenshotPixel(after, x + dx, y + dy))
                return true;
        }
    }
    return false;
}

} // namespace

// The real program under the test's X server: the tool panel comes up with the overlay and its buttons choose the
// tool that a drag then draws with.
class ToolPanelX11Test : public InkoraFixture
{
protected:
    void TearDown() override
    {
        // Only a still-running program is terminated, so a failed assertion does not leave a
        // process behind for the next test.
        if (m_inkora.state() != QProcess::NotRunning) {
            m_inkora.terminate();
            m_inkora.waitForFinished(20000);
        }
        InkoraFixture::TearDown();
    }

    [[nodiscard]] static QString settingsFile()
    {
        // writeSettings and storedInteger both build their path here, so the test writes and reads
        // one and the same file.
        return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
               QStringLiteral("/com.Inkora.Inkora/com.Inkora.Inkora.plist");
    }

    /// Freeze mode, so that the drawing stays; Super+Alt+D shows the overlay.
    static void writeSettings()
    {
        // The directory must exist before the script opens the file for writing.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
        // The file path reaches the script as sys.argv[1]; ToolTypeKey starts at 0 so that the
        // click's change to 2 can be seen.
        const PythonResult result = runPythonOnData(
            QByteArray(), settingsFile(),
            QStringLiteral(
                "import plistlib, sys\n"
                "settings = {'FirstTimeRun': True, 'StatusBarIndicationFirstTime': True, 'ToolTypeKey': 0, "
                "'DissolveModeKey': 1,\n"
                "            'AllToolsThicknessKey': 5, 'ShortcutActivate': 'cnVuSW5rb3JhOiw3ODY0MzIsMiww'}\n"
                "with open(sys.argv[1], 'wb') as f:\n"
                "    plistlib.dump(settings, f, fmt=plistlib.FMT_BINARY)\n"
                "print('written')\n"));
        ASSERT_TRUE(result.ok) << qPrintable(result.error);
    }

    [[nodiscard]] qint64 storedInteger(const char *key) const
    {
        // The key's value is printed, or -1 when the key is missing, and the result is -2 when the
        // script fails or prints nothing.
        const PythonResult result = runPythonOnData(QByteArray(), home() + QStringLiteral("/scratch.py"),
                                                    QStringLiteral("import plistlib, sys\n"
                                                                   "with open('%1', 'rb') as f:\n"
                                                                   "    print(plistlib.load(f).get('%2', -1))\n")
                                                        .arg(settingsFile(), QLatin1String(key)));
        return result.ok && !result.lines.isEmpty() ? result.lines.first().toLongLong() : -2;
    }

    void start()
    {
        // Merged channels let a single readAll gather both streams for the launch-line search and
        // the failure messages.
        m_inkora.setProcessChannelMode(QProcess::MergedChannels);
        m_inkora.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_inkora.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen("finishAppLaunching"); }, 60000)) << m_output.constData();
    }

    QByteArray output()
    {
        // readAll consumes the process buffer, so output is kept in m_output, and a line split
        // across two reads still matches in seen.
        m_output += m_inkora.readAll();
        return m_output;
    }
    bool seen(const char *line) { return output().contains(line); }

    // QProcess::execute blocks until xdotool exits, and its exit code is ignored.
    static void xdotool(const QStringList &arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); }
    static void moveTo(int x, int y) { xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)}); }

    QProcess m_inkora;
    QByteArray m_output;
};

TEST_F(ToolPanelX11Test, RectangleButtonMakesADragDrawARectangle)
{
    writeSettings();
    start();
    const QImage before = screenshot();
    ASSERT_FALSE(before.isNull());

    // The panel: 60 x 446 at the left edge, its bottom 341 points above the 900-pixel display's bottom; the
    // Rectangle button's centre lies 124 pixels below its top. Its first showing may take long on a busy machine.
    const int rectangleX = 30;
    // 900 - 341 - 446 + 124 = 237, and x 30 is the middle of the 60-pixel-wide panel.
    const int rectangleY = 900 - 341 - 446 + 124;
    // The second check succeeds once pixels at the button differ from the screenshot taken before
    // the overlay, meaning the panel is drawn there.
    ASSERT_TRUE(showOverlayOnceLaunched([&] { return output(); },
                                        [&] { return changedNear(before, screenshot(), rectangleX, rectangleY); }))
        << "the panel did not come up\n"
        << m_output.constData();
    moveTo(rectangleX, rectangleY);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    // Polled for up to 20 seconds; -1 or -2 from storedInteger simply keeps it waiting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedInteger("ToolTypeKey") == 2; }, 20000))
        << "ToolTypeKey " << storedInteger("ToolTypeKey") << "\n"
        << m_output.constData();

    moveTo(400, 300);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // Twenty steps of (20, 15) end at (800, 600), so the rectangle spans 400..800 by 300..600,
    // with edge midpoints (600, 300), (400, 450), (800, 450), (600, 600) and centre (600, 450).
    for (int step = 1; step <= 20; ++step)
        moveTo(400 + step * 20, 300 + step * 15);
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    QImage after;
    // after keeps the last polled screenshot, so the centre check below uses the same image the
    // edges passed on.
    const bool edges = QTest::qWaitFor(
        [&] {
            after = screenshot();
            return changedNear(before, after, 600, 300) && changedNear(before, after, 400, 450) &&
                   changedNear(before, after, 800, 450) && changedNear(before, after, 600, 600);
        },
        20000);
    EXPECT_TRUE(edges) << "the rectangle's four edges";
    EXPECT_EQ(screenshotPixel(after, 600, 450), screenshotPixel(before, 600, 450)) << "its inside is not painted";
}
