/*
 * Drives the real program's options from outside. Helpers send pointer moves and keys through
 * xdotool and read or write its binary plist settings through Python. OptionsReplica builds the
 * same options window offscreen in this process, to measure where a sidebar row or control lies in
 * panel coordinates and how many wheel notches, down then right, bring a control into view.
 * OptionsProgram starts the program on a private session bus, finds its tool panel among its
 * visible windows by size alone, and replays those measurements; scrollBack undoes each scroll so
 * the next target starts from the top-left again.
 */
#include "tests/support/OptionsProgram.h"

#include "app/AppDelegate.h"
#include "settings/MRKOOptionsController.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/OptionsSidebar.h"
#include "tests/support/AccessibleTexts.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/Processes.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"
#include "tools/MRKOTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <csignal>
#include <utility>

namespace {

constexpr int kToolViewWidth = int(MRKOTools::kToolViewWidth);
constexpr int kPanelHeight = int(MRKOTools::kToolViewHeight);
// The options part's width, sidebar plus content: with the options open the panel window is this
// much wider than the tool view alone, which is how panelFrame and openOptions recognise it.
constexpr int kOptionsWidth = int(MRKOOptionsController::kSidebarWidth + MRKOOptionsController::kContentWidth);
// The options button's centre in the tool panel: its frame is (20, 2, 20, 20), y up in the 60 x 446 panel.
const QPoint kOptionsButton(30, kPanelHeight - 12);

// A binary plist under the config home the fixture points XDG_CONFIG_HOME at; both
// writeProgramSettings and storedValue go through this path.
QString settingsFile()
{
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
           QStringLiteral("/com.Inkora.Inkora/com.Inkora.Inkora.plist");
}

// The pane itself when it is a scroll area, else the first scroll area found among its children,
// or null for a null pane.
QScrollArea *scrollAreaOf(QWidget *pane)
{
    if (auto *area = qobject_cast<QScrollArea *>(pane))
        return area;
    return pane ? pane->findChild<QScrollArea *>() : nullptr;
}

// The --sync move waits until the pointer has arrived before the commands in `then` run in the
// same xdotool call; an empty `then` only moves the pointer.
bool xdotoolAt(QPoint screen, const QStringList &then)
{
    return xdotool(QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(screen.x()),
                               QString::number(screen.y())} +
                   then);
}

} // namespace

// Space-separated key names, such as "Down Down Right", become separate xdotool key arguments,
// sent 150 ms apart to whichever window has focus.
bool typeKeys(const QString &sequence)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150")} +
                   sequence.split(QLatin1Char(' ')));
}

// Presses button 1 at `from` and moves in 15 equal steps, 30 ms apart, before releasing. QPoint
// division rounds, and the step is multiplied before dividing, so the last step lands exactly on
// `to`; from (0, 0) to (150, 30), step 5 lands on (50, 10).
bool dragStroke(QPoint from, QPoint to)
{
    QStringList drag{QStringLiteral("mousemove"), QStringLiteral("--sync"),    QString::number(from.x()),
                     QString::number(from.y()),   QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 15; ++step) {
        const QPoint p = from + (to - from) * step / 15;
        drag << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(p.x())
             << QString::number(p.y()) << QStringLiteral("sleep") << QStringLiteral("0.03");
    }
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(drag);
}

// Replaces the whole file rather than merging into it: `pythonEntries` is pasted as further
// entries of the Python dict, such as "'Key': 1", so it must be valid Python after a comma. The
// script writes the path it gets as its first argument.
bool writeProgramSettings(const QString &pythonEntries)
{
    if (!QDir().mkpath(QFileInfo(settingsFile()).path()))
        return false;
    // Past the first-run window and tips; Super+Alt+D shows the overlay whatever the default of the day.
    const PythonResult result =
        runPythonOnData(QByteArray(), settingsFile(),
                        QStringLiteral("import plistlib, sys\n"
                                       "settings = {'FirstTimeRun': True, 'StatusBarIndicationFirstTime': True,\n"
                                       "            'ShortcutActivate': 'cnVuSW5rb3JhOiw3ODY0MzIsMiww', %1}\n"
                                       "with open(sys.argv[1], 'wb') as f:\n"
                                       "    plistlib.dump(settings, f, fmt=plistlib.FMT_BINARY)\n"
                                       "print('written')\n")
                            .arg(pythonEntries));
    return result.ok;
}

