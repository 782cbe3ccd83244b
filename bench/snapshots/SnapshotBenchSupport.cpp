/*
 * Gives the snapshot benchmarks prepared homes and a forked child process for each measurement.
 * `home()` builds one temporary folder per (records, thumbnails) pair on first request;
 * `prepareHome` fills it with the schema and rows piped into the `sqlite3` tool, plus solid PNG
 * thumbnails. `inChild` copies a home into a fresh folder and passes it to `inChildAt`, which
 * forks. The child points HOME and the XDG folders at that run, starts an offscreen application
 * with fake services, and sends its figures back through a pipe. A second pipe lets the child
 * start the parent's kill timer, and `report` turns a negative result into a skipped benchmark.
 */
#include "bench/snapshots/SnapshotBenchSupport.h"

#include "platform/Layer.h"
#include "platform/Services.h"
#include "platform/fake/FakeServices.h"
#include "snapshots/MRKOSnapshot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace snapshotbench {

namespace {

// The child's pipe message is 1 + 4 doubles: the seconds first, then these extra figures.
constexpr int kExtraFigures = 4;

bool prepareHome(const QString &home, int records, int thumbnails)
{
    const QString data = home + QStringLiteral("/data/com.Inkora.Inkora");
    QDir().mkpath(data + QStringLiteral("/Snapshots/F0"));
    QDir().mkpath(home + QStringLiteral("/cache/com.Inkora.Inkora/Snapshots/F0"));
    for (const char *folder : {"config", "tmp", "Documents"})
        QDir(home).mkpath(QString::fromLatin1(folder));
    QFile schema(QStringLiteral(":/StoreSchema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        return false;
    QString sql = QString::fromUtf8(schema.readAll());
    sql += QStringLiteral("BEGIN; INSERT INTO sequence VALUES (1, 'Snapshots Sequence', 1, 'F0', 'Snapshots', 0, 0, "
                          "NULL, NULL, 0);");
    // Positions count up while names and dates count down. With 3 records, position 0 is 'Snapshot
    // 3' dated 1700000003 and position 2 is 'Snapshot 1' dated 1700000001. Filenames S0, S1, S2
    // match the thumbnail names S%1.png.
    for (int i = 0; i < records; ++i)
        sql += QStringLiteral("INSERT INTO snap_info (sequence_id, position, name, date, filename) VALUES "
                              "(1, %1, 'Snapshot %2', %3, 'S%1');")
                   .arg(i)
                   .arg(records - i)
                   .arg(1700000000 + records - i);
    sql += QStringLiteral("COMMIT;");
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {data + QStringLiteral("/Sequences.db")});
    shell.write(sql.toUtf8());
    shell.closeWriteChannel();
    // The limit is two minutes; a timeout or a non-zero exit from sqlite3 makes this return false.
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
        return false;
    QImage thumbnail(304, 220, QImage::Format_RGBA8888);
    thumbnail.fill(QColor(30, 90, 160));
    for (int i = 0; i < thumbnails; ++i)
        thumbnail.save(home + QStringLiteral("/cache/com.Inkora.Inkora/Snapshots/F0/S%1.png").arg(i), "PNG");
    return true;
}

} // namespace

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const QString &home(int records, int thumbnails)
{
    // The static map keeps every QTemporaryDir, and so every prepared folder, alive until the
    // process exits. `operator[]` inserts an empty pointer on first lookup, which triggers
    // preparation.
    static std::map<std::pair<int, int>, std::unique_ptr<QTemporaryDir>> homes;
    auto &dir = homes[{records, thumbnails}];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        prepareHome(dir->path(), records, thumbnails);
    }
    // Every call overwrites this one static string, so a kept reference shows the path of the
    // latest call.
    static QString path;
    path = dir->path();
    return path;
}

double inChild(const QString &home, const std::function<double(double *extra)> &measure, double *extra)
{
    QTemporaryDir run;
    // "/." makes `cp -a` copy the folder's contents, hidden files included, into the fresh run.
    // The folder is removed when `run` leaves scope after the child ends.
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), home + QStringLiteral("/."), run.path()});
    return inChildAt(run.path(), measure, extra);
}

