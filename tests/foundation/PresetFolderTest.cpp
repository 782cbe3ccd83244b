/*
 * Checks PresetFolder, a folder of preset files that share one extension, against a temporary
 * home. The tests cover copying in without replacing a file and with private permissions, and
 * storing bytes under a name with duplicate detection and a free-name fallback. They also cover
 * import and export driven by the fake open panel. Each test gets a new PresetFolder value from
 * presets(), so only what is on disk carries over between calls.
 */
#include "foundation/PresetFolder.h"

#include "platform/fake/FakeOpenPanel.h"
#include "platform/fake/FakeServices.h"
#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>

namespace {

class PresetFolderTest : public InkoraFixture
{
protected:
    void SetUp() override
    {
        InkoraFixture::SetUp();
        // Sources live in "out" and destinations in "Presets", so both must exist first; a fatal
        // failure in SetUp keeps the test body from running.
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_TRUE(QDir().mkpath(outside()));
    }
    [[nodiscard]] QString folder() const { return home() + QStringLiteral("/Presets"); }
    [[nodiscard]] QString outside() const { return home() + QStringLiteral("/out"); }
    // The extension is given without its dot; the file names below all end in ".ikp".
    [[nodiscard]] inkora::PresetFolder presets() const { return {folder(), QStringLiteral("ikp")}; }
    // ASSERT_* here returns only from this helper, so a failed write marks the test failed while
    // the calling test keeps going.
    static void write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }
    // A missing or unreadable file reads as an empty array, so it compares unequal to any expected
    // non-empty content.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(PresetFolderTest, CopiesNeverReplaceAFileAndTheFolderKeepsItsCopiesPrivate)
{
    write(outside() + QStringLiteral("/A.ikp"), "new");
    write(folder() + QStringLiteral("/B.ikp"), "kept");

    // copyFile answers with an error message, and an empty string means the copy was made.
    EXPECT_TRUE(
        presets().copyFile(outside() + QStringLiteral("/A.ikp"), folder() + QStringLiteral("/A.ikp")).isEmpty());
    // Neither the group-read nor the other-read bit may be set on the copy.
    EXPECT_EQ(QFile::permissions(folder() + QStringLiteral("/A.ikp")) & (QFile::ReadGroup | QFile::ReadOther), 0);
    // B.ikp already holds "kept", so this copy must be refused with a message rather than
    // overwrite it.
    const QString refusal =
        presets().copyFile(outside() + QStringLiteral("/A.ikp"), folder() + QStringLiteral("/B.ikp"));
    EXPECT_TRUE(refusal.contains(QStringLiteral("already exists"))) << qPrintable(refusal);
    EXPECT_EQ(read(folder() + QStringLiteral("/B.ikp")), "kept");
}

TEST_F(PresetFolderTest, StoringFindsTheSameBytesAgainAndOtherwiseTakesAFreeName)
{
    // Stored carries an error text, whether identical bytes were already present, and the
    // resulting path.
    const inkora::PresetFolder::Stored first = presets().store(QStringLiteral("Work.ikp"), "one");
    ASSERT_TRUE(first.error.isEmpty());
    EXPECT_FALSE(first.already);
    EXPECT_EQ(first.path, folder() + QStringLiteral("/Work.ikp"));

    // Same name and same bytes: the existing file is reported, not a second copy.
    const inkora::PresetFolder::Stored again = presets().store(QStringLiteral("Work.ikp"), "one");
    EXPECT_TRUE(again.already);
    EXPECT_EQ(again.path, first.path);

    // Same name with different bytes: the first free numbered name is taken, "Work (1).ikp".
    const inkora::PresetFolder::Stored other = presets().store(QStringLiteral("Work.ikp"), "two");
    EXPECT_FALSE(other.already);
    EXPECT_EQ(other.path, folder() + QStringLiteral("/Work (1).ikp"));
    EXPECT_EQ(read(other.path), "two");
}

TEST_F(PresetFolderTest, ImportTakesOnlyPresetsAndExportCopiesEveryNamedOne)
{
    write(outside() + QStringLiteral("/In.ikp"), "in");
    write(outside() + QStringLiteral("/Notes.txt"), "no");
    write(folder() + QStringLiteral("/Kept.ikp"), "kept");
    write(outside() + QStringLiteral("/Kept.ikp"), "other");
    // The fake panel returns these three paths as the user's choice, in this order.
    fakes().openPanel->answer = {outside() + QStringLiteral("/In.ikp"), outside() + QStringLiteral("/Notes.txt"),
                                 outside() + QStringLiteral("/Kept.ikp")};

    QStringList errors;
    // The import still reports true while one error is collected; the text file is not copied, and
    // the existing Kept.ikp keeps its content.
    EXPECT_TRUE(presets().importChosen(QStringLiteral("Choose"), &errors));
    EXPECT_EQ(read(folder() + QStringLiteral("/In.ikp")), "in");
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/Notes.txt")));
    EXPECT_EQ(read(folder() + QStringLiteral("/Kept.ikp")), "kept");
    EXPECT_EQ(errors.size(), 1);

    const QString target = home() + QStringLiteral("/exported");
    ASSERT_TRUE(QDir().mkpath(target));
    // The panel now answers with a directory, which exportAll uses as the destination.
    fakes().openPanel->answer = {target};
    // Names are given without extension, and each is written as name plus ".ikp" into the chosen
    // directory.
    EXPECT_TRUE(presets().exportAll({QStringLiteral("In"), QStringLiteral("Kept")}, QStringLiteral("Where")).isEmpty());
    EXPECT_EQ(read(target + QStringLiteral("/In.ikp")), "in");
    EXPECT_EQ(read(target + QStringLiteral("/Kept.ikp")), "kept");
    ASSERT_FALSE(fakes().openPanel->requests.isEmpty());
    // The export's panel request must allow choosing directories.
    EXPECT_TRUE(fakes().openPanel->requests.last().canChooseDirectories);
}