// Hands the file's bytes over with a path beside the live file, and the script prints the key's
// value or "absent"; "no file" and "unreadable" mark the other failures, so callers only ever
// compare strings.
QString storedValue(const QString &key)
{
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no file");
    const PythonResult result = runPythonOnData(file.readAll(), settingsFile() + QStringLiteral(".copy"),
                                                QStringLiteral("import plistlib, sys\n"
                                                               "with open(sys.argv[1], 'rb') as f:\n"
                                                               "    print(plistlib.load(f).get('%1', 'absent'))\n")
                                                    .arg(key));
    return result.ok && !result.lines.isEmpty() ? result.lines.first() : QStringLiteral("unreadable");
}

// ---- OptionsReplica ----

OptionsReplica::OptionsReplica(int row)
{
    // The delegate prepares its user defaults before the options window exists. The window is
    // never put on screen, is sized like the options part of the open panel and has `row`
    // selected; processEvents lets the row's pane lay out before anything is measured.
    m_delegate = std::make_unique<AppDelegate>();
    m_delegate->prepareUserDefaults();
    m_options = std::make_unique<MRKOOptionsController>();
    m_options->setAttribute(Qt::WA_DontShowOnScreen);
    m_options->resize(kOptionsWidth, kPanelHeight);
    m_options->show();
    m_options->selectRow(row);
    QCoreApplication::processEvents();
}

OptionsReplica::~OptionsReplica()
{
    // Teardown runs in reverse of construction, with the shared preferences controller deleted,
    // when one was made, between the window and the delegate.
    m_options.reset();
    if (MRKOPreferencesViewController::hasSharedController())
        delete &MRKOPreferencesViewController::sharedController();
    m_delegate.reset();
}

QWidget *OptionsReplica::pane() const
{
    return m_options->shownPane();
}

QWidget *OptionsReplica::control(const QString &name) const
{
    return pane() ? pane()->findChild<QWidget *>(name) : nullptr;
}

OptionsReplica::RowControl OptionsReplica::rowControl(int row, const QString &name)
{
    // A throwaway replica: only the row's point and the control's notch counts and point survive
    // this call.
    OptionsReplica replica(row);
    return {replica.rowPoint(row), replica.target(replica.control(name))};
}

QPoint OptionsReplica::rowPoint(int row) const
{
    // The row's centre, taken in the sidebar's viewport, is mapped into the options window and
    // then shifted right by the tool view's width, because in the program the options sit to the
    // right of the tool view inside one panel window.
    const inkora::OptionsSidebar *sidebar = m_options->sidebar();
    const QPoint centre = sidebar->visualRect(sidebar->indexForRow(row)).center();
    return sidebar->viewport()->mapTo(m_options.get(), centre) + QPoint(kToolViewWidth, 0);
}

OptionsReplica::Target OptionsReplica::target(const QWidget *widget, QPoint local)
{
    // Scrolls the replica's pane one wheel notch at a time, as the program will be scrolled, until
    // `widget` lies wholly inside the viewport vertically and `local` lies at least 10 pixels left
    // of the viewport's right edge. It gives up after 400 notches either way, or when horizontal
    // scrolling is needed but no horizontal bar is shown; such a target keeps down and right as a
    // default Target has them, which scrollTo then refuses.
    Target target;
    QScrollArea *area = scrollAreaOf(pane());
    if (!area || !widget)
        return target;
    // One notch with an angle delta of (0, -120), a standard wheel step toward the end, sent
    // straight to the bar at its centre and processed so the next position is read after the
    // scroll.
    const auto turn = [](QScrollBar *bar) {
        const QPoint at = bar->rect().center();
        QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar, &wheel);
        QCoreApplication::processEvents();
    };
    QScrollBar *down = area->verticalScrollBar();
    QScrollBar *right = area->horizontalScrollBar();
    // Counting starts from the top-left, the same place scrollBack returns the program's pane to
    // before the next target is replayed.
    down->setValue(0);
    right->setValue(0);
    QCoreApplication::processEvents();
    // Each bar's centre, in panel coordinates, is where the program's wheel clicks will be aimed.
    target.downBar = pointOf(down, down->rect().center());
    target.rightBar = pointOf(right, right->rect().center());
    const QRect view = area->viewport()->rect();
    // Recomputed after every notch, in viewport coordinates, because scrolling moves the widget
    // within the viewport.
    const auto shown = [&] { return QRect(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size()); };
    int downNotches = 0;
    for (; shown().top() < 0 || shown().bottom() > view.bottom(); ++downNotches) {
        if (downNotches == 400)
            return target;
        turn(down);
    }
    int rightNotches = 0;
    // Horizontally only the point `local` has to come into view, with 10 pixels to spare, not the
    // whole widget.
    for (; widget->mapTo(area->viewport(), local).x() > view.right() - 10; ++rightNotches) {
        if (rightNotches == 400 || !right->isVisible())
            return target;
        turn(right);
    }
    target.down = downNotches;
    target.right = rightNotches;
    target.point = pointOf(widget, local);
    return target;
}

