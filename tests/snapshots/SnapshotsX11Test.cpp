#include "foundation/MRKOUtils.h"
#include "foundation/NSString+Bezier.h"
#include "platform/Defaults.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/ExternalReaders.h"
#include "tests/snapshots/SnapshotsFixture.h"
#include "tests/snapshots/StoreLock.h"
#include "tests/support/AccessibleTexts.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/PythonReader.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <sys/stat.h>
#include <vector>

namespace {

/// A window of another program that takes whatever is dropped on it and keeps what it was handed.
class DropTarget final : public QWidget
{
public:
    DropTarget() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAcceptDrops(true);
    }

    QPoint lastMove{-1, -1}; // where a drag over it was last, in its own coordinates
    bool dropped = false;
    QStringList formats;
    QByteArray png;
    QList<QUrl> urls;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        lastMove = event->position().toPoint();
        event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        formats = event->mimeData()->formats();
        png = event->mimeData()->data(QStringLiteral("image/png"));
        urls = event->mimeData()->urls();
        dropped = true;
        event->acceptProposedAction();
    }
};

} // namespace

// The program itself under the test's X server: shots taken by their shortcut land in the roll.
class SnapshotsX11Test : public SnapshotsFixture
{
protected:
    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        platform::Defaults &defaults = MRKOUtils::userDefaults();
        defaults.setBool(true, QStringLiteral("FirstTimeRun"));
        defaults.setBool(true, QStringLiteral("StatusBarIndicationFirstTime")); // no tip at the pointer
        defaults.setInteger(1, QStringLiteral("DissolveModeKey"));              // drawings stay until they are shot
        // Super+Alt+D shows the overlay: key 2 with the Control and Option flags.
        defaults.setObject(Bezier::base64EncodedString(QStringLiteral("runInkora:,786432,2,0")),
                           QStringLiteral("ShortcutActivate"));
        (void)defaults.flush(); // the program reads the file
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
        SnapshotsFixture::TearDown();
    }

    void start()
    {
        m_output.clear();
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_program, &QProcess::readyRead, [this] { m_output += m_program.readAll(); });
        m_program.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_output.contains("finishAppLaunching"); }, 30000))
            << m_output.constData();
    }
    /// The mapped windows of the program with exactly this frame (root coordinates, y down).
    [[nodiscard]] bool shows(const QRect &frame)
    {
        XcbWindowProbe probe;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_program.processId())) {
            if (w.geometry == frame)
                return true;
        }
        return false;
    }
    void snapshotKey() { ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")})); }
    /// Starts the program and takes `count` shots by their shortcut, each one saved before the next.
    void startAndTakeShots(int count)
    {
        start();
        showAndDraw(m_program, m_output);
        for (int i = 1; i <= count; ++i) {
            snapshotKey();
            ASSERT_TRUE(QTest::qWaitFor([&] { return records() == i; }, 30000)) << m_output.constData();
        }
    }
    void terminate()
    {
        // Only while it runs: the number of one that has ended is 0, which would signal the test's whole group.
        if (m_program.state() == QProcess::Running && m_program.processId() > 0)
            signalProgram(m_program, SIGTERM);
        ASSERT_TRUE(m_program.waitForFinished(60000));
        EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
    }
    /// Every record's archive reads with Python's plistlib as a keyed archive.
    void expectEveryRecordHasItsFile()
    {
        const QStringList rows = sqlite(rollPath(), QStringLiteral("SELECT s.parent_folder || '/' || s.foldername || "
                                                                   "'/' || i.filename FROM snap_info i JOIN sequence s "
                                                                   "ON s.id = i.sequence_id;"));
        for (const QString &row : rows) {
            QProcess python;
            python.start(QStringLiteral("python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                         "print(d['$archiver'])"),
                          dataFolder() + QLatin1Char('/') + row + QStringLiteral(".iksnapshot")});
            ASSERT_TRUE(python.waitForFinished(30000));
            EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("NSKeyedArchiver")) << qPrintable(row);
        }
    }

    QProcess m_program;
    QByteArray m_output;
};

TEST_F(SnapshotsX11Test, ShotsTakenByTheirShortcutOutliveTheProgramAndTheNumberingGoesOn)
{
    startAndTakeShots(3);
    terminate();

    EXPECT_EQ(
        sqlite(rollPath(), QStringLiteral("SELECT position, name FROM snap_info ORDER BY position;")),
        (QStringList{QStringLiteral("0|Snapshot 3"), QStringLiteral("1|Snapshot 2"), QStringLiteral("2|Snapshot 1")}));
    expectEveryRecordHasItsFile();

    start();
    showAndDraw(m_program, m_output);
    snapshotKey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() == 4; }, 30000)) << m_output.constData();
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info WHERE position = 0;")),
              QStringList{QStringLiteral("Snapshot 4")});

    // Killed right after the shortcut: the shot is there with its file, or not at all.
    snapshotKey();
    QTest::qWait(30);
    m_program.kill();
    ASSERT_TRUE(m_program.waitForFinished(10000));
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("PRAGMA integrity_check;")), QStringList{QStringLiteral("ok")});
    EXPECT_GE(records(), 4);
    expectEveryRecordHasItsFile();
}

// The folder the environment names for data lies behind a link the user made (a home linked into /var, a ~/.local on
// another disk): a shot taken by its shortcut is saved in the roll made there, and the next start opens it again and
// adds the next.
TEST_F(SnapshotsX11Test, ShotsAreSavedWhenTheDataFolderLiesBehindALinkTheUserMade)
{
    const QDir home(SnapshotsFixture::home());
    ASSERT_TRUE(home.mkpath(QStringLiteral("real/share")));
    ASSERT_TRUE(home.rmdir(QStringLiteral("data")));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("real/share")), home.filePath(QStringLiteral("data"))));
    const QString roll = home.filePath(QStringLiteral("real/share/com.Inkora.Inkora/Sequences.db"));

    startAndTakeShots(1);
    terminate();
    start();
    showAndDraw(m_program, m_output);
    snapshotKey();
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == 2; }, 30000)) << m_output.constData();
    terminate();

    EXPECT_FALSE(m_output.contains("Unresolved error")) << m_output.constData();
    EXPECT_TRUE(QFileInfo(roll).isFile() && !QFileInfo(roll).isSymLink());
    EXPECT_EQ(sqlite(roll, QStringLiteral("SELECT name FROM snap_info ORDER BY name;")),
              (QStringList{QStringLiteral("Snapshot 1"), QStringLiteral("Snapshot 2")}));
    expectEveryRecordHasItsFile();
}

