#include "snapshots/LeftOutShotFiles.h"

#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <utility>
#include <vector>

using inkora::LeftOutShotFiles;

namespace {

class LeftOutShotFilesTest : public SnapshotsFixture
{
protected:
    void SetUp() override
    {
        SnapshotsFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
    }
    [[nodiscard]] QString shot(const QString &relative) const { return dataFolder() + QLatin1Char('/') + relative; }
    /// The paths and reasons the list on disk holds, as a JSON reader reads them.
    [[nodiscard]] static std::vector<std::pair<QString, QString>> listed()
    {
        QFile file(LeftOutShotFiles::listPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        std::vector<std::pair<QString, QString>> out;
        for (const QJsonValue &entry : QJsonDocument::fromJson(file.readAll()).object().value("leftOut").toArray())
            out.emplace_back(entry.toObject().value("path").toString(), entry.toObject().value("why").toString());
        return out;
    }
};

// Files left out at a start are told once, together, with their folders and how many lie in each, and listed with why
// in the data folder. A later start that leaves out the same files says nothing; a new one is told again, and a start
// that leaves nothing out takes the list away.
TEST_F(LeftOutShotFilesTest, FilesLeftOutAreToldOnceWithTheirFoldersAndListed)
{
    const QString first = shot(QStringLiteral("Snapshots/F1/A1B2.iksnapshot"));
    const QString second = shot(QStringLiteral("Snapshots/F1/C3D4.iksnapshot"));
    const QString third = shot(QStringLiteral("DazadUdizs/F2/E5F6.iksnapshot"));
    LeftOutShotFiles leftOut;
    leftOut.note(first, QStringLiteral("is a symbolic link"));
    leftOut.note(second, QStringLiteral("belongs to another user"));
    leftOut.note(second, QStringLiteral("belongs to another user")); // found twice, left out once
    leftOut.note(third, QStringLiteral("is a hard link (2 links) and lies not below /x"));
    EXPECT_EQ(leftOut.count(), 3);

    const std::optional<platform::ErrorReport> told = leftOut.takeTold();

    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->description, QStringLiteral("3 snapshot files were left out and are not among your snapshots."));
    EXPECT_TRUE(told->failureReason.startsWith(
        QStringLiteral("They lie in \u201c%1\u201d (2) and \u201c%2\u201d (1).")
            .arg(dataFolder() + QStringLiteral("/Snapshots/F1"), dataFolder() + QStringLiteral("/DazadUdizs/F2"))))
        << told->failureReason.toStdString();
    EXPECT_TRUE(told->failureReason.contains(LeftOutShotFiles::listPath()));
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("Snapshots/F1/A1B2.iksnapshot"), QStringLiteral("is a symbolic link")},
        {QStringLiteral("Snapshots/F1/C3D4.iksnapshot"), QStringLiteral("belongs to another user")},
        {QStringLiteral("DazadUdizs/F2/E5F6.iksnapshot"),
         QStringLiteral("is a hard link (2 links) and lies not below /x")}};
    EXPECT_EQ(listed(), expected);
    EXPECT_EQ(leftOut.count(), 0) << "each start tells of its own";

    // The next start leaves out the same files, or fewer of them: nothing new to tell.
    leftOut.note(second, QStringLiteral("belongs to another user"));
    leftOut.note(first, QStringLiteral("is a symbolic link"));
    EXPECT_FALSE(leftOut.takeTold().has_value());
    EXPECT_EQ(listed().size(), 2u);

    // One more: told again, of all that are left out.
    const QString fourth = shot(QStringLiteral("Snapshots/F1/A7B8.iksnapshot"));
    leftOut.note(first, QStringLiteral("is a symbolic link"));
    leftOut.note(fourth, QStringLiteral("is a symbolic link"));
    const std::optional<platform::ErrorReport> again = leftOut.takeTold();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->description, QStringLiteral("2 snapshot files were left out and are not among your snapshots."));
    EXPECT_TRUE(again->failureReason.startsWith(
        QStringLiteral("They lie in \u201c%1\u201d.").arg(dataFolder() + QStringLiteral("/Snapshots/F1"))));

    // Nothing left out: the list goes, and a file left out later is new again.
    EXPECT_FALSE(leftOut.takeTold().has_value());
    EXPECT_FALSE(QFileInfo::exists(LeftOutShotFiles::listPath()));
    leftOut.note(first, QStringLiteral("is a symbolic link"));
    EXPECT_TRUE(leftOut.takeTold().has_value());
}

// A start that leaves nothing out takes the list away; a link in its place, to a file of the user's, is no list of the
// program's: it is set aside, not removed, and what it leads to keeps its text.
TEST_F(LeftOutShotFilesTest, ALinkInTheListsPlaceIsSetAsideWhenNothingIsLeftOut)
{
    const QString users = writeFile(QStringLiteral("notes.txt"), "the user's text");
    ASSERT_TRUE(QFile::link(users, LeftOutShotFiles::listPath()));
    log().expectWarning(QStringLiteral("is a symbolic link; moved aside to"));

    LeftOutShotFiles leftOut;
    EXPECT_FALSE(leftOut.takeTold().has_value());

    EXPECT_FALSE(QFileInfo::exists(LeftOutShotFiles::listPath()) ||
                 QFileInfo(LeftOutShotFiles::listPath()).isSymLink());
    const QStringList aside =
        QDir(dataFolder())
            .entryList({QStringLiteral("Shot files left out.json.set-aside-*")}, QDir::AllEntries | QDir::System);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(QFile::symLinkTarget(QDir(dataFolder()).filePath(aside.first())), users);
    QFile kept(users);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the user's text"));
}

// What the user reads names one file in the singular, and no more than a few folders, the rest counted.
TEST_F(LeftOutShotFilesTest, TheToldTextNamesOneFileInTheSingularAndAFewFolders)
{
    const platform::ErrorReport one = LeftOutShotFiles::told({{QStringLiteral("/d/S/F1/A.iksnapshot"), QString()}});
    EXPECT_EQ(one.description, QStringLiteral("1 snapshot file was left out and is not among your snapshots."));
    EXPECT_TRUE(one.failureReason.startsWith(QStringLiteral("It lies in \u201c/d/S/F1\u201d. Only your own files")))
        << one.failureReason.toStdString();

    std::vector<std::pair<QString, QString>> many;
    for (int folder = 1; folder <= 6; ++folder)
        many.emplace_back(QStringLiteral("/d/S/F%1/A.iksnapshot").arg(folder), QString());
    const platform::ErrorReport six = LeftOutShotFiles::told(many);
    EXPECT_TRUE(six.failureReason.startsWith(
        QStringLiteral("They lie in \u201c/d/S/F1\u201d (1), \u201c/d/S/F2\u201d (1), \u201c/d/S/F3\u201d (1), "
                       "\u201c/d/S/F4\u201d (1) and 2 more folders.")))
        << six.failureReason.toStdString();
}

} // namespace