OptionsReplica::Target OptionsReplica::target(const QWidget *widget)
{
    // Aims at the widget's centre; a null widget gives a default Target.
    return widget ? target(widget, widget->rect().center()) : Target();
}

QPoint OptionsReplica::pointOf(const QWidget *widget, QPoint local) const
{
    // Uses the same offset as rowPoint, turning replica coordinates into panel coordinates; a null
    // widget gives (0, 0).
    return widget ? widget->mapTo(m_options.get(), local) + QPoint(kToolViewWidth, 0) : QPoint();
}

// ---- OptionsProgram ----

OptionsProgram::OptionsProgram(QString path) : m_path(std::move(path))
{
    // Standard error is merged into the one stream that output() reads, so every marker the checks
    // look for shows up there, whichever stream printed it.
    m_program.setProcessChannelMode(QProcess::MergedChannels);
}

OptionsProgram::~OptionsProgram()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(20000);
    }
}

QByteArray OptionsProgram::output()
{
    // Accumulates, because readAll returns only what arrived since the last call: every check sees
    // all the program has printed so far.
    m_output += m_program.readAll();
    return m_output;
}

bool OptionsProgram::startAndShowOverlay()
{
    if (!m_bus.isRunning()) {
        // The reason is kept in output, where a failing test that prints output shows it.
        m_output += "no private bus for the program\n";
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    // makeReadable must come first: without m_texts the program starts without the accessibility
    // environment and showingTexts stays empty.
    if (m_texts)
        AccessibleTexts::prepareProgramEnvironment(env);
    m_program.setProcessEnvironment(env);
    m_program.start(m_path, {});
    if (!m_program.waitForStarted(10000))
        return false;
    if (!showOverlayOnceLaunched([&] { return output(); }))
        return false;
    // The overlay counts as shown once a panel-sized window of the program is visible, waiting up
    // to 30 s.
    return QTest::qWaitFor([&] { return !panelFrame().isEmpty(); }, 30000);
}

bool OptionsProgram::makeReadable()
{
    if (!m_bus.isRunning())
        return false;
    // Needs the private bus to be running; the texts are read over that bus address.
    m_texts = std::make_unique<AccessibleTexts>(m_bus.address());
    return m_texts->isRunning();
}

QStringList OptionsProgram::showingTexts()
{
    // Empty unless makeReadable succeeded and the program is still running.
    return m_texts && m_program.state() == QProcess::Running ? m_texts->showingTexts(m_program.processId())
                                                             : QStringList();
}

bool OptionsProgram::waitUntilShown(const QString &part, int ms)
{
    return QTest::qWaitFor([&] { return shows(part); }, ms);
}

bool OptionsProgram::shows(const QString &part)
{
    const QStringList texts = showingTexts();
    // A match needs only a substring of any one text currently showing.
    return std::any_of(texts.cbegin(), texts.cend(), [&](const QString &text) { return text.contains(part); });
}

bool OptionsProgram::terminate()
{
    // Quitting counts as clean only when waitForQuit confirms it.
    signalProgram(m_program, SIGTERM);
    return waitForQuit();
}

bool OptionsProgram::waitForQuit()
{
    // Clean means finished within 60 s, the terminate marker printed, a normal exit and exit code
    // 0.
    if (!m_program.waitForFinished(60000))
        return false;
    return output().contains("applicationWillTerminate: done") && m_program.exitStatus() == QProcess::NormalExit &&
           m_program.exitCode() == 0;
}

QList<quint64> OptionsProgram::visibleWindows() const
{
    // Found by process id, so windows of other programs never count.
    return searchVisibleWindows({QStringLiteral("--pid"), QString::number(m_program.processId())});
}

int OptionsProgram::visibleWindowCount() const
{
    return int(visibleWindows().size());
}

namespace {

// The popover that asks a preset's name.
constexpr QSize kNamePopoverSize(324, 70);

QRect windowFrame(quint64 window)
{
    QByteArray shell;
    if (!xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)}, &shell))
        return {};
    QRect frame;
    for (const QByteArray &line : shell.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].trimmed().toInt();
        if (pair[0] == "X")
            frame.moveLeft(value);
        else if (pair[0] == "Y")
            frame.moveTop(value);
        else if (pair[0] == "WIDTH")
            frame.setWidth(value);
        else if (pair[0] == "HEIGHT")
            frame.setHeight(value);
    }
    return frame;
}

} // namespace

