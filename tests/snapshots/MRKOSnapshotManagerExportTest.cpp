/*
 * Tests the snapshot manager's batch exports: asynchronous writes of several records to given
 * paths, folder and save-panel choices, multi-page PDFs, promised-file drops, archive export and
 * reload, and exports started from a shot's menu. The fixture's fake open and save panels supply
 * the answers and record each request. Exports finish asynchronously, so the tests wait on a
 * completion flag, or poll the output folder until files appear and the export overlay is gone.
 * CancellingRecord sits in a record list to cancel an export partway through.
 */
#include "platform/Dispatch.h"
#include "platform/fake/FakeOpenPanel.h"
#include "platform/fake/FakeSavePanel.h"
#include "snapshots/MRKOExportMethod.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotInfoProtocol.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/MRKOSnapshotsViewController.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/SnapshotItemMenus.h"
#include "tests/snapshots/ExternalReaders.h"
#include "tests/snapshots/SnapshotPanelFixture.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>

#include <atomic>

namespace {

/// A record of a real shot that cancels the export while its shot is read (the write still finishes).
class CancellingRecord final : public MRKOSnapshotInfoProtocol
{
public:
    CancellingRecord(std::shared_ptr<MRKOSnapshot> shot, bool cancel) : m_shot(std::move(shot)), m_cancel(cancel) {}
    // Only snapshot() and name() return real data here; the image getters give null images.
    QImage snapshotImage() override { return {}; }
    QImage quickLookImage() override { return {}; }
    bool isSnapshotImageReady() const override { return false; }
    // Asking for the shot raises the panel's export-cancelled flag first and then still hands the
    // shot over. The export therefore writes this shot and stops before the next.
    std::shared_ptr<MRKOSnapshot> snapshot() override
    {
        if (m_cancel)
            MRKOSnapshotPanel::sharedSnapshotPanel().setExportCancelled(true);
        return m_shot;
    }
    qint64 sequenceType() const override { return 0; }
    // A record built without a shot has an empty name.
    QString name() const override { return m_shot ? m_shot->name() : QString(); }

private:
    std::shared_ptr<MRKOSnapshot> m_shot;
    bool m_cancel = false;
};

// Sorted by name, so results compare as fixed lists whatever order the directory lists them in.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class MRKOSnapshotManagerExportTest : public SnapshotPanelFixture
{
protected:
    // Creates the folder under home() when needed and returns its path.
    [[nodiscard]] QString folder(const QString &name) const
    {
        const QString path = QDir(home()).filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // The flag is shared so the callback can set it from wherever the export finishes. After it is
    // set, advance(0.3) lets follow-up work timed after completion run before the checks.
    void exportAndWait(const MRKOSnapshotManager::Records &records, const QStringList &paths, quint64 method)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        manager().saveSnapshotsAsyncToPathsWithMethod(records, paths, method, [done] { *done = true; });
        waitFor([done] { return done->load(); });
        advance(0.3);
    }
    /// The page sizes pdfinfo reports, "w x h" in points.
    static QStringList pageSizes(const QString &pdf)
    {
        // "-f 1 -l 99" makes pdfinfo print one size line per page, up to page 99.
        const readers::Result result =
            readers::run(QStringLiteral("pdfinfo"),
                         {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("99"), pdf});
        EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
        QStringList sizes;
        // Keeps pdfinfo's own number text for width and height, for example "200 x 60".
        const QRegularExpression line(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
        for (auto it = line.globalMatch(result.out); it.hasNext();) {
            const auto match = it.next();
            sizes << match.captured(1) + QStringLiteral(" x ") + match.captured(2);
        }
        return sizes;
    }
};

TEST_F(MRKOSnapshotManagerExportTest, ACancelStopsBeforeTheNextShot)
{
    MRKOSnapshotManager::Records records;
    QStringList paths;
    const QString out = folder(QStringLiteral("out"));
    for (int i = 0; i < 10; ++i) {
        // Only record 2 cancels, and it does so while its shot is fetched, so s0..s2 are written
        // and s3..s9 are not.
        records.push_back(std::make_shared<CancellingRecord>(smallShot(QStringLiteral("s%1").arg(i)), i == 2));
        paths << QDir(out).filePath(QStringLiteral("s%1.png").arg(i));
    }
    exportAndWait(records, paths, MRKOExportMethodPNG);
    EXPECT_EQ(filesIn(out),
              (QStringList{QStringLiteral("s0.png"), QStringLiteral("s1.png"), QStringLiteral("s2.png")}));
    EXPECT_FALSE(panel().hasExportOverlay()) << "the sheet goes when the loop ends";
}

TEST_F(MRKOSnapshotManagerExportTest, BatchExportNamesFilesSafelyAndFreely)
{
    addNamed({QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("a/b"), QStringLiteral("..")});
    const QString out = folder(QStringLiteral("batch"));
    fakes().openPanel->answer = {out};
    // A duplicate name gets " (1)", the slash in "a/b" becomes "-", and ".." becomes "Snapshot",
    // so all four files land inside the chosen folder.
    manager().saveSelectedIndexesWithMethod({0, 1, 2, 3}, MRKOExportMethodPNG);
    ASSERT_EQ(fakes().openPanel->requests.size(), 1);
    EXPECT_EQ(fakes().openPanel->requests[0].message, QStringLiteral("Choose a location for selected shots"));
    EXPECT_TRUE(fakes().openPanel->requests[0].canChooseDirectories);
    waitFor([&] { return filesIn(out).size() == 4 && !panel().hasExportOverlay(); });
    // "A (1).png" sorts before "A.png" because a space sorts before a dot.
    EXPECT_EQ(filesIn(out), (QStringList{QStringLiteral("A (1).png"), QStringLiteral("A.png"),
                                         QStringLiteral("Snapshot.png"), QStringLiteral("a-b.png")}));
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList()) << "nothing lands outside the folder";
}

TEST_F(MRKOSnapshotManagerExportTest, ACountMismatchWritesNothing)
{
    addNamed({QStringLiteral("a")});
    log().expectWarning(QStringLiteral("saveSnapshotsAsync. Can't save. Count mismatch"));
    // One record with no paths: the manager warns and writes nothing, yet it still calls back, or
    // the wait would never end.
    exportAndWait(manager().snapshots(), {}, MRKOExportMethodPNG);
    EXPECT_TRUE(log().contains(QStringLiteral("saveSnapshotsAsync. Can't save. Count mismatch")));
}

TEST_F(MRKOSnapshotManagerExportTest, MultiPagePdfPagesTakeEachShotsSizeInTheChosenOrder)
{
    // Three shots of different sizes; the browser shows the newest first.
    for (int i = 0; i < 3; ++i) {
        // Widths of 100, 150 and 200 points make each page identifiable by its size.
        auto shot = MRKOSnapshot::snapshotWithLayers({drawing(QRectF(5, 5, 20, 20), 1, Qt::red)},
                                                     screenImage(100 + 50 * i, 60), QRectF(0, 0, 100 + 50 * i, 60), 0);
        manager().addSnapshot(shot);
    }
    settleWrites();
    const QString out = folder(QStringLiteral("pdf"));
    for (const bool straight : {false, true}) {
        SCOPED_TRACE(straight);
        fakes().savePanel->answer = QDir(out).filePath(QStringLiteral("All Snapshots.pdf"));
        // The checkbox answer picks the page order; the second pass finds the first file present
        // and writes "All Snapshots (1).pdf".
        fakes().savePanel->checkBoxAnswer = straight;
        const qsizetype before = filesIn(out).size();
        manager().saveMultiPagesPDFWithPanelFull(true, std::nullopt);
        EXPECT_EQ(fakes().savePanel->requests.last().proposedName, QStringLiteral("All Snapshots"));
        EXPECT_EQ(fakes().savePanel->requests.last().checkBoxTitle, QStringLiteral("Pages Order from Left to Right"));
        waitFor([&] { return filesIn(out).size() == before + 1 && !panel().hasExportOverlay(); });
        const QString written = QDir(out).filePath(straight ? QStringLiteral("All Snapshots (1).pdf")
                                                            : QStringLiteral("All Snapshots.pdf"));
        const QStringList sizes = pageSizes(written);
        // Box off: page 1 is the rightmost (oldest) item; on: the leftmost.
        EXPECT_EQ(sizes, straight ? (QStringList{"200 x 60", "150 x 60", "100 x 60"})
                                  : (QStringList{"100 x 60", "150 x 60", "200 x 60"}));
    }
}

TEST_F(MRKOSnapshotManagerExportTest, PromisesNameTheFilesTheyWrite)
{
    addNamed({QStringLiteral("Same"), QStringLiteral("Same"), QStringLiteral("Third")});
    MRKOSnapshotsViewController &browser = *panel().snapshotsViewController();
    const QString out = folder(QStringLiteral("promise"));
    auto run = [&](const std::vector<qint64> &indexes) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        const QStringList names =
            browser.namesOfPromisedFilesDroppedAtDestination(out, indexes, [done] { *done = true; });
        waitFor([done] { return done->load(); });
        advance(0.3);
        return names;
    };
    // Without a delegate the single export format is PNG; equal names get distinct files.
    EXPECT_EQ(run({0, 1}), (QStringList{QStringLiteral("Third.png"), QStringLiteral("Same.png")}));
    // Same.png is now taken, so both shots named Same are numbered.
    EXPECT_EQ(run({1, 2}), (QStringList{QStringLiteral("Same (1).png"), QStringLiteral("Same (2).png")}));
    EXPECT_EQ(filesIn(out).size(), 4);

