/*
 * Builds inputs for the snapshot tests and gives them a view of the running program. It makes
 * synthetic screen images, layers with a drawn disc or a rectangle object, and whole snapshots
 * made from those layers. It also locates the program's data and cache folders under the test
 * home. Every read or seed of a store goes through `sqlite`, so `records` and `makeStore` share
 * its 10-second lock timeout and its test-failing checks. `showAndDraw` needs a program that has
 * already finished launching.
 */
#include "tests/snapshots/SnapshotsFixture.h"

#include "objects/CALayer+OpaqueContent.h"
#include "objects/MRKORectanglePill.h"
#include "platform/Dispatch.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/SnapInfo.h"
#include "tests/support/OverlayProbe.h"
#include "tests/support/ProcessIdle.h"
#include "tests/support/Processes.h"
#include "tests/support/XcbWindowProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>

// Integer division decides the split: a width of 2880 gives green columns 0–1439 and blue columns
// 1440–2879.
QImage SnapshotsFixture::screenImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(0, 255, 0));
    painter.end();
    // This pixel is written after the painter has ended, so it overwrites the green fill at the
    // origin.
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    return image;
}

platform::LayerPtr SnapshotsFixture::drawing(const QRectF &frame, double scale, const QColor &color)
{
    // A 120 x 80 point frame at scale 2 gives 240 x 160 pixels of contents.
    const QSize pixels(qRound(frame.width() * scale), qRound(frame.height() * scale));
    QImage contents(pixels, QImage::Format_RGBA8888_Premultiplied);
    contents.fill(Qt::transparent);
    QPainter painter(&contents);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // The disc is inset one pixel on every side so that its antialiased edge stays inside the
    // image.
    painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(pixels)).adjusted(1, 1, -1, -1));
    painter.end();
    auto layer = platform::Layer::create();
    layer->setFrame(frame);
    layer->setContentsScale(scale);
    layer->setContents(std::make_shared<const QImage>(contents));
    return layer;
}

platform::LayerPtr SnapshotsFixture::rectangleObject(const QRectF &rect, double scale, const QColor &color)
{
    auto layer = platform::Layer::create();
    layer->setContentsScale(scale);
    OpaqueContent::setPill(*layer, std::make_shared<MRKORectanglePill>(2, rect, color, color, 1, 0, 4, true, true));
    OpaqueContent::updateGraphicLayer(*layer);
    return layer;
}

std::shared_ptr<MRKOSnapshot> SnapshotsFixture::makeSnapshot(bool withScreen, int drawings)
{
    std::vector<platform::LayerPtr> layers;
    // Drawing i sits at x = 100 + 200i, y = 500 − 40i with hue 40i; for example, i = 2 gives a
    // frame at (500, 420) with hue 80.
    for (int i = 0; i < drawings; ++i)
        layers.push_back(drawing(QRectF(100 + 200 * i, 500 - 40 * i, 120, 80), 2, QColor::fromHsv(i * 40, 255, 255)));
    auto snapshot = MRKOSnapshot::snapshotWithLayers(layers, withScreen ? screenImage(2880, 1800) : QImage(),
                                                     QRectF(0, 0, 1440, 900), 0);
    // The scale is set to 2 here, the same ratio the 2880 x 1800 image has to the 1440 x 900
    // frame.
    if (!withScreen)
        snapshot->setDisplayScale(2);
    return snapshot;
}

std::shared_ptr<MRKOSnapshot> SnapshotsFixture::smallShot(const QString &name, bool dazadUdiz)
{
    std::vector<platform::LayerPtr> layers;
    if (!dazadUdiz)
        layers.push_back(drawing(QRectF(10, 10, 30, 20), 2, QColor(200, 30, 30)));
    // The 160 x 100 image over an 80 x 50 point frame is again 2 pixels per point.
    auto shot = MRKOSnapshot::snapshotWithLayers(layers, screenImage(160, 100), QRectF(0, 0, 80, 50), 0);
    shot->setName(name);
    return shot;
}