// Another program holds the roll (the sqlite3 shell, in an exclusive transaction) from before the program starts until
// well after a shot is taken, longer than a lock is waited for: the program goes on answering (its panel comes up by
// its key), tells nothing and takes nothing for damage, and the shot is in the roll once the lock goes.
TEST_F(SnapshotsX11Test, AShotTakenWhileAnotherProgramHoldsTheRollLandsOnceItLetsGo)
{
    startAndTakeShots(1);
    terminate();
    const QRect open(0, 700, 1440, 200);
    {
        StoreLock lock(rollPath());
        ASSERT_TRUE(lock.isHeld());
        start();
        showAndDraw(m_program, m_output);
        snapshotKey();
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shows(open); }, 20000))
            << "the program answers while the lock is held\n"
            << m_output.constData();
        ASSERT_TRUE(lock.isHeld());
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == 2; }, 30000)) << m_output.constData();
    terminate();

    EXPECT_FALSE(m_output.contains("Unresolved error")) << m_output.constData();
    EXPECT_FALSE(m_output.contains("could not be saved")) << m_output.constData();
    EXPECT_EQ(QDir(dataFolder()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files), QStringList());
    EXPECT_TRUE(keptFiles().isEmpty()) << qPrintable(keptFiles().join(QLatin1Char(' ')));
    expectEveryRecordHasItsFile();
}

TEST_F(SnapshotsX11Test, AShotTakenRightAfterTypingATextHoldsNoneOfTheProgramsWindowsInItsScreenImage)
{
    // The desktop as the shot should show it: nothing of the program's.
    const QImage desktop = screenshot();
    ASSERT_FALSE(desktop.isNull());
    start();
    showAndDraw(m_program, m_output);
    ASSERT_TRUE(
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("700"), QStringLiteral("300")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+t")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("hello")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    waitUntilIdle(m_program.processId());
    // Two shots in a row: the first one's thumbnail flies while the second is taken.
    snapshotKey();
    snapshotKey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() == 2; }, 30000)) << m_output.constData();
    terminate();

    // Python takes the screen images (the PNG data of the archives) out of the shots.
    const QString folder = home() + QStringLiteral("/screens");
    const PythonResult written =
        runPythonOnData(QByteArray(), home() + QStringLiteral("/screens.py"),
                        QStringLiteral("import glob, os, plistlib\n"
                                       "os.makedirs('%2', exist_ok=True)\n"
                                       "for n, path in enumerate(glob.glob(os.path.join('%1', '**', '*.iksnapshot'), "
                                       "recursive=True)):\n"
                                       "    for data in plistlib.load(open(path, 'rb'))['$objects']:\n"
                                       "        if isinstance(data, bytes) and data.startswith(b'\\x89PNG'):\n"
                                       "            open(os.path.join('%2', '%d.png' % n), 'wb').write(data)\n"
                                       "            print(n)\n"
                                       "            break\n")
                            .arg(dataFolder(), folder));
    ASSERT_TRUE(written.ok) << qPrintable(written.error);
    ASSERT_EQ(written.lines.size(), 2);
    for (const QString &n : written.lines) {
        SCOPED_TRACE(n.toStdString());
        const QImage screen =
            QImage(folder + QLatin1Char('/') + n + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(screen.size(), desktop.size());
        int differing = 0;
        QRect where;
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                const QRgb a = screen.pixel(x, y), b = desktop.pixel(x, y);
                if (qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 24) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
            }
        }
        EXPECT_EQ(differing, 0) << "the screen image shows something of the program's in " << where.x() << ","
                                << where.y() << " " << where.width() << "x" << where.height();
    }
}

TEST_F(SnapshotsX11Test, ANewShotIsAnnouncedAndTheRollOpensAndHandsItsShotToAnotherProgram)
{
    start();
    showAndDraw(m_program, m_output);

    // A small window rises bottom left, 44 points in and 10 up, and goes by itself.
    const auto announced = [this](std::optional<QRect> *frame) {
        XcbWindowProbe probe;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_program.processId())) {
            if (w.geometry.x() == 44 && w.geometry.width() < 400) {
                *frame = w.geometry;
                return true;
            }
        }
        return false;
    };
    std::optional<QRect> added;
    snapshotKey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return announced(&added); }, 30000)) << m_output.constData();
    EXPECT_EQ(added->bottom() + 1, 900 - 10) << added->y() << " " << added->height();
    std::optional<QRect> ignored;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !announced(&ignored); }, 20000));
    ASSERT_EQ(records(), 1);

    // The panel: the whole width of the display, 200 high, at its bottom.
    const QRect open(0, 700, 1440, 200);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(open); }, 20000)) << m_output.constData();
    ASSERT_TRUE(waitUntilStill(open)) << "the slide ends and the thumbnail's spinner gives way to it";

    // The thumbnail dragged out through the top of the panel onto a window of another program.
    DropTarget target;
    target.setGeometry(520, 150, 400, 300);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("125"),
                         QStringLiteral("785"), QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int step = 1; step <= 30; ++step) {
        const QPoint at = QPoint(125, 785) + (QPoint(720, 300) - QPoint(125, 785)) * step / 30;
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
        QTest::qWait(50); // a hand's pace
    }
    // The target has taken the drag where it ends, so the program has its answer before the button goes up.
    ASSERT_TRUE(waitFor([&] { return target.mapToGlobal(target.lastMove) == QPoint(720, 300); }))
        << m_output.constData();
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.dropped; }, 60000)) << m_output.constData();

    EXPECT_TRUE(target.formats.contains(QStringLiteral("image/png"))) << qPrintable(target.formats.join(' '));
    EXPECT_TRUE(target.formats.contains(QStringLiteral("text/uri-list"))) << qPrintable(target.formats.join(' '));
    QTemporaryDir out;
    QFile handed(QDir(out.path()).filePath(QStringLiteral("handed.png")));
    ASSERT_TRUE(handed.open(QIODevice::WriteOnly));
    handed.write(target.png);
    handed.close();
    ASSERT_EQ(target.urls.size(), 1);
    EXPECT_EQ(QFileInfo(target.urls.front().toLocalFile()).fileName(), QStringLiteral("Snapshot 1.png"));
    for (const QString &file : {handed.fileName(), target.urls.front().toLocalFile()}) {
        const readers::Result check = readers::run(QStringLiteral("pngcheck"), {file});
        EXPECT_EQ(check.exitCode, 0) << qPrintable(file) << qPrintable(check.out);
        EXPECT_TRUE(check.out.contains(QStringLiteral("1440x900"))) << qPrintable(check.out);
    }

    // The panel came back once the drag ended; the shortcut slides it away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(open); }, 20000)) << m_output.constData();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shows(open); }, 20000)) << m_output.constData();
    terminate();
}

