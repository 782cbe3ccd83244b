/*
 * Drives the real program through its quick tour from the outside with xdotool, on a private
 * session bus. It watches the program through window searches, an X window probe, screenshots and
 * the program's snapshot database. startIntoTheTour must run first: it launches the program with
 * merged output, steps through the welcome window's pages, and waits for the tour and for the tool
 * bar to have the keyboard. The expect methods then page on with Right and check that the keyboard
 * returns to the tool bar after each step. press and drag wait for the program to go idle after
 * each input, so the next check sees its effect. quit also runs on destruction.
 */
#include "tests/app/QuickTourProgram.h"

#include "tests/support/OverlayProbe.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>

namespace {

// The tool bar is recognised among the program's windows by lying at x 0 with this height, both in
// toolBarShown and in toolBarHasTheKeyboard.
constexpr int kToolBarHeight = 446; // points, the tool bar without its options side panel or with it

// Returns the first matching window's id as a decimal string, or an empty string while no such
// window is visible; the caller keeps waiting on the empty string.
QString welcomeWindow()
{
    const QList<quint64> windows =
        searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Welcome to Inkora$")});
    return windows.isEmpty() ? QString() : QString::number(windows.first());
}

} // namespace

QuickTourProgram::~QuickTourProgram()
{
    quit();
}

QByteArray QuickTourProgram::output()
{
    // readAll returns only what arrived since the last read, so the output is appended to keep
    // everything the program has printed so far.
    m_output += m_program.readAll();
    return m_output;
}

bool QuickTourProgram::startIntoTheTour()
{
    // Failing here returns before any process is started, so nothing is left running.
    if (!m_bus.isRunning() || !m_probe.isConnected())
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    m_program.setProcessEnvironment(env);
    // With merged channels, output() also carries what the program writes to stderr.
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.start(QStringLiteral(INKORA_PROGRAM), {});
    if (!m_program.waitForStarted(10000))
        return false;
    QString welcome;
    // The lambda assigns the found id as it checks, so welcome holds that window once the wait
    // succeeds.
    if (!QTest::qWaitFor([&] { return !(welcome = welcomeWindow()).isEmpty(); }, 60000))
        return false;
    // Four pages on, and Space on the last one starts the tour.
    for (const QString &key : {QStringLiteral("Return"), QStringLiteral("Return"), QStringLiteral("Return"),
                               QStringLiteral("Return"), QStringLiteral("space")}) {
        // The welcome window is focused again before each key, and --sync waits for the focus, so
        // the key goes to that window.
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), welcome});
        press(key);
    }
    // The tour only counts as started once its window shows and the tool bar also holds the
    // keyboard.
    return QTest::qWaitFor([this] { return tourShown(); }, 30000) && waitForTheToolBarsKeyboard();
}

void QuickTourProgram::press(const QString &key)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key});
    waitUntilIdle(m_program.processId());
}

void QuickTourProgram::drag(QPoint from, QPoint to)
{
    QStringList arguments = {QStringLiteral("mousemove"), QStringLiteral("--sync"),    QString::number(from.x()),
                             QString::number(from.y()),   QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 10; ++step) {
        // Ten even steps: from (500,150) to (800,220), step 1 moves to (530,157).
        const QPoint p = from + (to - from) * step / 10;
        arguments << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(p.x())
                  << QString::number(p.y());
    }
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess::execute(QStringLiteral("xdotool"), arguments);
    waitUntilIdle(m_program.processId());
}

void QuickTourProgram::expectEveryPageKeepsTheKeyboard()
{
    // Twenty Right presses walk every page; the last one must end the tour, as checked after the
    // loop.
    constexpr int kPages = 20;
    for (int page = 0; page < kPages; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(tourShown()) << output().constData();
        // The colour wheel's page hands the keyboard to its popover and then back.
        ASSERT_TRUE(waitForTheToolBarsKeyboard()) << "the keyboard went to " << focusedWindowName().toStdString();
        // On the brush's page, the drag leaves the one drawing that snapshotsInRoll expects to
        // find after quit.
        if (page == 1) // the brush's page: a stroke across the top of the display, away from the texts
            drag(QPoint(500, 150), QPoint(800, 220));
        press(QStringLiteral("Right"));
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return !tourShown(); }, 10000)) << "the last page's Right ends the tour";
    EXPECT_TRUE(overlayShown());
    EXPECT_TRUE(toolBarShown());
    EXPECT_TRUE(waitForTheToolBarsKeyboard()) << "the keyboard went to " << focusedWindowName().toStdString();
    press(QStringLiteral("Escape"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !overlayShown(); }, 10000)) << "Escape reaches the tool bar";
    quit();
    // This is read after quit, so it sees what the program left in its store when it ended.
    EXPECT_EQ(snapshotsInRoll(), 1) << "the drawing, and not the samples of the pages after it";
}