QStringList SnapshotsFixture::names(const std::vector<std::shared_ptr<SnapInfo>> &infos)
{
    QStringList out;
    for (const auto &info : infos)
        out << info->name();
    return out;
}

QString SnapshotsFixture::dataFolder() const
{
    return QDir(home()).filePath(QStringLiteral("data/com.Inkora.Inkora"));
}

QStringList SnapshotsFixture::sqlite(const QString &database, const QString &sql)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database});
    // `.timeout` makes the shell retry a locked database for up to 10000 ms instead of failing at
    // once.
    shell.write(".timeout 10000\n" + sql.toUtf8()); // the program may be writing meanwhile
    // Closing the write channel gives the shell end of input, so it exits after the statements;
    // otherwise `waitForFinished` would run to its timeout.
    shell.closeWriteChannel();
    EXPECT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().constData();
    // Empty lines are dropped, so a count query yields exactly one line and an empty result yields
    // an empty list.
    return QString::fromUtf8(shell.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void SnapshotsFixture::makeStore(const QString &database, const QString &sql)
{
    QFile schema(QStringLiteral(":/StoreSchema.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    // The folder is made first, because sqlite3 creates the database file but not its parent
    // folders.
    QDir().mkpath(QFileInfo(database).absolutePath());
    (void)sqlite(database, QString::fromUtf8(schema.readAll()) + sql);
}

void SnapshotsFixture::settleWrites()
{
    // The order matters. Pending writes are settled first. The global queue then finishes its
    // work, including batches meant for the main queue. Draining the main queue last runs those
    // batches.
    MRKOPersistentData::sharedData().settlePendingWrites();
    platform::waitForGlobalQueue(); // the take-back of kept shots too, whose batches the main queue takes in
    drainMainQueue();
}

QString SnapshotsFixture::documents() const
{
    return QDir(home()).filePath(QStringLiteral("Documents"));
}

QString SnapshotsFixture::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = QDir(home()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

int SnapshotsFixture::records() const
{
    // A missing store counts as 0 without starting the shell.
    if (!QFileInfo::exists(rollPath()))
        return 0;
    // The program may have made the file but not yet its tables.
    if (sqlite(rollPath(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'snap_info';")).value(0) !=
        QStringLiteral("1"))
        return 0;
    return sqlite(rollPath(), QStringLiteral("SELECT count(*) FROM snap_info;")).value(0).toInt();
}

QString SnapshotsFixture::keptFolder() const
{
    return home() + QStringLiteral("/cache/com.Inkora.Inkora/Kept at quit");
}

QStringList SnapshotsFixture::keptFiles() const
{
    QStringList files;
    // The search walks the sequence subfolders for `*.iksnapshot` files only; results come in
    // iterator order, not sorted.
    QDirIterator it(keptFolder(), {QStringLiteral("*.iksnapshot")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

void SnapshotsFixture::showAndDraw(const QProcess &program, const QByteArray &output)
{
    XcbWindowProbe probe;
    ASSERT_TRUE(probe.isConnected());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The overlay counts as shown once the program maps a window that matches the primary screen's
    // geometry exactly.
    const auto shown = [&] {
        for (const XcbWindowProbe::Window &w : probe.mappedWindowsOfProcess(program.processId())) {
            if (w.geometry == screen)
                return true;
        }
        return false;
    };
    // `output` is captured by reference, so each poll sees the bytes gathered so far.
    ASSERT_TRUE(showOverlayOnceLaunched([&] { return output; }, shown)) << output.constData();
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("200"),
                         QStringLiteral("200"), QStringLiteral("mousedown"), QStringLiteral("1")}));
    // The stroke runs from (200, 200) to (400, 400) in ten 20-pixel moves; `--sync` waits for the
    // pointer to arrive before the next move.
    for (int step = 220; step <= 400; step += 20)
        ASSERT_TRUE(xdotool(
            {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(step), QString::number(step)}));
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    // Waiting for idle lets the program finish handling the button release before the caller goes
    // on.
    waitUntilIdle(program.processId()); // the stroke is drawn and ended
}