// A shot dragged out of the panel lends the overlay to what lies below: faint, and letting the pointer through. However
// soon the drag ends, by a drop or by Escape, the overlay is given back as it was and the panel comes back, even while
// the panel is still sliding away.
TEST_F(SnapshotsX11Test, ADragOutOfThePanelGivesTheOverlayBackHoweverSoonItEnds)
{
    start();
    showAndDraw(m_program, m_output);
    snapshotKey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() == 1; }, 30000)) << m_output.constData();
    const QRect open(0, 700, 1440, 200);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto overlay = [&]() -> std::optional<XcbWindowProbe::Window> {
        XcbWindowProbe probe;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_program.processId())) {
            if (w.geometry == screen)
                return w;
        }
        return std::nullopt;
    };
    const auto lent = [&] {
        const std::optional<XcbWindowProbe::Window> w = overlay();
        return w && w->inputRects == 0 && w->opacity < 0.5;
    };
    const auto givenBack = [&] {
        const std::optional<XcbWindowProbe::Window> w = overlay();
        return w && w->inputRects != 0 && w->opacity == 1.0;
    };
    ASSERT_TRUE(givenBack());
    // Anywhere on its slide.
    const auto panelMapped = [&] {
        XcbWindowProbe probe;
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(m_program.processId())) {
            if (w.geometry.size() == open.size())
                return true;
        }
        return false;
    };

    struct Row
    {
        const char *name;
        bool atOnce;     // else once the panel has gone
        QStringList end; // xdotool's commands that end the drag
    };
    const QStringList drop{QStringLiteral("mouseup"), QStringLiteral("1")};
    const QStringList escape{QStringLiteral("key"), QStringLiteral("Escape")};
    const Row rows[] = {
        {"DropOnceThePanelHasGone", false, drop},
        {"DropAtOnce", true, drop},
        {"EscapeAtOnce", true, escape},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (!shows(open))
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(open); }, 20000)) << m_output.constData();
        ASSERT_TRUE(waitUntilStill(open));
        // The drag starts on the thumbnail and stays in the panel at first.
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("125"),
                             QStringLiteral("785"), QStringLiteral("mousedown"), QStringLiteral("1")}));
        for (int y = 775; y >= 715; y -= 10) {
            ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("125"), QString::number(y)}));
            QTest::qWait(50); // a hand's pace
        }
        // Out through the top; at once means in the same breath, when the panel has only begun to slide away.
        const QStringList out{QStringLiteral("mousemove"), QStringLiteral("125"), QStringLiteral("400")};
        if (row.atOnce) {
            ASSERT_TRUE(xdotool(out + row.end));
        } else {
            ASSERT_TRUE(xdotool(out));
            ASSERT_TRUE(waitFor([&] { return lent() && !panelMapped(); })) << m_output.constData();
            ASSERT_TRUE(xdotool(row.end));
        }
        EXPECT_TRUE(waitFor(givenBack)) << "the overlay is whole and takes the pointer again\n" << m_output.constData();
        (void)xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); // Escape left the button down
        EXPECT_TRUE(QTest::qWaitFor([&] { return shows(open); }, 20000)) << "the panel comes back";
        ASSERT_TRUE(waitUntilStill(open));
        EXPECT_TRUE(givenBack()) << "and stays so";
    }
    terminate();
}