void QuickTourProgram::expectAClickedTextTakesWhatIsTyped()
{
    // Four Right presses from the first page land on page index 4, the text page.
    constexpr int kTextPage = 4;
    for (int page = 0; page < kTextPage; ++page) {
        ASSERT_TRUE(waitForTheToolBarsKeyboard()) << "the keyboard went to " << focusedWindowName().toStdString();
        press(QStringLiteral("Right"));
    }
    ASSERT_TRUE(waitForTheToolBarsKeyboard()) << "the keyboard went to " << focusedWindowName().toStdString();

    // A click at the top of the display, away from the texts; the text grows to the right of and above it.
    const QRect box(680, 100, 400, 110);
    // The click at (700,200) falls inside box (680 to 1079 across, 100 to 209 down), where the
    // typed text is expected to grow.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("700"),
                       QStringLiteral("200"), QStringLiteral("click"), QStringLiteral("1")});
    waitUntilIdle(m_program.processId());
    // The tour's window is activated for the editor once X has mapped what it asked for: typed before, the letters
    // would go to the tool bar as its keys.
    ASSERT_TRUE(QTest::qWaitFor([this] { return focusedWindowName() == QLatin1String("Inkora Quick Tour"); }, 20000))
        << "the text's editor has the keyboard, not " << focusedWindowName().toStdString();
    // The area is captured after the editor has the keyboard but before typing, so any change is
    // the typed letters.
    const QImage before = screenshot().copy(box);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("WWW")});
    waitUntilIdle(m_program.processId());
    int changed = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage typed = screenshot().copy(box);
            changed = 0;
            for (int y = 0; y < before.height() && y < typed.height(); ++y)
                for (int x = 0; x < before.width() && x < typed.width(); ++x)
                    changed += before.pixel(x, y) != typed.pixel(x, y);
            // More than 500 changed pixels counts as three letters drawn; a few stray pixels would
            // not pass.
            return changed > 500;
        },
        20000))
        << "the typed letters show: " << changed << " pixels changed";

    // Return must end the text's editing and hand the keyboard back to the tool bar, as the next
    // line checks.
    press(QStringLiteral("Return"));
    EXPECT_TRUE(waitForTheToolBarsKeyboard()) << "the keyboard went to " << focusedWindowName().toStdString();
    // The remaining pages bring the total to the same twenty Right presses as
    // expectEveryPageKeepsTheKeyboard.
    constexpr int kPagesAfter = 20 - kTextPage;
    for (int page = 0; page < kPagesAfter; ++page) {
        SCOPED_TRACE(page);
        EXPECT_TRUE(tourShown());
        ASSERT_TRUE(waitForTheToolBarsKeyboard()) << "the keyboard went to " << focusedWindowName().toStdString();
        press(QStringLiteral("Right"));
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return !tourShown(); }, 10000)) << "the last page's Right ends the tour";
}

bool QuickTourProgram::tourShown()
{
    return !searchVisibleWindows({QStringLiteral("--name"), QStringLiteral("^Inkora Quick Tour$")}).isEmpty();
}

bool QuickTourProgram::overlayShown()
{
    // The overlay is recognised as a mapped window of the program that exactly covers the primary
    // screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const std::vector<XcbWindowProbe::Window> windows = m_probe.mappedWindowsOfProcess(m_program.processId());
    return std::any_of(windows.begin(), windows.end(),
                       [&screen](const XcbWindowProbe::Window &w) { return w.geometry == screen; });
}

bool QuickTourProgram::toolBarShown()
{
    const std::vector<XcbWindowProbe::Window> windows = m_probe.mappedWindowsOfProcess(m_program.processId());
    return std::any_of(windows.begin(), windows.end(), [](const XcbWindowProbe::Window &w) {
        return w.geometry.x() == 0 && w.geometry.height() == kToolBarHeight;
    });
}

quint64 QuickTourProgram::focusedWindow()
{
    // If the output does not parse as a number, toULongLong gives 0.
    return runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

bool QuickTourProgram::keyboardIsOurs()
{
    const QString pid =
        runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), QString::number(focusedWindow())})
            .trimmed();
    // Both process ids are compared as decimal strings.
    return pid == QString::number(m_program.processId());
}

bool QuickTourProgram::toolBarHasTheKeyboard()
{
    // An empty result means the probe has no such window, and the check fails.
    const std::optional<XcbWindowProbe::Window> focused = m_probe.window(std::uint32_t(focusedWindow()));
    return keyboardIsOurs() && focused && focused->geometry.x() == 0 && focused->geometry.height() == kToolBarHeight;
}

bool QuickTourProgram::waitForTheToolBarsKeyboard()
{
    return QTest::qWaitFor([this] { return toolBarHasTheKeyboard(); }, 20000);
}

QString QuickTourProgram::focusedWindowName()
{
    return runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(focusedWindow())})
        .trimmed();
}

void QuickTourProgram::quit()
{
    // Returns at once if the program is not running, so an explicit quit followed by the
    // destructor's quit does no harm.
    if (m_program.state() == QProcess::NotRunning)
        return;
    // SIGTERM gives the program a chance to end on its own; the kill comes only after 60 seconds.
    signalProgram(m_program, SIGTERM);
    if (!m_program.waitForFinished(60000))
        m_program.kill();
    (void)output();
}

int QuickTourProgram::snapshotsInRoll()
{
    const QString store = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/com.Inkora.Inkora/Sequences.db");
    // A missing store counts as no snapshots at all.
    if (!QFile::exists(store))
        return 0;
    bool ok = false;
    const int count =
        runForOutput(QStringLiteral("sqlite3"),
                     {store, QStringLiteral("SELECT count(*) FROM snap_info JOIN sequence ON sequence.id = sequence_id "
                                            "WHERE parent_folder = 'Snapshots';")})
            .trimmed()
            .toInt(&ok);
    // Returning -1 when sqlite3's output does not parse keeps a failed query apart from a real
    // count of zero.
    return ok ? count : -1;
}