    // A multi-page name is made free first, so it names the file written.
    QFile(QDir(out).filePath(QStringLiteral("3 Selected Snapshots.pdf"))).open(QIODevice::WriteOnly);
    auto done = std::make_shared<std::atomic<bool>>(false);
    const QString written = manager().saveSnapshotsAsPDFWithPath(
        manager().snapshots(), QDir(out).filePath(QStringLiteral("3 Selected Snapshots.pdf")), true, false,
        [done] { *done = true; });
    waitFor([done] { return done->load(); });
    EXPECT_EQ(QFileInfo(written).fileName(), QStringLiteral("3 Selected Snapshots (1).pdf"));
    EXPECT_EQ(pageSizes(written).size(), 3);
}

TEST_F(MRKOSnapshotManagerExportTest, DazadUdizPromisesAreAlwaysPng)
{
    addNamed({QStringLiteral("d")}, true);
    manager().showCollectionWithViewType(1);
    drainMainQueue();
    const QString out = folder(QStringLiteral("dz"));
    auto done = std::make_shared<std::atomic<bool>>(false);
    const QStringList names =
        panel().snapshotsViewController()->namesOfPromisedFilesDroppedAtDestination(out, {0}, [done] { *done = true; });
    waitFor([done] { return done->load(); });
    EXPECT_EQ(names, QStringList{QStringLiteral("d.png")});
    // The promised PNG holds the 160 x 100 screen image.
    EXPECT_EQ(QImage(QDir(out).filePath(QStringLiteral("d.png"))).size(), QSize(160, 100)) << "the screen image";
}