// Typing in the panel (a search, a shot's new name) takes the single keys from the tool bar; once Return ends the
// typing, the tool bar has them back at once: R picks the rectangle, whose drag leaves its middle clear, and B the
// brush, whose drag goes through it.
TEST_F(SnapshotsX11Test, AfterASearchOrARenameTheSingleKeysReachTheToolBarAtOnce)
{
    start();
    showAndDraw(m_program, m_output);
    const QRect open(0, 700, 1440, 200);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(open); }, 20000)) << m_output.constData();
    const auto focusedSize = [] {
        const QString id = runForOutput(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed();
        XcbWindowProbe probe;
        const std::optional<XcbWindowProbe::Window> focused = probe.window(std::uint32_t(id.toULongLong()));
        return focused ? focused->geometry.size() : QSize();
    };
    const auto typeInto = [&](QPoint field, const QString &text) {
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(field.x()),
                             QString::number(field.y()), QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return focusedSize() == open.size(); }, 20000))
            << "the panel takes the keyboard for the typing\n"
            << m_output.constData();
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")})); // the click put the caret in the text
        ASSERT_TRUE(xdotool({QStringLiteral("type"), text}));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return focusedSize() == QSize(60, 446); }, 20000))
            << "the tool panel has the keyboard again\n"
            << m_output.constData();
    };
    // Presses the single key, then drags 200 points down the diagonal from `from`; whether the middle of the drag and
    // the left edge of its rectangle changed.
    const auto keyAndDrag = [&](const QString &key, QPoint from) {
        const QImage before = screenshot();
        EXPECT_TRUE(xdotool({QStringLiteral("key"), key}));
        EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(from.x()),
                             QString::number(from.y()), QStringLiteral("mousedown"), QStringLiteral("1")}));
        for (int step = 1; step <= 10; ++step)
            EXPECT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                 QString::number(from.x() + 20 * step), QString::number(from.y() + 20 * step)}));
        EXPECT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        const QPoint middle = from + QPoint(100, 100);
        const QPoint edge = from + QPoint(0, 100);
        const QPoint end = from + QPoint(200, 200);
        const auto changed = [&before](const QImage &shot, QPoint at) {
            return screenshotPixel(shot, at.x(), at.y()) != screenshotPixel(before, at.x(), at.y());
        };
        // Read once the program has followed the drag to its end: a rectangle still being drawn has its corner at the
        // middle, which looks like a stroke.
        QImage after;
        (void)QTest::qWaitFor(
            [&] {
                after = screenshot();
                return changed(after, end) && (changed(after, middle) || changed(after, edge));
            },
            20000);
        return std::pair{changed(after, middle), changed(after, edge)};
    };

    // The search field: the right fifth of the panel's top bar.
    typeInto(QPoint(1288, 716), QStringLiteral("Snap"));
    EXPECT_EQ(keyAndDrag(QStringLiteral("r"), QPoint(500, 150)), std::pair(false, true)) << "a rectangle\n"
                                                                                         << m_output.constData();

    // The name under the first shot's thumbnail.
    (void)xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1414"), QStringLiteral("716"),
                   QStringLiteral("click"), QStringLiteral("1")}); // the search's clear button
    snapshotKey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() == 1; }, 30000)) << m_output.constData();
    typeInto(QPoint(124, 872), QStringLiteral("Board"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_output.contains("inkora.snapshots: END"); }, 10000));
    EXPECT_EQ(keyAndDrag(QStringLiteral("b"), QPoint(900, 150)), std::pair(true, false)) << "a stroke\n"
                                                                                         << m_output.constData();
    terminate();
    EXPECT_EQ(sqlite(rollPath(), QStringLiteral("SELECT name FROM snap_info;")), QStringList{QStringLiteral("Board")});
}

namespace {

const QStringList kRollShots = {QStringLiteral("Snapshot 3"), QStringLiteral("Snapshot 2"),
                                QStringLiteral("Snapshot 1")};

} // namespace

// The program with shots in its roll and one in the bin, whose stores are then damaged or changed between its starts.
class SnapshotsStoresX11Test : public SnapshotsX11Test
{
protected:
    void SetUp() override
    {
        SnapshotsX11Test::SetUp();
        // On a bus of its own, where the test reads what the program shows.
        ASSERT_TRUE(m_bus.isRunning());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        AccessibleTexts::prepareProgramEnvironment(environment);
        m_program.setProcessEnvironment(environment);
    }
    /// Starts the program; where it is to tell at once that a store was damaged, waits until it shows `told` and
    /// answers OK, as its user would, before its launch goes on.
    void startAnswering(const QString &told)
    {
        if (told.isEmpty())
            start();
        else
            startAnswering(QStringList{told});
    }
    /// Starts the program and answers OK to each alert in turn, once it shows its text in `told` (each line of it).
    void startAnswering(const QStringList &told)
    {
        m_output.clear();
        m_program.setProcessChannelMode(QProcess::MergedChannels);
        QObject::disconnect(&m_program, &QProcess::readyRead, nullptr, nullptr);
        QObject::connect(&m_program, &QProcess::readyRead, [this] { m_output += m_program.readAll(); });
        m_program.start(QStringLiteral(INKORA_PROGRAM), {});
        ASSERT_TRUE(m_program.waitForStarted(10000));
        AccessibleTexts texts(m_bus.address());
        const qint64 pid = m_program.processId();
        for (const QString &text : told) {
            const QStringList parts = text.split(QLatin1Char('\n'));
            const auto shown = [&] {
                return std::all_of(parts.begin(), parts.end(),
                                   [&](const QString &part) { return texts.shows(pid, part); });
            };
            ASSERT_TRUE(QTest::qWaitFor(shown, 60000)) << qPrintable(text) << "\n" << m_output.constData();
            ASSERT_TRUE(texts.press(pid, QStringLiteral("OK")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.shows(pid, parts.front()); }, 60000)) << qPrintable(text);
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_output.contains("finishAppLaunching"); }, 60000))
            << m_output.constData();
    }
    /// Takes `count` shots with the program, then moves the newest to the bin as the panel's Backspace does it.
    void shotsAndTheNewestInTheBin(int count)
    {
        MRKOUtils::userDefaults().setInteger(1, QStringLiteral("SaveBeforeQuit")); // the launch opens the stores
        (void)MRKOUtils::userDefaults().flush();
        startAndTakeShots(count);
        terminate();
        MRKOPersistentData &roll = MRKOPersistentData::sharedData();
        ASSERT_EQ(roll.items().size(), size_t(count));
        const std::shared_ptr<SnapInfo> newest = roll.items().front();
        ASSERT_EQ(newest->name(), QStringLiteral("Snapshot %1").arg(count));
        ASSERT_TRUE(roll.moveSnapshotToTrash(newest));
        roll.finalizeMoveToTrashOrPutBack();
        MRKOPersistentData::resetShared();
        ASSERT_EQ(storedNames(binPath()), QStringList{QStringLiteral("Snapshot %1").arg(count)});
        for (const QString &row : sqlite(rollPath(), QStringLiteral("SELECT s.parent_folder || '/' || s.foldername || "
                                                                    "'/' || i.filename FROM snap_info i JOIN sequence "
                                                                    "s ON s.id = i.sequence_id;")) +
                                      sqlite(binPath(), QStringLiteral("SELECT s.parent_folder || '/' || "
                                                                       "s.foldername || '/' || i.filename FROM "
                                                                       "snap_info i JOIN sequence s ON s.id = "
                                                                       "i.sequence_id;")))
            m_files.append(dataFolder() + QLatin1Char('/') + row + QStringLiteral(".iksnapshot"));
        ASSERT_EQ(m_files.size(), count);
    }
    /// The names of a store's records, newest sequence first, as the sqlite3 shell reads them.
    static QStringList storedNames(const QString &store)
    {
        return sqlite(store, QStringLiteral("SELECT i.name FROM snap_info i JOIN sequence s ON s.id = i.sequence_id "
                                            "ORDER BY s.date DESC, i.position;"));
    }
    /// With the roll's store replaced by random bytes, starts the program, draws, and presses the panel's key, which
    /// makes the roll: its alert says the store is damaged (kRollDamaged).
    void showTheDamagedRollsAlert(AccessibleTexts &texts)
    {
        QByteArray noise(4096, '\0');
        QRandomGenerator(85).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        (void)writeFile(QDir(home()).relativeFilePath(rollPath()), noise);
        ASSERT_TRUE(texts.isRunning());
        start();
        showAndDraw(m_program, m_output);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(m_program.processId(), kRollDamaged); }, 60000))
            << m_output.constData();
    }
    static inline const QString kRollDamaged = QStringLiteral("is damaged and was moved to");
    /// Every shot's file is where it was.
    void expectEveryFileKept()
    {
        for (const QString &file : std::as_const(m_files))
            EXPECT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
    }

    PrivateBus m_bus;
    QStringList m_files;
};