QRect OptionsProgram::panelFrame() const
{
    // Recognised by size alone: the panel height with the width of the tool view, or of tool view
    // plus options when these are open. The first match wins, and an empty rectangle means no
    // panel is visible.
    for (const quint64 window : visibleWindows()) {
        const QRect frame = windowFrame(window);
        if (frame.height() == kPanelHeight &&
            (frame.width() == kToolViewWidth || frame.width() == kToolViewWidth + kOptionsWidth))
            return frame;
    }
    return {};
}

bool OptionsProgram::waitForKeyboardIn(QSize size) const
{
    // The focused window is identified only by its size, polled through xdotool for up to 20 s.
    return QTest::qWaitFor(
        [&] {
            const QString focus = runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
            return !focus.isEmpty() && windowFrame(focus.toULongLong()).size() == size;
        },
        20000);
}

QRect OptionsProgram::waitForWindowOfSize(QSize size) const
{
    // An empty rectangle when no visible window of that size appears within 20 s.
    QRect found;
    (void)QTest::qWaitFor(
        [&] {
            for (const quint64 window : visibleWindows()) {
                const QRect frame = windowFrame(window);
                if (frame.size() == size) {
                    found = frame;
                    return true;
                }
            }
            return false;
        },
        20000);
    return found;
}

bool OptionsProgram::waitForMoreWindowsThan(int count) const
{
    return QTest::qWaitFor([&] { return visibleWindowCount() > count; }, 20000);
}

void OptionsProgram::waitUntilPanelSettles() const
{
    // The panel's frame is read once, then a screenshot of it is taken every 150 ms or more until
    // two in a row match, or for at most 20 s. The first round never matches, because `last`
    // starts null.
    const QRect panel = panelFrame();
    QImage last;
    (void)QTest::qWaitFor(
        [&] {
            QTest::qWait(150);
            const QImage now = screenshot().copy(panel);
            const bool same = !now.isNull() && now == last;
            last = now;
            return same;
        },
        20000);
}

bool OptionsProgram::clickInPanel(QPoint inPanel)
{
    // `inPanel` is relative to the panel window's top-left; false when no panel is visible.
    const QRect panel = panelFrame();
    return !panel.isEmpty() && xdotoolAt(panel.topLeft() + inPanel, {QStringLiteral("click"), QStringLiteral("1")});
}

bool OptionsProgram::hoverInPanel(QPoint inPanel)
{
    const QRect panel = panelFrame();
    // Moving one pixel up-left first makes the last move a real motion, even when the pointer
    // already rests on the point.
    return !panel.isEmpty() && xdotoolAt(panel.topLeft() + inPanel - QPoint(1, 1), {}) &&
           xdotoolAt(panel.topLeft() + inPanel, {});
}

bool OptionsProgram::scrollTo(const OptionsReplica::Target &target)
{
    // Down first, then right, in the order `target` measured them; a target whose down count is
    // negative fails without scrolling.
    return target.down >= 0 && wheel(target.downBar, target.down) && wheel(target.rightBar, target.right);
}

bool OptionsProgram::scrollBack(const OptionsReplica::Target &target)
{
    // Undoes scrollTo in reverse order, right then down, with negative counts, which wheel turns
    // into the opposite button.
    return target.down >= 0 && wheel(target.rightBar, -target.right) && wheel(target.downBar, -target.down);
}

bool OptionsProgram::click(const OptionsReplica::Target &target)
{
    return scrollTo(target) && clickInPanel(target.point);
}

bool OptionsProgram::openOptions()
{
    if (!clickInPanel(kOptionsButton))
        return false;
    // Opening is seen as the panel widening by the options width.
    if (!QTest::qWaitFor([&] { return panelFrame().width() == kToolViewWidth + kOptionsWidth; }, 20000))
        return false;
    waitUntilPanelSettles();
    return true;
}

