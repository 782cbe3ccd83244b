#include "snapshots/StoreDatabase.h"

#include "platform/RegularFile.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ostream>
#include <string>
#include <sys/stat.h>

namespace {

/// Where a link the user made lies on the way to the data folder.
struct Layout
{
    const char *name;
    const char *link;   // below the home, the link
    const char *target; // below the home, the folder it leads to
    const char *stores; // below the home, the real folder of the stores
};

void PrintTo(const Layout &layout, std::ostream *out)
{
    *out << layout.name;
}

const Layout kLayouts[] = {
    // A linked home or a ~/.local on another disk: the folder the environment names lies under a link.
    {"LinkAboveTheDataFolder", "data", "disk/share", "disk/share/com.Inkora.Inkora"},
    {"DataFolderIsALink", "data/com.Inkora.Inkora", "disk/Inkora", "disk/Inkora"},
};

class StoreDatabaseTest : public SnapshotsFixture, public testing::WithParamInterface<Layout>
{
protected:
    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        const QDir home(SnapshotsFixture::home());
        const Layout &layout = GetParam();
        ASSERT_TRUE(home.mkpath(QLatin1String(layout.target)));
        (void)home.rmdir(QLatin1String(layout.link)); // the fixture's empty folder, where the link goes
        ASSERT_TRUE(
            QFile::link(home.filePath(QLatin1String(layout.target)), home.filePath(QLatin1String(layout.link))));
    }
    [[nodiscard]] QString realStores() const { return QDir(home()).filePath(QLatin1String(GetParam().stores)); }
};

// Links the user made at or above the data folder are their setup: both stores are made behind them, what is saved
// there is found again by the next start, and the bin's store is attached to the roll's as ever.
TEST_P(StoreDatabaseTest, StoresBehindALinkTheUserMadeAreMadeAndOpenAgain)
{
    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    ASSERT_NE(roll.managedObjectContext(), nullptr);
    for (const QString &name : {QStringLiteral("Kept"), QStringLiteral("Binned")})
        (void)roll.addSnapshotForSequenceType(smallShot(name), 0);
    settleWrites();
    ASSERT_EQ(roll.items().size(), 2u);
    ASSERT_TRUE(roll.moveSnapshotToTrash(roll.items().front()));
    roll.finalizeMoveToTrashOrPutBack();
    ASSERT_TRUE(roll.saveAction());

    MRKOPersistentData::resetShared(); // the next start
    MRKOPersistentData &again = MRKOPersistentData::sharedData();
    ASSERT_NE(again.managedObjectContext(), nullptr);
    ASSERT_EQ(again.items().size(), 1u);
    EXPECT_EQ(again.items().front()->name(), QStringLiteral("Kept"));
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT name FROM snap_info;")), QStringList{QStringLiteral("Binned")});
    for (const char *store : {"Sequences.db", "Trash.db"}) {
        SCOPED_TRACE(store);
        struct stat status = {};
        ASSERT_EQ(::lstat(QFile::encodeName(QDir(realStores()).filePath(QLatin1String(store))).constData(), &status),
                  0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
    }
}

// Behind the user's link, a link in a store's own place is still no store: it is set aside, the store is made anew
// as a file of its own, and the user's file the link led to keeps its bytes.
TEST_P(StoreDatabaseTest, ALinkInAStoresPlaceBehindTheUsersLinkIsSetAside)
{
    const QString users = writeFile(QStringLiteral("notes.txt"), "the user's text");
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    ASSERT_TRUE(QFile::link(users, binPath()));
    log().expectWarning(QStringLiteral("Unresolved error")); // the bin's store was damaged: the user is told
    log().expectWarning(QStringLiteral("moved aside"));

    MRKOPersistentData &roll = MRKOPersistentData::sharedData();
    ASSERT_NE(roll.managedObjectContext(), nullptr);
    (void)inkora::StoreDatabase::shared().takeSetUpError(inkora::StoreDatabase::Store::Bin);

    EXPECT_EQ(platform::RegularFile::read(users, 100).data, QByteArray("the user's text"));
    EXPECT_FALSE(QFileInfo(binPath()).isSymLink());
    EXPECT_EQ(sqlite(binPath(), QStringLiteral("SELECT name FROM sqlite_schema WHERE name = 'snap_info';")),
              QStringList{QStringLiteral("snap_info")});
    EXPECT_EQ(
        QDir(dataFolder()).entryList({QStringLiteral("Trash.db.damaged-*")}, QDir::AllEntries | QDir::System).size(),
        1);
}

INSTANTIATE_TEST_SUITE_P(All, StoreDatabaseTest, testing::ValuesIn(kLayouts),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
