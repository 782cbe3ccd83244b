#include "snapshots/SnapshotExporter.h"

#include "platform/fake/FakeAlerts.h"
#include "platform/fake/FakeOpenPanel.h"
#include "platform/fake/FakeSavePanel.h"
#include "snapshots/MRKOExportMethod.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotCollectionView.h"
#include "snapshots/MRKOSnapshotItem.h"
#include "snapshots/MRKOSnapshotPanel.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/ExternalReaders.h"
#include "tests/snapshots/SnapshotPanelFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/UsersFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SnapshotExporterTest : public SnapshotPanelFixture
{
protected:
    void SetUp() override
    {
        SnapshotPanelFixture::SetUp();
        addNamed({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        settleWrites(); // their files, which a save copies
        m_out = QDir(home()).filePath(QStringLiteral("out"));
        QDir().mkpath(m_out);
    }

    [[nodiscard]] QString out(const QString &name) const { return QDir(m_out).filePath(name); }
    [[nodiscard]] QStringList written() const { return QDir(m_out).entryList(QDir::Files, QDir::Name); }
    /// Waits until the folder holds `count` files and the export sheet is gone.
    void waitForFiles(qsizetype count)
    {
        waitFor([&] { return written().size() == count && !panel().hasExportOverlay(); });
    }
    /// The page count pdfinfo reports.
    static int pages(const QString &pdf)
    {
        const readers::Result result = readers::run(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_EQ(result.exitCode, 0) << qPrintable(result.err);
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages: +(\\d+)")).match(result.out);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }

    QString m_out;
};

/// Closes the folder to writes, even to root's (whom no mode stops), or opens it again; the system's reason a write
/// into it meets, empty when it cannot be closed.
QString closeFolder(const QString &folder, bool closed)
{
    if (::geteuid() != 0)
        return ::chmod(QFile::encodeName(folder).constData(), closed ? 0500 : 0700) == 0
                   ? QString::fromLocal8Bit(std::strerror(EACCES))
                   : QString();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    int flags = 0;
    bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = closed ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return set ? QString::fromLocal8Bit(std::strerror(EPERM)) : QString();
}

} // namespace

TEST_F(SnapshotExporterTest, TheMultiPagePdfIsProposedUnderANameForWhatItHolds)
{
    inkora::SnapshotExporter exporter(manager());
    const struct
    {
        const char *name;
        std::optional<inkora::ItemIndexes> indexes;
        const char *search;
        QString proposed;
    } rows[] = {
        {"all", std::nullopt, "", QStringLiteral("All Snapshots")},
        {"two selected", inkora::ItemIndexes{0, 2}, "", QStringLiteral("2 Selected Snapshots")},
        {"one selected is not a selection", inkora::ItemIndexes{1}, "", QStringLiteral("All Snapshots")},
        {"found", std::nullopt, "a", QStringLiteral("3 Found Snapshots")},
        {"found by one letter", std::nullopt, "m", QStringLiteral("1 Found Snapshots")},
    };
    fakes().savePanel->answer.clear(); // the user cancels: nothing is written
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (*row.search) {
            manager().startSearch();
            manager().updateSearchWithString(QLatin1String(row.search));
        }
        exporter.saveMultiPagesPDFWithPanelFull(true, row.indexes);
        ASSERT_FALSE(fakes().savePanel->requests.isEmpty());
        EXPECT_EQ(fakes().savePanel->requests.last().proposedName, row.proposed);
        EXPECT_EQ(fakes().savePanel->requests.last().allowedTypes, QStringList{QStringLiteral("pdf")});
        if (*row.search)
            manager().endSearch();
    }
    EXPECT_FALSE(panel().hasExportOverlay());
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(SnapshotExporterTest, OnlyTheIndexesOfShownShotsBecomePages)
{
    inkora::SnapshotExporter exporter(manager());
    exporter.savePDFWithPath(out(QStringLiteral("none.pdf")), true, inkora::ItemIndexes{-1, 3, 99}, false);
    drainMainQueue();
    EXPECT_FALSE(panel().hasExportOverlay()) << "no loop for no shot";

    exporter.savePDFWithPath(out(QStringLiteral("some.pdf")), true, inkora::ItemIndexes{-1, 0, 2, 99}, false);
    waitForFiles(1);
    EXPECT_EQ(pages(out(QStringLiteral("some.pdf"))), 2);

    exporter.savePDFWithPath(out(QStringLiteral("all.pdf")), false, std::nullopt, true);
    waitForFiles(2);
    EXPECT_EQ(pages(out(QStringLiteral("all.pdf"))), 3);
    EXPECT_EQ(written(), (QStringList{QStringLiteral("all.pdf"), QStringLiteral("some.pdf")}));
}

TEST_F(SnapshotExporterTest, OneSelectedShotIsSavedToAFileAndSeveralToAFolder)
{
    inkora::SnapshotExporter exporter(manager());
    exporter.saveSelectedSnapshotsAs();
    EXPECT_TRUE(fakes().savePanel->requests.isEmpty()) << "nothing selected: no panel";
    EXPECT_TRUE(fakes().openPanel->requests.isEmpty());

    collection().setSelectionIndexes({1});
    fakes().savePanel->answer = out(QStringLiteral("chosen.iksnapshot"));
    exporter.saveSelectedSnapshotsAs();
    ASSERT_EQ(fakes().savePanel->requests.size(), 1);
    EXPECT_EQ(fakes().savePanel->requests[0].proposedName, shown().at(1));
    EXPECT_EQ(fakes().savePanel->requests[0].allowedTypes, QStringList{SnapInfo::kExtension});
    EXPECT_EQ(written(), QStringList{QStringLiteral("chosen.iksnapshot")}) << "copied at once";
    EXPECT_TRUE(fakes().openPanel->requests.isEmpty());

    collection().setSelectionIndexes({0, 2});
    fakes().openPanel->answer = {m_out};
    exporter.saveSelectedSnapshotsAs();
    ASSERT_EQ(fakes().openPanel->requests.size(), 1);
    EXPECT_EQ(fakes().openPanel->requests[0].message, QStringLiteral("Choose a location to save selected snapshots"));
    waitForFiles(3);
    QStringList expected{QStringLiteral("chosen.iksnapshot"), shown().at(0) + QStringLiteral(".iksnapshot"),
                         shown().at(2) + QStringLiteral(".iksnapshot")};
    expected.sort();
    EXPECT_EQ(written(), expected);
}

// What the user exports into a folder of their choosing is a document of theirs, made with their umask as any
// program's saved file is, whatever its format; the shot's stored file stays theirs alone.
TEST_F(SnapshotExporterTest, ExportsTakeTheUsersUmaskAndTheStoredFileStaysTheirsAlone)
{
    const mode_t umask = ::umask(027);
    const auto restore = qScopeGuard([umask] { ::umask(umask); });
    inkora::SnapshotExporter exporter(manager());
    const auto info = std::dynamic_pointer_cast<SnapInfo>(item(0).representedObject());
    ASSERT_TRUE(info);
    const std::shared_ptr<MRKOSnapshot> shot = info->snapshot();
    ASSERT_TRUE(shot);
    for (const auto &[name, method] :
         {std::pair{"whole.psd", MRKOExportMethodPSD}, std::pair{"whole.png", MRKOExportMethodPNG},
          std::pair{"whole.pdf", MRKOExportMethodPDF}, std::pair{"screen.png", MRKOExportMethodScreenShotPNG}})
        ASSERT_TRUE(shot->writeToPath(out(QLatin1String(name)), method)) << name;
    collection().setSelectionIndexes({1});
    fakes().savePanel->answer = out(QStringLiteral("chosen.iksnapshot"));
    exporter.saveSelectedSnapshotsAs();
    collection().setSelectionIndexes({0, 2});
    fakes().openPanel->answer = {m_out};
    exporter.saveSelectedSnapshotsAs();
    waitForFiles(7);
    (void)exporter.saveSnapshotsAsPDFWithPath(manager().snapshots(), out(QStringLiteral("all.pdf")), true, true);
    waitForFiles(8);

    const auto mode = [](const QString &path) {
        struct stat status = {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << qPrintable(path);
        return QString::number(status.st_mode & 0777, 8);
    };
    QStringList modes;
    for (const QString &name : written())
        modes << name + QLatin1Char(' ') + mode(out(name));
    EXPECT_EQ(modes.filter(QStringLiteral(" 640")).size(), 8) << modes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(mode(info->snapshotFileURL()), QStringLiteral("600"));
}

// A shot saved over a file the user chose to replace takes its place whole: a copy that cannot be made (the stored file
// is gone) leaves the old file as it was, as a process ended halfway through does.
TEST_F(SnapshotExporterTest, AShotSavedOverAChosenFileReplacesItWholeOrNotAtAll)
{
    inkora::SnapshotExporter exporter(manager());
    const auto info = std::dynamic_pointer_cast<SnapInfo>(item(1).representedObject());
    ASSERT_TRUE(info);
    const QString chosen = out(QStringLiteral("chosen.iksnapshot"));
    collection().setSelectionIndexes({1});
    fakes().savePanel->answer = chosen;
    for (const bool copied : {true, false}) {
        SCOPED_TRACE(copied);
        (void)writeFile(QDir(home()).relativeFilePath(chosen), "the user's own");
        if (!copied) {
            ASSERT_TRUE(QFile::remove(info->snapshotFileURL()));
            log().expectWarning(QStringLiteral("Could not copy"));
        }

        exporter.saveSelectedSnapshotsAs();

        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (copied)
            EXPECT_TRUE(MRKOSnapshot::snapshotWithData(bytes));
        else
            EXPECT_EQ(bytes, QByteArray("the user's own"));
        EXPECT_EQ(fakes().alerts->errors.size(), copied ? 0 : 1) << "told when it failed";
    }
}

// A disk too full for the shot takes its head and refuses the rest: the file the user chose to replace stays byte for
// byte, and they are told that the save failed and why.
TEST_F(SnapshotExporterTest, AShotSavedOverAFileOnAFullDiskLeavesItWholeAndTellsTheUser)
{
    inkora::SnapshotExporter exporter(manager());
    const auto info = std::dynamic_pointer_cast<SnapInfo>(item(1).representedObject());
    ASSERT_TRUE(info);
    const qint64 shotBytes = QFileInfo(info->snapshotFileURL()).size();
    // Less than a write buffer holds, so that nothing but the last flush can meet the full disk.
    ASSERT_GT(shotBytes, 1024);
    ASSERT_LT(shotBytes, 16384);
    const QString chosen = out(QStringLiteral("talk.iksnapshot"));
    const QByteArray users = writeUsersFile(chosen, 300000);
    ASSERT_FALSE(users.isEmpty());
    collection().setSelectionIndexes({1});
    fakes().savePanel->answer = chosen;
    log().expectWarning(QStringLiteral("Could not copy"));

    {
        const FileSizeLimit full(shotBytes / 2);
        ASSERT_TRUE(full.isSet());
        exporter.saveSelectedSnapshotsAs();
    }

    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == users) << "the user's file is now " << QFileInfo(chosen).size() << " bytes";
    EXPECT_EQ(written(), QStringList{QStringLiteral("talk.iksnapshot")}) << "no half file beside it";
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_TRUE(fakes().alerts->errors[0].description.contains(QStringLiteral("talk.iksnapshot")));
    EXPECT_TRUE(fakes().alerts->errors[0].underlyingDescription.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << qPrintable(fakes().alerts->errors[0].underlyingDescription);
}

// Several shots saved into a folder on a full disk: the user hears once which could not be saved.
TEST_F(SnapshotExporterTest, SavesIntoAFolderOnAFullDiskAreToldOnceWhenTheyEnd)
{
    inkora::SnapshotExporter exporter(manager());
    collection().setSelectionIndexes({0, 2});
    fakes().openPanel->answer = {m_out};
    log().expectWarning(QStringLiteral("Could not copy"));
    {
        const FileSizeLimit full(512);
        ASSERT_TRUE(full.isSet());
        exporter.saveSelectedSnapshotsAs();
        waitFor([&] { return !panel().hasExportOverlay(); });
    }
    drainMainQueue();

    EXPECT_TRUE(written().isEmpty()) << qPrintable(written().join(QLatin1Char(' ')));
    ASSERT_EQ(fakes().alerts->errors.size(), 1);
    EXPECT_TRUE(fakes().alerts->errors[0].description.startsWith(QStringLiteral("2 files could not be saved")))
        << qPrintable(fakes().alerts->errors[0].description);
}

// A shot exported into a folder where a file of the user's has its name goes in under a free name. When that write
// fails, on a disk that fills up halfway or in a folder that cannot be written, the user is told of the file by the
// name it was to have, and why; the user's file stays as it was.
TEST_F(SnapshotExporterTest, AFailedExportIntoAFolderIsToldByTheNameItWasWrittenUnder)
{
    const qint64 alpha = shown().indexOf(QStringLiteral("Alpha"));
    ASSERT_GE(alpha, 0);
    const QString taken = out(QStringLiteral("Alpha.png"));
    const QByteArray users = writeUsersFile(taken, 2000);
    ASSERT_FALSE(users.isEmpty());
    inkora::SnapshotExporter exporter(manager());
    fakes().openPanel->answer = {m_out};
    const auto exportAlpha = [&] {
        exporter.saveSelectedIndexesWithMethod({alpha}, MRKOExportMethodPNG);
        waitFor([&] { return !panel().hasExportOverlay(); });
        drainMainQueue();
    };

    // Nothing fails: the name made free is the one the shot takes.
    exportAlpha();
    EXPECT_EQ(written(), (QStringList{QStringLiteral("Alpha (1).png"), QStringLiteral("Alpha.png")}));
    EXPECT_TRUE(fakes().alerts->errors.isEmpty());
    ASSERT_TRUE(QFile::remove(out(QStringLiteral("Alpha (1).png"))));

    std::optional<FileSizeLimit> full;
    const struct
    {
        const char *name;
        std::function<QString()> fail; // sets the failure up, and gives the system's reason for it
        std::function<void()> mend;
    } rows[] = {
        {"DiskFillsUpHalfway",
         [&] {
             full.emplace(64);
             return full->isSet() ? QString::fromLocal8Bit(std::strerror(EFBIG)) : QString();
         },
         [&] { full.reset(); }},
        {"FolderCannotBeWritten", [&] { return closeFolder(m_out, true); }, [&] { (void)closeFolder(m_out, false); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fakes().alerts->errors.clear();
        const QString reason = row.fail();
        const auto mend = qScopeGuard(row.mend);
        ASSERT_FALSE(reason.isEmpty()) << "the failure could not be set up";
        log().expectWarning(QStringLiteral("savePNGWithPath: cannot write"));

        exportAlpha();

        ASSERT_EQ(fakes().alerts->errors.size(), 1);
        const platform::ErrorReport &told = fakes().alerts->errors[0];
        EXPECT_EQ(told.description, QStringLiteral("The file \u201cAlpha (1).png\u201d could not be saved."))
            << qPrintable(told.description);
        EXPECT_TRUE(told.underlyingDescription.contains(reason)) << qPrintable(told.underlyingDescription);
        EXPECT_EQ(written(), QStringList{QStringLiteral("Alpha.png")}) << "no half file beside it";
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == users);
    }
}

TEST_F(SnapshotExporterTest, ARecordThatIsNoSnapshotFileIsRefusedWithOneLine)
{
    inkora::SnapshotExporter exporter(manager());
    log().expectWarning(QStringLiteral("saveSnapshotWithSavePanel: Snapshot can't be nil"));
    exporter.saveSnapshotWithSavePanel(nullptr);
    EXPECT_TRUE(fakes().savePanel->requests.isEmpty());
    log().expectWarning(QStringLiteral("saveSnapshotsWithOpenPanel: infos array should has items"));
    exporter.saveSnapshotsWithOpenPanel(inkora::SnapshotExporter::Records{});
    EXPECT_TRUE(fakes().openPanel->requests.isEmpty());
    EXPECT_TRUE(written().isEmpty());
}
