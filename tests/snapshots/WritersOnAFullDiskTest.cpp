/*
 * Runs each writer of a file the user keeps against a process file size limit of 64 bytes, one
 * table row at a time. For each row, arrange first puts an old file at the path without the limit.
 * The test then records the old bytes and the folder's file names and runs the writer under the
 * limit. It expects the write to fail, the reason to contain the system's EFBIG text, the bytes to
 * be unchanged and no file to be added or removed. The only alert the whole test allows is the one
 * raised by the pane PDF writer.
 */
#include "foundation/PanePdf.h"
#include "foundation/PresetFolder.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/fake/FakeAlerts.h"
#include "snapshots/MRKOSnapshot.h"
#include "tests/snapshots/SnapshotsFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Returns an empty array when the file cannot be opened, so a row whose arrange left no file fails
// the non-empty check below.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the open succeeds and every byte is written; a short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class WritersOnAFullDiskTest : public SnapshotsFixture
{
protected:
    [[nodiscard]] QString folder() const { return home() + QStringLiteral("/saved"); }
    [[nodiscard]] QString program() const { return home() + QStringLiteral("/bin/InkoraHelper"); }
};

// Every writer of a file the user keeps, theirs or ours, meets a disk that fills up halfway through its file: the old
// file stays byte for byte, no half file is left beside it, and the writer hands back the system's reason, which its
// caller tells.
TEST_F(WritersOnAFullDiskTest, EveryWriterLeavesTheOldFileWholeAndSaysWhy)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program()).absolutePath()));
    // The login item points at this owner-only executable script, so enabling it has a real
    // program to name.
    ASSERT_TRUE(writeBytes(program(), "#!/bin/sh\n"));
    ASSERT_TRUE(
        QFile::setPermissions(program(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const std::shared_ptr<MRKOSnapshot> shot = smallShot(QStringLiteral("Talk"));
    ASSERT_TRUE(shot);
    const QString source = home() + QStringLiteral("/source.ikp");
    // 2000 bytes is well past the 64-byte limit, so copying this source must fail partway through.
    ASSERT_TRUE(writeBytes(source, QByteArray(2000, 'p')));
    platform::LoginItem entry(QStringLiteral("com.Inkora.InkoraHelper"), program());
    QLabel pane(QStringLiteral("Shortcuts and settings, printed"));
    pane.resize(400, 300);

    // arrange runs without the limit. write fills why with its reason and returns whether it
    // succeeded. warning is null for writers that log nothing the test expects.
    const struct
    {
        const char *name;
        QString path;
        std::function<bool()> arrange; // puts the old file there
        std::function<bool(QString *why)> write;
        const char *warning; // the writer's own log line
    } rows[] = {
        {"Settings", folder() + QStringLiteral("/settings.plist"),
         [&] {
             platform::Defaults defaults(folder() + QStringLiteral("/settings.plist"));
             defaults.setInteger(1, QStringLiteral("Size"));
             return defaults.flush();
         },
         [&](QString *why) {
             platform::Defaults defaults(folder() + QStringLiteral("/settings.plist"));
             // 4000 bytes makes the plist far larger than 64 bytes, so the flush overruns the
             // limit.
             defaults.setObject(QByteArray(4000, 'x'), QStringLiteral("Big"));
             const bool written = defaults.flush();
             *why = defaults.lastWriteError();
             return written;
         },
         "Defaults::synchronize: cannot write"},
        {"AutostartEntry", entry.filePath(), [&] { return entry.setEnabled(true); },
         [&](QString *why) { return entry.setEnabled(true, why); }, nullptr},
        {"Preset", folder() + QStringLiteral("/mine.ikp"),
         [&] { return writeBytes(folder() + QStringLiteral("/mine.ikp"), "the old preset"); },
         [&](QString *why) {
             *why = inkora::PresetFolder::writePrivately(folder() + QStringLiteral("/mine.ikp"), QByteArray(2000, 'n'));
             // writePrivately returns the error text, empty on success, so success is read from an
             // empty reason.
             return why->isEmpty();
         },
         nullptr},
        {"PresetExport", folder() + QStringLiteral("/exported.ikp"),
         [&] { return writeBytes(folder() + QStringLiteral("/exported.ikp"), "the old export"); },
         [&](QString *why) {
             *why = inkora::PresetFolder::exportFile(source, folder() + QStringLiteral("/exported.ikp"));
             return why->isEmpty();
         },
         nullptr},
        {"SnapshotPng", folder() + QStringLiteral("/talk.png"),
         [&] { return writeBytes(folder() + QStringLiteral("/talk.png"), "the old picture"); },
         [&](QString *why) { return shot->savePNGWithPath(folder() + QStringLiteral("/talk.png"), true, why); },
         "savePNGWithPath: cannot write"},
        {"SnapshotPsd", folder() + QStringLiteral("/talk.psd"),
         [&] { return writeBytes(folder() + QStringLiteral("/talk.psd"), "the old layers"); },
         [&](QString *why) { return shot->savePSDWithPath(folder() + QStringLiteral("/talk.psd"), true, why); },
         "savePSDWithPath: cannot write"},
        {"SnapshotPdf", folder() + QStringLiteral("/talk.pdf"),
         [&] { return writeBytes(folder() + QStringLiteral("/talk.pdf"), "the old document"); },
         [&](QString *why) { return shot->savePDFWithPath(folder() + QStringLiteral("/talk.pdf"), true, why); },
         "PDFContext: cannot write"},
        {"StoredShot", folder() + QStringLiteral("/0001.iksnapshot"),
         [&] { return shot->writeSnapshotToFile(folder() + QStringLiteral("/0001.iksnapshot")); },
         [&](QString *why) {
             // The rename gives the rewrite different content from the arranged file, so unchanged
             // bytes show that the old file survived rather than being written again identically.
             shot->setName(QStringLiteral("Talk, renamed"));
             return shot->writeSnapshotToFile(folder() + QStringLiteral("/0001.iksnapshot"), why);
         },
         "writeSnapshotToFile: cannot write"},
        {"PanePdf", folder() + QStringLiteral("/list.pdf"),
         [&] { return writeBytes(folder() + QStringLiteral("/list.pdf"), "the old list"); },
         [&](QString *why) {
             // This writer reports through the alerts fake instead of an out parameter. The reason
             // is taken from the last recorded error's underlying description, and is empty when
             // no error was recorded.
             const bool written =
                 inkora::writePanePdf(pane, folder() + QStringLiteral("/list.pdf"), false, "saveAsPDF");
             *why = fakes().alerts->errors.isEmpty() ? QString() : fakes().alerts->errors.last().underlyingDescription;
             return written;
         },
         "saveAsPDF: cannot write"},
    };
    // Uses the C library's message for EFBIG in the local encoding; every writer's reason must
    // contain it.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.arrange());
        const QByteArray old = readBytes(row.path);
        ASSERT_FALSE(old.isEmpty());
        // Includes hidden files, so a leftover hidden temporary file beside the target would
        // differ in the later comparison.
        const QStringList before = QDir(QFileInfo(row.path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        // The expectation must be registered before the write, because the writer logs while it
        // runs.
        if (row.warning)
            log().expectWarning(QLatin1String(row.warning));

        QString why;
        bool written = true;
        {
            // The limit ends with this block, before readBytes and entryList run after it.
            const FileSizeLimit full(64);
            ASSERT_TRUE(full.isSet());
            written = row.write(&why);
        }

        EXPECT_FALSE(written);
        EXPECT_TRUE(why.contains(reason)) << qPrintable(why);
        EXPECT_EQ(readBytes(row.path), old);
        EXPECT_EQ(QDir(QFileInfo(row.path).absolutePath()).entryList(QDir::Files | QDir::Hidden), before);
    }
    // Only the pane PDF row raises an alert; every other writer leaves telling the user to its
    // caller.
    EXPECT_EQ(fakes().alerts->errors.size(), 1) << "the pane's PDF tells the user itself";
}

} // namespace
