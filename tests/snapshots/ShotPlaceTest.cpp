/*
 * Checks which paths ShotPlace::of accepts as a shot file's place. Each row joins a path to the
 * application data folder and expects either a place with its sequence type or no place. Each
 * accepted path's relativePath must rebuild the cleaned path, and a path outside that folder gets
 * no place.
 */
#include "snapshots/ShotPlace.h"

#include "foundation/AppFolders.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>

class ShotPlaceTest : public SnapshotsFixture
{
};

TEST_F(ShotPlaceTest, OnlyAShotFileInASequenceFolderOfAKindFolderHasAPlace)
{
    // Folder names for types 0 and 1 come from AppFolders, so the rows follow its naming.
    const QString shots = inkora::AppFolders::sequenceNameWithType(0);
    const QString other = inkora::AppFolders::sequenceNameWithType(1);
    struct Row
    {
        QString path; // below the application data folder
        // The expected sequence type, or nullopt where no place is expected.
        std::optional<qint64> type;
    };
    const std::vector<Row> rows{
        {shots + QStringLiteral("/S1/A1.iksnapshot"), 0},
        {other + QStringLiteral("/S2/B2.iksnapshot"), 1},
        {shots + QStringLiteral("/S1/../S3/A1.iksnapshot"), 0}, // read as the path it names
        {shots + QStringLiteral("/A1.iksnapshot"), std::nullopt},
        {shots + QStringLiteral("/S1/deeper/A1.iksnapshot"), std::nullopt},
        {shots + QStringLiteral("/S1/A1.iksnapshot.damaged-20260101-000000"), std::nullopt},
        {shots + QStringLiteral("/S1/A1.png"), std::nullopt},
        {QStringLiteral("Elsewhere/S1/A1.iksnapshot"), std::nullopt},
        {QStringLiteral("../") + shots + QStringLiteral("/S1/A1.iksnapshot"), std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        const std::optional<inkora::ShotPlace> place =
            inkora::ShotPlace::of(QDir(inkora::AppFolders::applicationSupportDir()).filePath(row.path));
        // Stopping on a mismatch keeps the dereference of row.type below from reading an empty
        // optional.
        ASSERT_EQ(place.has_value(), row.type.has_value());
        if (!place)
            continue;
        EXPECT_EQ(place->type, *row.type);
        // cleanPath folds "S1/../S3" into "S3", so the third row must come back as the path under
        // S3.
        EXPECT_EQ(place->relativePath(), QDir::cleanPath(row.path)) << "its path again, from its parts";
    }
    // The tail looks right, but the path lies outside the data folder, so it has no place.
    EXPECT_FALSE(inkora::ShotPlace::of(QStringLiteral("/elsewhere/") + shots + QStringLiteral("/S1/A1.iksnapshot")));
}