// The roll's store damaged; the panel's key makes the roll, whose alert says so. Keys pressed while it is up (the
// panel's again, a shot's) are refused, and the program answers: the panel opens once the alert is answered, a shot
// lands in the roll made anew, and a signal quits.
TEST_F(SnapshotsStoresX11Test, AKeyPressedWhileTheDamagedRollsAlertIsUpIsRefusedAndTheProgramAnswers)
{
    AccessibleTexts texts(m_bus.address());
    ASSERT_NO_FATAL_FAILURE(showTheDamagedRollsAlert(texts));
    const qint64 pid = m_program.processId();
    const QString told = kRollDamaged;

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_output.count("is refused while an alert is up") >= 2; }, 60000))
        << m_output.constData();
    ASSERT_TRUE(texts.press(pid, QStringLiteral("OK")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !texts.shows(pid, told); }, 60000)) << "the alert answers\n"
                                                                                 << m_output.constData();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QRect(0, screen.height() - 200, screen.width(), 200)); }, 30000))
        << "the panel opens\n"
        << m_output.constData();
    EXPECT_EQ(records(), 0) << "the refused shot was not taken";
    snapshotKey();
    EXPECT_TRUE(QTest::qWaitFor([&] { return records() == 1; }, 30000)) << m_output.constData();
    terminate();
}

// The roll's store damaged; the panel's key makes the roll, whose alert says so, and another program destroys the
// alert's window (xdotool windowclose). The alert ends as its OK would: the panel it held up opens, and the keys work
// again, Ctrl+Q too.
TEST_F(SnapshotsStoresX11Test, AnAlertWhoseWindowAnotherProgramDestroysEndsAndTheKeysWorkAgain)
{
    AccessibleTexts texts(m_bus.address());
    ASSERT_NO_FATAL_FAILURE(showTheDamagedRollsAlert(texts));
    const qint64 pid = m_program.processId();
    const QString told = kRollDamaged;
    // The alert's window: the one dialog among the program's windows, which are tool windows else.
    XcbWindowProbe probe;
    std::vector<std::uint32_t> alert;
    QString seen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            alert.clear();
            seen.clear();
            for (const XcbWindowProbe::Window &window : probe.mappedWindowsOfProcess(pid)) {
                const QString type =
                    runForOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.id),
                                                           QStringLiteral("_NET_WM_WINDOW_TYPE")});
                seen += type;
                if (type.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")))
                    alert.push_back(window.id);
            }
            return alert.size() == 1;
        },
        30000))
        << qPrintable(seen);

    ASSERT_TRUE(xdotool({QStringLiteral("windowclose"), QString::number(alert.front())}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !texts.shows(pid, told); }, 60000)) << m_output.constData();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QRect(0, screen.height() - 200, screen.width(), 200)); }, 60000))
        << "the panel opens\n"
        << m_output.constData();
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+q")}));
    EXPECT_TRUE(m_program.waitForFinished(60000)) << "Ctrl+Q quits\n" << m_output.constData();
    EXPECT_EQ(m_program.exitCode(), 0) << m_output.constData();
    m_output += m_program.readAll();
    // One line says so; Qt's requests on the window that went fail without a word.
    EXPECT_EQ(m_output.count("was destroyed by another program"), 1) << m_output.constData();
    EXPECT_FALSE(m_output.contains("BadWindow")) << m_output.constData();
}

/// Which store's file is replaced by random bytes.
struct DamagedStoreRow
{
    const char *name;
    bool roll; // else the bin's
};

void PrintTo(const DamagedStoreRow &row, std::ostream *os)
{
    *os << row.name;
}

class SnapshotsDamagedStoreX11Test : public SnapshotsStoresX11Test, public testing::WithParamInterface<DamagedStoreRow>
{
};