TEST_F(MRKOSnapshotManagerExportTest, SnapshotFilesCopyOutAndLoadBackSkippingBadOnes)
{
    addNamed({QStringLiteral("one"), QStringLiteral("two")});
    const QString out = folder(QStringLiteral("files"));
    fakes().openPanel->answer = {out};
    manager().saveAllSnapshots();
    EXPECT_EQ(fakes().openPanel->requests.last().message, QStringLiteral("Choose a location to save all snapshots"));
    waitFor([&] { return filesIn(out).size() == 2 && !panel().hasExportOverlay(); });
    EXPECT_EQ(filesIn(out), (QStringList{QStringLiteral("one.iksnapshot"), QStringLiteral("two.iksnapshot")}));

    // A file that is not an archive is offered together with a good one; loading warns about it
    // and still adds the good one.
    const QString bad = writeFile(QStringLiteral("bad.iksnapshot"), QByteArray("not an archive"));
    fakes().openPanel->answer = {QDir(out).filePath(QStringLiteral("one.iksnapshot")), bad};
    log().expectWarning(QStringLiteral("bad.iksnapshot"));
    log().expectWarning(QStringLiteral("not a snapshot"));
    manager().loadSnapshots();
    settleWrites();
    EXPECT_EQ(fakes().openPanel->requests.last().message,
              QStringLiteral("Choose snapshots to load into Snapshots Roll"));
    EXPECT_TRUE(fakes().openPanel->requests.last().allowsMultipleSelection);
    // The good archive comes back as a third shot named "one", and the bad file adds nothing.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("one")}));
    EXPECT_TRUE(log().contains(QStringLiteral("bad.iksnapshot")));
}