namespace {
int s_killClockFd = -1; // in a child: where it tells its parent that the kill's clock starts
} // namespace

void markKillClockStart()
{
    const char start = 's';
    // The descriptor is set only in a forked child; elsewhere it is -1 and nothing is written.
    if (s_killClockFd >= 0) [[maybe_unused]]
        const auto n = write(s_killClockFd, &start, 1);
}

double inChildAt(const QString &run, const std::function<double(double *extra)> &measure, double *extra,
                 double killAfter)
{
    int fds[2];
    int clock[2];
    if (pipe(fds) != 0)
        return -1;
    if (pipe(clock) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        close(clock[0]);
        s_killClockFd = clock[1];
        const QString h = run;
        qputenv("HOME", h.toLocal8Bit());
        qputenv("XDG_DATA_HOME", (h + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (h + QStringLiteral("/cache")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (h + QStringLiteral("/config")).toLocal8Bit());
        qputenv("TMPDIR", (h + QStringLiteral("/tmp")).toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int argc = 1;
        char name[] = "bench";
        char *argv[] = {name, nullptr};
        // The application is created after the variables are set, so the stores resolve their
        // paths inside the run.
        QApplication app(argc, argv);
        platform::FakeServices fakes;
        platform::install(platform::makeFakeServices(fakes));
        double figures[1 + kExtraFigures] = {};
        figures[0] = measure(figures + 1);
        // `_exit` skips destructors, so the child never removes the temporary folders it inherited
        // from the parent.
        [[maybe_unused]] const auto n = write(fds[1], figures, sizeof figures);
        _exit(0);
    }
    close(fds[1]);
    close(clock[1]);
    // The parent blocks until the child writes 's'. If the child ends without marking, both write
    // ends are closed, `read` returns 0, and no kill happens.
    if (killAfter >= 0) {
        char start = 0;
        if (read(clock[0], &start, 1) == 1) {
            usleep(useconds_t(killAfter * 1e6));
            kill(pid, SIGKILL);
        }
    }
    close(clock[0]);
    // A killed child writes nothing: the short read leaves -1 and the extras stay 0.
    double figures[1 + kExtraFigures] = {-1};
    if (read(fds[0], figures, sizeof figures) != sizeof figures)
        figures[0] = -1;
    close(fds[0]);
    // Reaping the child here prevents a zombie process from remaining.
    waitpid(pid, nullptr, 0);
    if (extra) {
        for (int i = 0; i < kExtraFigures; ++i)
            extra[i] = figures[1 + i];
    }
    return figures[0];
}

std::shared_ptr<MRKOSnapshot> bigShot()
{
    // 2880 x 1800 pixels cover the 1440 x 900 rect at scale 2. Forty rectangles step by 70 x 40
    // pixels with hues 0 to 351.
    QImage screen(2880, 1800, QImage::Format_RGBA8888_Premultiplied);
    screen.fill(QColor(40, 60, 90));
    QPainter painter(&screen);
    for (int i = 0; i < 40; ++i)
        painter.fillRect(i * 70, i * 40, 600, 300, QColor::fromHsv(i * 9, 120, 230));
    painter.end();
    auto layer = platform::Layer::create();
    // 800 x 400 ink pixels fill the 400 x 200 frame at contents scale 2.
    QImage ink(800, 400, QImage::Format_RGBA8888_Premultiplied);
    ink.fill(QColor(200, 0, 0, 200));
    layer->setFrame(QRectF(100, 100, 400, 200));
    layer->setContentsScale(2);
    layer->setContents(std::make_shared<const QImage>(ink));
    return MRKOSnapshot::snapshotWithLayers({layer}, screen, QRectF(0, 0, 1440, 900), 0);
}

void report(benchmark::State &state, double seconds)
{
    if (seconds < 0)
        state.SkipWithError("the measuring child failed");
    else
        state.SetIterationTime(seconds);
}

} // namespace snapshotbench