// Three shots in the roll, one in the bin, and one store's file then random bytes. The start that finds it moves it
// aside and keeps every shot's file, and from then on every start shows the three shots in the roll and the fourth in
// Recently Deleted: with the bin whole, what no record names is the roll's; a bin made anew takes back what it lost.
TEST_P(SnapshotsDamagedStoreX11Test, EveryShotComesBackWhereItWasAndStays)
{
    const DamagedStoreRow &row = GetParam();
    shotsAndTheNewestInTheBin(4);
    QByteArray noise(4096, '\0');
    QRandomGenerator(80).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    (void)writeFile(QDir(home()).relativeFilePath(row.roll ? rollPath() : binPath()), noise);

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        // Either damaged store is told as the program starts, the bin's before what came back into it.
        startAnswering(run == 0 ? QStringLiteral("is damaged and was moved to") : QString());
        terminate();

        EXPECT_EQ(m_output.contains("Unresolved error of the"), run == 0) << m_output.constData();
        EXPECT_EQ(storedNames(rollPath()), kRollShots) << m_output.constData();
        EXPECT_EQ(storedNames(binPath()), QStringList{QStringLiteral("Snapshot 4")}) << m_output.constData();
        // Taken back once, by the start that made the store anew.
        EXPECT_EQ(m_output.count("is back in the roll"), run == 0 && row.roll ? 3 : 0) << m_output.constData();
        EXPECT_EQ(m_output.count("is back in Recently Deleted"), run == 0 && !row.roll ? 1 : 0) << m_output.constData();
        expectEveryFileKept();
    }
}
// The alert that tells of a damaged store, still open when a signal ends the program: the user has seen it, and its
// file was moved aside once; the next start tells nothing.
TEST_P(SnapshotsDamagedStoreX11Test, ADamageStillToldAtASignalIsNotToldAgainAtTheNextStart)
{
    const DamagedStoreRow &row = GetParam();
    shotsAndTheNewestInTheBin(4);
    (void)writeFile(QDir(home()).relativeFilePath(row.roll ? rollPath() : binPath()), QByteArray(4096, 'x'));
    const QString told = QStringLiteral("is damaged and was moved to");
    AccessibleTexts texts(m_bus.address());
    ASSERT_TRUE(texts.isRunning());

    m_output.clear();
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    QObject::disconnect(&m_program, &QProcess::readyRead, nullptr, nullptr);
    QObject::connect(&m_program, &QProcess::readyRead, [this] { m_output += m_program.readAll(); });
    m_program.start(QStringLiteral(INKORA_PROGRAM), {});
    ASSERT_TRUE(m_program.waitForStarted(10000));
    const qint64 pid = m_program.processId();
    // Either store's is told as the program starts: the bin stands once the roll does. At the next start the panel
    // shows Recently Deleted, its top bar's third segment, and tells nothing either.
    const auto openThePanel = [this] {
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_output.contains("finishAppLaunching"); }, 60000))
            << m_output.constData();
        showAndDraw(m_program, m_output);
        const QRect panel(0, 700, 1440, 200);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(panel); }, 20000)) << m_output.constData();
        ASSERT_TRUE(waitUntilStill(panel));
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("870"),
                             QStringLiteral("716"), QStringLiteral("click"), QStringLiteral("1")}));
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts.shows(pid, told); }, 60000)) << m_output.constData();
    terminate();
    const auto toldAgain = [this, &told] {
        const QList<QByteArray> lines = m_output.split('\n');
        return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &line) {
            return (line.contains("is shown at the next start") || line.contains("presentAtLaunch")) &&
                   line.contains(told.toUtf8());
        });
    };
    EXPECT_FALSE(toldAgain()) << m_output.constData();

    // What came back into a bin made anew was not seen yet behind the damage: that notice waits for the next start.
    QObject::disconnect(&m_program, &QProcess::readyRead, nullptr, nullptr);
    startAnswering(row.roll ? QString()
                            : QStringLiteral("1 snapshot whose record was lost is back in Recently Deleted."));
    if (!row.roll)
        ASSERT_NO_FATAL_FAILURE(openThePanel());
    QTest::qWait(2000); // what the start tells, it tells by now
    EXPECT_FALSE(texts.shows(m_program.processId(), told)) << m_output.constData();
    terminate();
    EXPECT_FALSE(toldAgain()) << m_output.constData();
    EXPECT_EQ(storedNames(rollPath()), kRollShots) << m_output.constData();
    EXPECT_EQ(storedNames(binPath()), QStringList{QStringLiteral("Snapshot 4")}) << m_output.constData();
    expectEveryFileKept();
}
INSTANTIATE_TEST_SUITE_P(All, SnapshotsDamagedStoreX11Test,
                         testing::ValuesIn(std::vector<DamagedStoreRow>{{"Sequences", true}, {"Trash", false}}),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

/// Random bytes in place of a store's file.
void damage(const QString &store)
{
    QByteArray noise(4096, '\0');
    QRandomGenerator(80).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(store);
    ASSERT_EQ(file.write(noise), noise.size());
}

/// Every shot file of the data folder, sorted.
QStringList shotFiles(const QString &dataFolder)
{
    QStringList files;
    QDirIterator found(dataFolder, {QStringLiteral("*.iksnapshot")}, QDir::Files | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (found.hasNext())
        files.append(found.next());
    files.sort();
    return files;
}

} // namespace

/// How many days the program's clock stands before the dates of the shots' files.
struct ClockRow
{
    const char *name;
    int daysBack;
};

void PrintTo(const ClockRow &row, std::ostream *os)
{
    *os << row.name;
}

class SnapshotsClockX11Test : public SnapshotsStoresX11Test, public testing::WithParamInterface<ClockRow>
{
};

// Three shots; a start that finds the bin's store missing makes it anew; a fourth shot at a later run; then the roll's
// store damaged, with the bin emptied at each quit, and the clock set back behind the shots' dates or not. The bin made
// anew long ago decides nothing, nor do the dates: the two starts that follow take all four shots back into the roll,
// leave none out, and every file stays.
TEST_P(SnapshotsClockX11Test, ABinMadeAnewAtAnEarlierStartSendsNoneOfTheRollsShotsAway)
{
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("SaveBeforeQuit")); // the launch opens the stores
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("CleanUpRecentlyDeletedOnQuit"));
    (void)MRKOUtils::userDefaults().flush();
    startAndTakeShots(3);
    terminate();
    ASSERT_TRUE(QFile::remove(binPath()));
    start();
    terminate();
    ASSERT_TRUE(QFileInfo::exists(binPath())) << "made anew";
    start();
    showAndDraw(m_program, m_output);
    snapshotKey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() == 4; }, 30000)) << m_output.constData();
    terminate();
    const QStringList files = shotFiles(dataFolder());
    ASSERT_EQ(files.size(), 4);
    damage(rollPath());
    // The program reads "now" from its clock and the shots' dates from their files: a clock set back is files dated
    // after it.
    for (const QString &path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addDays(GetParam().daysBack),
                                     QFileDevice::FileModificationTime));
    }

    const QStringList all = {QStringLiteral("Snapshot 4"), QStringLiteral("Snapshot 3"), QStringLiteral("Snapshot 2"),
                             QStringLiteral("Snapshot 1")};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        startAnswering(run == 0 ? QStringLiteral("is damaged and was moved to") : QString());
        terminate();

        EXPECT_EQ(storedNames(rollPath()), all) << m_output.constData();
        EXPECT_TRUE(storedNames(binPath()).isEmpty()) << m_output.constData();
        EXPECT_EQ(shotFiles(dataFolder()), files);
        EXPECT_EQ(m_output.count("is back in the roll"), run == 0 ? 4 : 0) << m_output.constData();
        EXPECT_FALSE(m_output.contains("left out")) << m_output.constData();
    }
}
INSTANTIATE_TEST_SUITE_P(All, SnapshotsClockX11Test,
                         testing::ValuesIn(std::vector<ClockRow>{{"ClockRight", 0}, {"ClockThreeDaysBack", 3}}),
                         [](const auto &info) { return std::string(info.param.name); });

