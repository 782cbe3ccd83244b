/*
 * Copies preset files into and out of one folder through OwnSaveFile, which writes each target in
 * one step. Each copy reads its source only as a regular file of at most 64 MiB. Copies into the
 * folder are written as Linked and all others as Document. exportAll and importChosen wrap the
 * panel and the copies between beginSaveOperation and endSaveOperation on the shell, with no early
 * return between them. store reuses an existing file with the same bytes, and otherwise writes
 * under a name AppFolders makes unique.
 */
#include "foundation/PresetFolder.h"

#include "foundation/AppFolders.h"
#include "foundation/FoundationShell.h"
#include "platform/OpenPanel.h"
#include "platform/OwnSaveFile.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace inkora {

namespace {

// A larger source is refused by RegularFile::read, and the copy fails with that refusal.
constexpr qint64 kMostCopiedBytes = 64LL * 1024 * 1024; // far more than a preset takes

} // namespace

PresetFolder::PresetFolder(QString folder, QString extension)
    : m_folder(std::move(folder)), m_extension(std::move(extension))
{}

QString PresetFolder::fileOf(const QString &name) const
{
    return name + QLatin1Char('.') + m_extension;
}

QString PresetFolder::copyFile(const QString &from, const QString &to) const
{
    // Any existing item at `to`, file or folder, makes copyFile fail and leaves that item alone.
    // exportFile skips this check and replaces the target.
    if (QFileInfo::exists(to))
        return QStringLiteral("\"%1\" couldn't be copied to \"%2\" because an item with the same name already exists.")
            .arg(QFileInfo(from).fileName(), QFileInfo(to).absolutePath());
    // One into the presets folder is the user's alone; one out of it is a document of theirs.
    const bool intoFolder = QFileInfo(to).absolutePath() == QFileInfo(m_folder).absoluteFilePath();
    return copyWhole(from, to,
                     intoFolder ? platform::OwnSaveFile::Kind::Linked : platform::OwnSaveFile::Kind::Document);
}

QString PresetFolder::exportFile(const QString &from, const QString &to)
{
    return copyWhole(from, to, platform::OwnSaveFile::Kind::Document);
}

QString PresetFolder::copyWhole(const QString &from, const QString &to, platform::OwnSaveFile::Kind kind)
{
    // Read only as a regular file: a FIFO in its place would hold the copy for ever.
    const platform::RegularFile source = platform::RegularFile::read(from, kMostCopiedBytes);
    if (!source.isRead())
        return QStringLiteral("\"%1\" couldn't be copied to \"%2\": it %3").arg(from, to, source.refusal());
    QString why;
    if (!platform::OwnSaveFile::write(to, source.data, "copyFile", &why, kind))
        return QStringLiteral("\"%1\" couldn't be copied to \"%2\": %3").arg(from, to, why);
    return {};
}

QStringList PresetFolder::exportAll(const QStringList &names, const QString &message) const
{
    foundationShell().beginSaveOperation();
    platform::OpenPanel::Options options;
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.canCreateDirectories = true;
    options.message = message;
    options.allowedTypes = {m_extension};
    platform::OpenPanel *panel = platform::services().openPanel.get();
    // With no panel service, or a cancelled panel, the list is empty: nothing is copied and no
    // errors come back.
    const QStringList chosen = panel ? panel->runModal(options) : QStringList();
    QStringList errors;
    if (!chosen.isEmpty()) {
        const QDir from(m_folder);
        // Only the first chosen folder is used. Each name becomes name.extension on both sides,
        // and one failed copy does not stop the others.
        const QDir to(chosen.first());
        for (const QString &name : names) {
            if (const QString error = copyFile(from.filePath(fileOf(name)), to.filePath(fileOf(name)));
                !error.isEmpty())
                errors << error;
        }
    }
    foundationShell().endSaveOperation();
    return errors;
}

bool PresetFolder::importChosen(const QString &message, QStringList *errors) const
{
    foundationShell().beginSaveOperation();
    platform::OpenPanel::Options options;
    options.allowsMultipleSelection = true;
    options.message = message;
    options.allowedTypes = {m_extension};
    platform::OpenPanel *panel = platform::services().openPanel.get();
    const QStringList chosen = panel ? panel->runModal(options) : QStringList();
    bool tried = false;
    for (const QString &path : chosen) {
        // The suffix test is case-sensitive, so "x.PRESET" is skipped for extension "preset" and
        // does not count as tried.
        if (QFileInfo(path).suffix() != m_extension)
            continue;
        tried = true;
        // Keeps the source's file name. When a file of that name is already in the folder,
        // copyFile reports it and the file stays. With a null `errors`, failures are dropped.
        if (const QString error = copyFile(path, QDir(m_folder).filePath(QFileInfo(path).fileName()));
            !error.isEmpty() && errors)
            *errors << error;
    }
    foundationShell().endSaveOperation();
    return tried;
}

PresetFolder::Stored PresetFolder::store(const QString &fileName, const QByteArray &data) const
{
    const QString first = QDir(m_folder).filePath(fileName);
    // When a file with these bytes already exists, its path comes back with `already` set and
    // nothing is written.
    if (const QString stored = AppFolders::storedCopyWithPathFolderData(first, m_folder, data); !stored.isEmpty())
        return {stored, true, {}};
    // Used only when no identical copy exists; a taken name gets a free variant.
    const QString path = AppFolders::uniqueFilePathWithPathFolder(first, m_folder);
    if (const QString error = writePrivately(path, data); !error.isEmpty())
        return {{}, false, error};
    return {path, false, {}};
}

QString PresetFolder::writePrivately(const QString &path, const QByteArray &data)
{
    // Written through a link: people keep their presets among their dotfiles and link them here.
    QString why;
    if (!platform::OwnSaveFile::write(path, data, "writePrivately", &why, platform::OwnSaveFile::Kind::Linked))
        return why;
    return {};
}

} // namespace inkora