// The selected shots exported from a shot's menu. The export runs on the main queue, and while its chooser is open
// the queue runs on: a phone's "clear" with "take a snapshot on clear" puts a new shot in front meanwhile. What is
// written is still what the user selected.
TEST_F(MRKOSnapshotManagerExportTest, ShotsAddedWhileTheChooserIsOpenTakeNoSelectedShotsPlace)
{
    // Shots told apart by their width; the browser shows the newest first.
    const auto shotOfWidth = [&](int width) {
        auto shot = MRKOSnapshot::snapshotWithLayers({drawing(QRectF(5, 5, 20, 20), 1, Qt::red)},
                                                     screenImage(width, 60), QRectF(0, 0, width, 60), 0);
        shot->setName(QStringLiteral("w%1").arg(width));
        return shot;
    };
    for (const int width : {100, 150, 200})
        manager().addSnapshot(shotOfWidth(width));
    settleWrites();
    const QString out = folder(QStringLiteral("selected"));
    const QString pdf = QDir(out).filePath(QStringLiteral("Selected.pdf"));
    fakes().openPanel->answer = {out};
    fakes().savePanel->answer = pdf;
    // The chooser's loop runs what the main queue holds.
    fakes().openPanel->whileOpen = [this] { drainMainQueue(); };
    fakes().savePanel->whileOpen = [this] { drainMainQueue(); };

    // Each row names a menu entry under "Export Snapshots", a test for its output being done, a
    // reader for that output, and the expected result for the selected w150 and w100.
    const struct
    {
        const char *name;
        QString entry; // in the menu's "Export Snapshots"
        std::function<bool()> written;
        std::function<QStringList()> result;
        const char *expected;
    } rows[] = {
        {"files of a format", QStringLiteral("PNG with Merged Layers"), [&] { return filesIn(out).size() == 2; },
         [&] { return filesIn(out); }, "w100.png, w150.png"},
        {"multi-page PDF", QStringLiteral("Multi-page PDF with Background"), [&] { return QFileInfo::exists(pdf); },
         [&] { return pageSizes(pdf); }, "100 x 60, 150 x 60"},
    };
    int added = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Indexes are looked up afresh each round because the previous round's added shot shifts
        // them.
        const qint64 first = qint64(shown().indexOf(QStringLiteral("w150")));
        collection().setSelectionIndexes({first, qint64(shown().indexOf(QStringLiteral("w100")))});
        inkora::SnapshotItemMenus menus(item(first));
        const std::unique_ptr<QMenu> menu = menus.menuForEvent();
        QAction *entry = nullptr;
        // Takes the first entry with the row's title inside the "Export Snapshots" submenu.
        for (QAction *action : menu->actions()) {
            if (action->menu() && action->text() == QStringLiteral("Export Snapshots")) {
                for (QAction *inner : action->menu()->actions())
                    entry = !entry && inner->text() == row.entry ? inner : entry;
            }
        }
        ASSERT_NE(entry, nullptr);

        entry->trigger();
        // Queued behind the export, this runs inside the chooser's whileOpen drain, so a new shot
        // arrives while the chooser is open.
        platform::DispatchQueue::main().async([&] {
            manager().addSnapshot(shotOfWidth(300 + 50 * added++)); // the clear's shot
        });
        drainMainQueue();
        waitFor([&] { return row.written() && !panel().hasExportOverlay(); });

        // Only the two selected shots are written, in the order the row expects, and the added
        // shot is not among them.
        EXPECT_EQ(row.result().join(QStringLiteral(", ")).toStdString(), row.expected);
        // added was incremented after use, so the newest shot has width 300 + 50 x (added - 1).
        EXPECT_EQ(shown().first(), QStringLiteral("w%1").arg(300 + 50 * (added - 1))) << "the clear's shot is in front";
    }
}