/// A note of when the bin was made anew, as an earlier version kept it in the bin's store: an SQL literal.
struct OldNoteRow
{
    const char *name;
    const char *value;
};

void PrintTo(const OldNoteRow &row, std::ostream *os)
{
    *os << row.name;
}

class SnapshotsOldNoteX11Test : public SnapshotsStoresX11Test, public testing::WithParamInterface<OldNoteRow>
{
};

// A whole bin holding an old note of when it was made anew, dated in the future, holding text, or dated after every
// shot (a clock set back), and then the roll's store damaged: the note decides nothing. The three shots of the roll
// come back into it, the bin keeps its own, and every file stays.
TEST_P(SnapshotsOldNoteX11Test, TheRollsShotsComeBackIntoTheRollWhateverTheNoteSays)
{
    shotsAndTheNewestInTheBin(4);
    (void)sqlite(binPath(), QStringLiteral("CREATE TABLE IF NOT EXISTS made_anew (date REAL NOT NULL); INSERT INTO "
                                           "made_anew (date) VALUES (%1);")
                                .arg(QLatin1String(GetParam().value)));
    damage(rollPath());

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        startAnswering(run == 0 ? QStringLiteral("is damaged and was moved to") : QString());
        terminate();

        EXPECT_EQ(storedNames(rollPath()), kRollShots) << m_output.constData();
        EXPECT_EQ(storedNames(binPath()), QStringList{QStringLiteral("Snapshot 4")}) << m_output.constData();
        EXPECT_FALSE(m_output.contains("Recently Deleted")) << m_output.constData();
        expectEveryFileKept();
    }
}
INSTANTIATE_TEST_SUITE_P(All, SnapshotsOldNoteX11Test,
                         testing::ValuesIn(std::vector<OldNoteRow>{
                             {"InTheYear2100", "4102444800.0"},
                             {"OfText", "'yesterday'"},
                             {"AfterEveryShot", "(julianday('now') - 2440587.5) * 86400.0"}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The bin's store damaged, with the bin emptied at each quit: the start that makes it anew takes the shot it lost back
// into Recently Deleted and tells the user so once; that run's quit leaves it, for the user to see, and a later quit
// empties it.
TEST_F(SnapshotsStoresX11Test, AShotTheBinTakesBackOutlivesThatRunsQuitAndIsToldOnce)
{
    shotsAndTheNewestInTheBin(4);
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("CleanUpRecentlyDeletedOnQuit"));
    (void)MRKOUtils::userDefaults().flush();
    damage(binPath());
    const QString told = QStringLiteral("1 snapshot whose record was lost is back in Recently Deleted.");

    startAnswering(QStringList{QStringLiteral("is damaged and was moved to"), told}); // the damage first
    terminate();

    EXPECT_EQ(storedNames(rollPath()), kRollShots) << m_output.constData();
    EXPECT_EQ(storedNames(binPath()), QStringList{QStringLiteral("Snapshot 4")}) << m_output.constData();
    expectEveryFileKept();

    start();
    terminate();

    EXPECT_EQ(storedNames(rollPath()), kRollShots) << m_output.constData();
    EXPECT_TRUE(storedNames(binPath()).isEmpty()) << m_output.constData();
    EXPECT_FALSE(m_output.contains("is back in Recently Deleted")) << m_output.constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(m_files.back()); }, 10000)) << "emptied";
}

// A backup tool's hard links (`cp -al`) give every shot file a second name, and then the roll's store is damaged: the
// shots are the user's, in the user's own closed folders, and all three come back. A shot file that is a symbolic link
// is left out, and the user is told once, with its folder and the count.
TEST_F(SnapshotsStoresX11Test, ShotFilesWithASecondNameComeBackAndOneLeftOutIsToldOnce)
{
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("SaveBeforeQuit")); // the launch opens the stores
    (void)MRKOUtils::userDefaults().flush();
    startAndTakeShots(3);
    terminate();
    const QString backup = home() + QStringLiteral("/backup");
    ASSERT_EQ(runForOutput(QStringLiteral("cp"), {QStringLiteral("-al"), dataFolder(), backup}), QString());
    const QStringList files = shotFiles(dataFolder());
    ASSERT_EQ(files.size(), 3);
    for (const QString &file : files) {
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
        ASSERT_EQ(status.st_nlink, 2u) << qPrintable(file);
    }
    const QString link = QFileInfo(files.first()).dir().filePath(QStringLiteral("A1B2C3.iksnapshot"));
    ASSERT_TRUE(QFile::link(shotFiles(backup).first(), link));
    damage(rollPath());
    // The folder is named, with the count.
    startAnswering(QStringList{QStringLiteral("is damaged and was moved to"),
                               QStringLiteral("1 snapshot file was left out and is not among your snapshots.\nIt "
                                              "lies in \u201c%1\u201d.")
                                   .arg(QFileInfo(link).path())});
    terminate();

    EXPECT_EQ(storedNames(rollPath()), kRollShots) << m_output.constData();
    EXPECT_EQ(m_output.count("is back in the roll"), 3) << m_output.constData();
    EXPECT_FALSE(m_output.contains("is a hard link")) << m_output.constData();

    start();
    terminate();

    EXPECT_EQ(storedNames(rollPath()), kRollShots) << m_output.constData();
    EXPECT_FALSE(m_output.contains("shot file is left out")) << "told once\n" << m_output.constData();
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "left where it is";
    EXPECT_EQ(shotFiles(dataFolder()).size(), 3);
}

