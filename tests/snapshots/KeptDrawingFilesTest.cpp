#include "snapshots/KeptDrawingFiles.h"

#include "snapshots/MRKOSnapshot.h"
#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <tuple>
#include <vector>

class KeptDrawingFilesTest : public SnapshotsFixture
{
protected:
    /// Writes a snapshot of `drawings` drawings, taken at position `index`, under `name` in the Documents folder.
    void keep(const QString &name, int drawings, qint64 index) const
    {
        std::vector<platform::LayerPtr> layers;
        for (int i = 0; i < drawings; ++i)
            layers.push_back(drawing(QRectF(10 * i, 10, 8, 8), 1, QColor(255, 0, 0)));
        const auto shot = MRKOSnapshot::snapshotWithLayers(layers, QImage(), QRectF(0, 0, 640, 480), index);
        ASSERT_TRUE(shot->writeSnapshotToFile(QDir(documents()).filePath(name)));
    }
};

TEST_F(KeptDrawingFilesTest, FilesAreNamedByTheDisplaysNumberAndOnlySuchNamesAreTakenForOne)
{
    EXPECT_EQ(inkora::KeptDrawingFiles::fileNameForDisplay(42), QStringLiteral("Display-0000002A.iksnapshot"));
    EXPECT_EQ(inkora::KeptDrawingFiles::fileNameForDisplay(0xFEDCBA98), QStringLiteral("Display-FEDCBA98.iksnapshot"));
    EXPECT_EQ(inkora::KeptDrawingFiles::displayOfFileName(QStringLiteral("Display-FEDCBA98.iksnapshot")), 0xFEDCBA98u);
    for (const char *other : {"0001.iksnapshot", "001A.iksnapshot", "Display-2A.iksnapshot",
                              "display-0000002A.iksnapshot", "Display-0000002a.iksnapshot",
                              "Display-0000002A.iksnapshot.damaged-20260101-000000", "Display-0000002A.png"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(inkora::KeptDrawingFiles::displayOfFileName(QLatin1String(other)));
    }
}

// Every display's own file is found, whether its display is there or not, and the position files of earlier versions
// for the positions there are now, as those versions read them; each reads as its name says.
TEST_F(KeptDrawingFilesTest, FindsEveryNumberedFileAndThePositionFilesOfThePositionsThereAre)
{
    keep(QStringLiteral("Display-00000007.iksnapshot"), 1, 0);
    keep(QStringLiteral("Display-ABCDEF01.iksnapshot"), 2, 1);
    keep(QStringLiteral("0000.iksnapshot"), 3, 5); // the name tells the position, not the archive
    keep(QStringLiteral("0001.iksnapshot"), 4, 1);
    keep(QStringLiteral("0002.iksnapshot"), 5, 2); // no display at position 2 now
    keep(QStringLiteral("Other.iksnapshot"), 6, 0);

    const inkora::KeptDrawingFiles::Found found = inkora::KeptDrawingFiles::find(documents(), 2);

    EXPECT_TRUE(found.unreadable.places.isEmpty());
    using Read = std::tuple<std::optional<quint32>, qint64, size_t>;
    std::vector<Read> read;
    inkora::KeptDrawingFiles::Unreadable unreadable;
    for (const inkora::KeptDrawingFiles::Kept &kept : found.files) {
        const auto shot = inkora::KeptDrawingFiles::read(kept, &unreadable);
        ASSERT_TRUE(shot) << kept.path.toStdString();
        read.emplace_back(shot->displayNumber(), shot->displayNumber() ? -1 : shot->screenIndex(),
                          shot->layers().size());
    }
    EXPECT_TRUE(unreadable.places.isEmpty());
    EXPECT_EQ(read, (std::vector<Read>{{7u, -1, 1}, {0xABCDEF01u, -1, 2}, {std::nullopt, 0, 3}, {std::nullopt, 1, 4}}));
}