bool OptionsProgram::openRow(QPoint rowPoint)
{
    // `rowPoint` comes from OptionsReplica::rowPoint and is already in panel coordinates.
    if (!openOptions())
        return false;
    if (!clickInPanel(rowPoint))
        return false;
    waitUntilPanelSettles();
    return true;
}

bool OptionsProgram::wheel(QPoint inPanel, int notches)
{
    // Zero succeeds without touching the panel.
    if (notches == 0)
        return true;
    const QRect panel = panelFrame();
    if (panel.isEmpty())
        return false;
    // In X, button 4 scrolls up and 5 down: -3 gives three clicks of button 4, 40 ms apart, at the
    // bar's point.
    if (!xdotoolAt(panel.topLeft() + inPanel,
                   {QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(qAbs(notches)),
                    QStringLiteral("--delay"), QStringLiteral("40"),
                    notches < 0 ? QStringLiteral("4") : QStringLiteral("5")}))
        return false;
    waitUntilPanelSettles();
    return true;
}

bool OptionsProgram::dragInPanel(QPoint inPanel, QPoint by)
{
    const QRect panel = panelFrame();
    if (panel.isEmpty())
        return false;
    const QPoint from = panel.topLeft() + inPanel;
    // Like dragStroke, but in 10 steps and relative to the panel; by (100, 0) from panel point
    // (20, 20), the first step reaches (30, 20) from there.
    QStringList drag{QStringLiteral("mousemove"), QStringLiteral("--sync"),    QString::number(from.x()),
                     QString::number(from.y()),   QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int step = 1; step <= 10; ++step) {
        const QPoint p = from + by * step / 10;
        drag << QStringLiteral("mousemove") << QStringLiteral("--sync") << QString::number(p.x())
             << QString::number(p.y()) << QStringLiteral("sleep") << QStringLiteral("0.03");
    }
    drag << QStringLiteral("mouseup") << QStringLiteral("1");
    return xdotool(drag);
}

QString OptionsProgram::saveRestoreAndLoadPreset(const PresetControls &controls, const QString &name,
                                                 const QString &file, const QString &key, const QString &value,
                                                 const QString &loadKeys)
{
    // The name popover opens with its text selected, so typing replaces it.
    const int windows = visibleWindowCount();
    if (!click(controls.saveAs) || !waitForMoreWindowsThan(windows))
        return QStringLiteral("no name popover");
    if (!waitForKeyboardIn(kNamePopoverSize))
        return QStringLiteral("the name popover does not take the keyboard");
    if (!xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), name}) ||
        !typeKeys(QStringLiteral("Return")))
        return QStringLiteral("typing the name failed");
    // Saving is seen as the preset's file appearing.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 20000))
        return QStringLiteral("the preset was not saved");
    if (!scrollBack(controls.saveAs))
        return QStringLiteral("the pane did not scroll back");

    if (!click(controls.restoreDefaults))
        return QStringLiteral("Restore Defaults was not clicked");
    // Restore Defaults is seen in the stored settings, where the key is gone from the file.
    if (!QTest::qWaitFor([&] { return storedValue(key) == QLatin1String("absent"); }, 20000))
        return QStringLiteral("Restore Defaults left %1 %2").arg(key, storedValue(key));
    if (!scrollBack(controls.restoreDefaults))
        return QStringLiteral("the pane did not scroll back");

    // The pull-down: past "Export All Presets" and "Import Presets" to the preset, then into its submenu.
    const int beforeMenu = visibleWindowCount();
    if (!click(controls.presets) || !waitForMoreWindowsThan(beforeMenu))
        return QStringLiteral("no presets menu");
    // The submenu shows as a second new window on top of the menu, more than beforeMenu + 1.
    if (!typeKeys(QStringLiteral("Down Down Down Right")) || !waitForMoreWindowsThan(beforeMenu + 1))
        return QStringLiteral("no submenu of the preset");
    if (!typeKeys(loadKeys))
        return QStringLiteral("typing in the submenu failed");
    // `loadKeys` picks the load entry in the submenu; it worked once the stored value equals
    // `value`, polled for up to 20 s.
    if (!QTest::qWaitFor([&] { return storedValue(key) == value; }, 20000))
        return QStringLiteral("loading the preset left %1 %2").arg(key, storedValue(key));
    return {};
}