// Links in place of the list of shot files left out and of a shot's thumbnail lead to files of the user's. The start
// that leaves a linked shot file out names the list, and the panel that draws the shot makes its thumbnail: both are
// written as files of their own in place of the links, and the user's files keep their text.
TEST_F(SnapshotsStoresX11Test, LinksInPlaceOfTheLeftOutListAndAThumbnailLeaveTheUsersFilesAlone)
{
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("SaveBeforeQuit")); // the launch opens the stores
    (void)MRKOUtils::userDefaults().flush();
    startAndTakeShots(1);
    terminate();
    const QStringList files = shotFiles(dataFolder());
    ASSERT_EQ(files.size(), 1);
    QFile shot(files.first());
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly));
    const QString elsewhere = writeFile(QStringLiteral("elsewhere.iksnapshot"), shot.readAll());
    const QString notes = writeFile(QStringLiteral("notes.txt"), "the user's notes");
    const QString picture = writeFile(QStringLiteral("picture.txt"), "the user's picture");
    const QString list = dataFolder() + QStringLiteral("/Shot files left out.json");
    ASSERT_TRUE(QFile::link(notes, list));
    // A shot file no record names, and a link: the start leaves it out.
    ASSERT_TRUE(QFile::link(elsewhere, QFileInfo(files.first()).dir().filePath(QStringLiteral("A1B2C3.iksnapshot"))));
    const QString relative = QDir(dataFolder()).relativeFilePath(files.first());
    const QString thumbnail = home() + QStringLiteral("/cache/com.Inkora.Inkora/") +
                              relative.chopped(int(SnapInfo::kExtension.size())) + QStringLiteral("png");
    QFile::remove(thumbnail);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(thumbnail).path()));
    ASSERT_TRUE(QFile::link(picture, thumbnail));

    startAnswering(QStringLiteral("1 snapshot file was left out and is not among your snapshots.\n%1").arg(list));
    showAndDraw(m_program, m_output);
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super+s")}));
    const auto isFile = [](const QString &path) { return QFileInfo(path).isFile() && !QFileInfo(path).isSymLink(); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return isFile(thumbnail); }, 30000)) << "drawn\n" << m_output.constData();
    terminate();

    for (const auto &[path, text] :
         {std::pair{notes, QByteArray("the user's notes")}, std::pair{picture, QByteArray("the user's picture")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), text) << qPrintable(path);
    }
    ASSERT_TRUE(isFile(list));
    QFile listed(list);
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(listed.readAll()).object().value(QStringLiteral("leftOut")).toArray().size(), 1);
    EXPECT_TRUE(isFile(thumbnail));
    EXPECT_FALSE(QImage(thumbnail).isNull());
}

// Three shots; then the user moves the data folder's "Snapshots" to a bigger disk and links it in its place (`cp -a`,
// remove, link). The link is their setup and is followed throughout: the start takes the shots as they are and tells
// nothing left out, a new shot is written where the link leads, and a shot emptied from Recently Deleted goes from
// there. The link stays.
TEST_F(SnapshotsStoresX11Test, ALinkInPlaceOfTheSnapshotsFolderIsFollowedThroughout)
{
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("SaveBeforeQuit")); // the launch opens the stores
    (void)MRKOUtils::userDefaults().flush();
    startAndTakeShots(3);
    terminate();
    const QString snapshots = dataFolder() + QStringLiteral("/Snapshots");
    const QString moved = home() + QStringLiteral("/mySnapshots");
    ASSERT_EQ(runForOutput(QStringLiteral("cp"), {QStringLiteral("-a"), snapshots, moved}), QString());
    ASSERT_TRUE(QDir(snapshots).removeRecursively());
    ASSERT_TRUE(QFile::link(moved, snapshots));
    ASSERT_EQ(shotFiles(moved).size(), 3);

    start();
    showAndDraw(m_program, m_output);
    snapshotKey();
    ASSERT_TRUE(QTest::qWaitFor([&] { return records() == 4; }, 30000)) << m_output.constData();
    terminate();

    EXPECT_FALSE(m_output.contains("left out")) << m_output.constData();
    EXPECT_FALSE(QFileInfo::exists(dataFolder() + QStringLiteral("/Shot files left out.json")));
    EXPECT_EQ(storedNames(rollPath()).size(), 4) << m_output.constData();
    EXPECT_EQ(shotFiles(moved).size(), 4) << "the new shot lies where the link leads";
    EXPECT_TRUE(QFileInfo(snapshots).isSymLink());

    // The newest to the bin, which each quit empties.
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    ASSERT_EQ(roll.items().size(), 4u);
    const std::shared_ptr<SnapInfo> newest = roll.items().front();
    const QString newestFile = newest->snapshotFileURL();
    ASSERT_TRUE(newestFile.startsWith(snapshots + QLatin1Char('/'))) << qPrintable(newestFile);
    ASSERT_TRUE(QFileInfo::exists(newestFile)) << qPrintable(newestFile);
    ASSERT_TRUE(roll.moveSnapshotToTrash(newest));
    roll.finalizeMoveToTrashOrPutBack();
    MRKOPersistentData::resetShared();
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("CleanUpRecentlyDeletedOnQuit"));
    (void)MRKOUtils::userDefaults().flush();
    start();
    terminate();

    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(newestFile); }, 10000)) << "emptied";
    EXPECT_EQ(shotFiles(moved).size(), 3);
    EXPECT_TRUE(storedNames(binPath()).isEmpty()) << m_output.constData();
    EXPECT_FALSE(m_output.contains("left out")) << m_output.constData();
    EXPECT_TRUE(QFileInfo(snapshots).isSymLink());
}
