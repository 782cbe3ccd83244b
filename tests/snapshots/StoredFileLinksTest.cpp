#include "app/LaunchNotices.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"
#include "snapshots/KeptDrawingFiles.h"
#include "snapshots/LeftOutShotFiles.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/RemovedShotFiles.h"
#include "snapshots/ShotsKeptAtQuit.h"
#include "snapshots/SnapInfo.h"
#include "snapshots/StoreDatabase.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/stat.h>

namespace {

class StoredFileLinksTest;

/// One writer of a file in the program's own folders.
struct Writer
{
    const char *name;
    /// Readies what the writer needs, once; returns the file it writes.
    std::function<QString(StoredFileLinksTest &)> prepare;
    std::function<void(StoredFileLinksTest &)> write;
    /// Whether the file holds what the writer wrote, as a reader of it gets it back.
    std::function<bool(StoredFileLinksTest &, const QString &path)> holdsIt;
    /// Warnings the writer and the readers it runs give, besides the line of what it moved aside.
    QStringList warnings = {};
};

void PrintTo(const Writer &writer, std::ostream *out)
{
    *out << writer.name;
}

/// What may lie in a file's place: the user's own file through a link, a link leading nowhere, or something that is no
/// file at all.
struct Thing
{
    const char *name;
    std::function<bool(const QString &path, const QString &users)> put;
};

const Thing kThings[] = {
    {"LinkToAUsersFile", [](const QString &p, const QString &users) { return QFile::link(users, p); }},
    {"LinkLeadingNowhere", [](const QString &p, const QString &users) { return QFile::link(users + ".gone", p); }},
    {"Fifo", [](const QString &p, const QString &) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
    {"Folder", [](const QString &p, const QString &) { return QDir().mkpath(p + QStringLiteral("/inside")); }},
};

/// Without blocking on a FIFO.
QByteArray bytesOf(const QString &path)
{
    return platform::RegularFile::read(path, 64LL * 1024 * 1024).data;
}

QJsonArray jsonList(const QString &path, const char *key)
{
    return QJsonDocument::fromJson(bytesOf(path)).object().value(QLatin1String(key)).toArray();
}

bool readsAsShot(const QString &path)
{
    return MRKOSnapshot::snapshotWithContentsOfFile(path) != nullptr;
}

class StoredFileLinksTest : public SnapshotsFixture, public testing::WithParamInterface<Writer>
{
public:
    using SnapshotsFixture::dataFolder;
    using SnapshotsFixture::documents;
    using SnapshotsFixture::records;
    using SnapshotsFixture::rollPath;
    using SnapshotsFixture::settleWrites;
    using SnapshotsFixture::smallShot;
    using SnapshotsFixture::sqlite;

    [[nodiscard]] QString users() const { return home() + QStringLiteral("/notes.txt"); }
    [[nodiscard]] QString shotPlace() const { return dataFolder() + QStringLiteral("/Snapshots/F1/A1B2C3.iksnapshot"); }
    [[nodiscard]] static QByteArray archive() { return smallShot(QStringLiteral("Kept"))->encodedSnapshotData(); }
    /// A shot in the roll, with its pictures in memory and their files written.
    std::shared_ptr<SnapInfo> storedShot()
    {
        if (!m_info) {
            m_info = MRKOPersistentData::sharedData().addSnapshotForSequenceType(smallShot(QStringLiteral("A")), 0);
            settleWrites();
            (void)m_info->snapshotImage();
            (void)m_info->quickLookImage();
            platform::waitForGlobalQueue();
        }
        return m_info;
    }

private:
    std::shared_ptr<SnapInfo> m_info;
};

const std::vector<Writer> &writers()
{
    static const std::vector<Writer> kWriters = {
        {"ShotFilesLeftOutList", [](StoredFileLinksTest &) { return inkora::LeftOutShotFiles::listPath(); },
         [](StoredFileLinksTest &t) {
             inkora::LeftOutShotFiles leftOut;
             leftOut.note(t.shotPlace(), QStringLiteral("is a symbolic link"));
             (void)leftOut.takeTold();
         },
         [](StoredFileLinksTest &, const QString &p) { return jsonList(p, "leftOut").size() == 1; }},
        {"RemovedShotFilesList", [](StoredFileLinksTest &) { return inkora::RemovedShotFiles::listPath(); },
         [](StoredFileLinksTest &t) {
             EXPECT_TRUE(inkora::RemovedShotFiles::note({{t.shotPlace(), {}, false}}));
         },
         [](StoredFileLinksTest &, const QString &p) { return jsonList(p, "removed").size() == 1; }},
        {"ShotFile",
         [](StoredFileLinksTest &t) {
             (void)QDir().mkpath(QFileInfo(t.shotPlace()).path());
             return t.shotPlace();
         },
         [](StoredFileLinksTest &t) { EXPECT_TRUE(MRKOSnapshot::writeArchiveToFile(t.archive(), t.shotPlace())); },
         [](StoredFileLinksTest &, const QString &p) { return readsAsShot(p); },
         {QStringLiteral("is not taken in")}},
        {"ShotKeptAtQuit",
         [](StoredFileLinksTest &t) {
             const QString kept = inkora::ShotsKeptAtQuit::keptPathOf(t.shotPlace());
             (void)QDir().mkpath(QFileInfo(kept).path());
             return kept;
         },
         [](StoredFileLinksTest &t) {
             QString why;
             EXPECT_TRUE(
                 inkora::ShotsKeptAtQuit::keep(t.shotPlace(), t.archive(), QDateTime::currentDateTimeUtc(), &why))
                 << qPrintable(why);
         },
         [](StoredFileLinksTest &, const QString &p) { return readsAsShot(p); },
         {QStringLiteral("is not taken in")}},
        {"DrawingsKeptForADisplay",
         [](StoredFileLinksTest &t) {
             (void)QDir().mkpath(t.documents());
             return QDir(t.documents()).filePath(inkora::KeptDrawingFiles::fileNameForDisplay(42));
         },
         [](StoredFileLinksTest &t) {
             inkora::KeptDrawingFiles::Save save;
             save.folder = t.documents();
             save.writes.push_back(t.smallShot(QStringLiteral("Drawn")));
             save.writes.back()->setDisplayNumber(42);
             inkora::KeptDrawingFiles::save(save);
         },
         [](StoredFileLinksTest &, const QString &p) { return readsAsShot(p); }},
        {"Thumbnail", [](StoredFileLinksTest &t) { return t.storedShot()->snapshotImageURL(); },
         [](StoredFileLinksTest &t) {
             t.storedShot()->saveSnapshotImageToCache();
             platform::waitForGlobalQueue();
         },
         [](StoredFileLinksTest &, const QString &p) { return !QImage(p).isNull(); }},
        {"QuickLookPicture", [](StoredFileLinksTest &t) { return t.storedShot()->quickLookImageURL(); },
         [](StoredFileLinksTest &t) {
             t.storedShot()->saveQuickLookImageToCache();
             platform::waitForGlobalQueue();
         },
         [](StoredFileLinksTest &, const QString &p) { return !QImage(p).isNull(); }},
        // Kept in the data folder when the settings cannot be written: a folder in their place keeps them from it.
        {"ErrorsKeptAtQuit",
         [](StoredFileLinksTest &) {
             (void)QDir().mkpath(MRKOUtils::userDefaults().filePath());
             return QDir(MRKOUtils::applicationSupportDir()).filePath(QStringLiteral("ErrorsKeptAtQuit.plist"));
         },
         [](StoredFileLinksTest &) {
             inkora::LaunchNotices::keepForNextStart({QStringLiteral("Snapshots"), 0, QStringLiteral("Lost"), {}, {}});
         },
         [](StoredFileLinksTest &, const QString &p) {
             return !platform::PropertyList::fromData(bytesOf(p)).toList().isEmpty();
         },
         {QStringLiteral("cannot write"), QStringLiteral("is shown at the next start"), QStringLiteral("; not read")}},
        {"RollStore",
         [](StoredFileLinksTest &t) {
             (void)QDir().mkpath(t.dataFolder());
             return t.rollPath();
         },
         [](StoredFileLinksTest &) {
             MRKOPersistentData::resetShared(); // as a new start
             inkora::StoreDatabase &database = inkora::StoreDatabase::shared();
             EXPECT_NE(database.context(inkora::StoreDatabase::Store::Roll), nullptr);
             (void)database.takeSetUpError(inkora::StoreDatabase::Store::Roll);
         },
         [](StoredFileLinksTest &t, const QString &p) {
             return t.sqlite(p, QStringLiteral("SELECT name FROM sqlite_schema WHERE name = 'snap_info';")) ==
                    QStringList{QStringLiteral("snap_info")};
         },
         {QStringLiteral("Unresolved error")}},
        // The journal of a save comes and goes: what counts is that the save is made in the store, not through a link.
        {"RollStoreJournal",
         [](StoredFileLinksTest &t) {
             (void)QDir().mkpath(t.dataFolder());
             return t.rollPath() + QStringLiteral("-journal");
         },
         [](StoredFileLinksTest &t) {
             MRKOPersistentData::resetShared(); // as a new start, which looks at the journal
             MRKOPersistentData &roll = MRKOPersistentData::sharedData();
             (void)roll.addSnapshotForSequenceType(t.smallShot(QStringLiteral("Saved")), 0);
             t.settleWrites();
             EXPECT_TRUE(roll.saveAction());
         },
         [](StoredFileLinksTest &t, const QString &p) {
             struct stat status = {};
             return ::lstat(QFile::encodeName(p).constData(), &status) != 0 && t.records() > 0;
         }},
    };
    return kWriters;
}

// Whatever lies in the place of a file the program writes in its own folders (a link to the user's file, a FIFO, a
// folder), the writer leaves a regular file of its own there holding what it wrote, and the user's file keeps its text.
TEST_P(StoredFileLinksTest, AWriterReplacesWhatLiesInItsFilesPlaceAndNeverWritesThroughIt)
{
    const Writer &writer = GetParam();
    const QString path = writer.prepare(*this);
    ASSERT_FALSE(path.isEmpty());
    log().expectWarning(QStringLiteral("moved aside"));
    for (const QString &warning : writer.warnings)
        log().expectWarning(warning);
    for (const Thing &thing : kThings) {
        SCOPED_TRACE(thing.name);
        std::error_code error;
        std::filesystem::remove_all(std::filesystem::path(path.toStdString()), error);
        (void)writeFile(QStringLiteral("notes.txt"), "the user's text");
        ASSERT_TRUE(thing.put(path, users()));

        writer.write(*this);

        EXPECT_EQ(bytesOf(users()), QByteArray("the user's text"));
        struct stat status = {};
        if (::lstat(QFile::encodeName(path).constData(), &status) == 0)
            EXPECT_TRUE(S_ISREG(status.st_mode)) << std::oct << status.st_mode;
        EXPECT_TRUE(writer.holdsIt(*this, path));
    }
}

INSTANTIATE_TEST_SUITE_P(All, StoredFileLinksTest, testing::ValuesIn(writers()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
