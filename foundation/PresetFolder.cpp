#include "foundation/PresetFolder.h"

#include "foundation/AppFolders.h"
#include "foundation/FoundationShell.h"
#include "platform/OpenPanel.h"
#include "platform/PrivateFiles.h"
#include "platform/Services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace inkora {

PresetFolder::PresetFolder(QString folder, QString extension)
    : m_folder(std::move(folder)), m_extension(std::move(extension))
{}

QString PresetFolder::fileOf(const QString &name) const
{
    return name + QLatin1Char('.') + m_extension;
}

QString PresetFolder::copyFile(const QString &from, const QString &to) const
{
    if (QFileInfo::exists(to))
        return QStringLiteral("\"%1\" couldn't be copied to \"%2\" because an item with the same name already exists.")
            .arg(QFileInfo(from).fileName(), QFileInfo(to).absolutePath());
    QFile source(from);
    if (!source.copy(to))
        return QStringLiteral("\"%1\" couldn't be copied to \"%2\": %3").arg(from, to, source.errorString());
    // A copy keeps the source's mode; one into the presets folder is the user's alone.
    if (QFileInfo(to).absolutePath() == QFileInfo(m_folder).absoluteFilePath())
        platform::makePrivate(to);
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
    const QStringList chosen = panel ? panel->runModal(options) : QStringList();
    QStringList errors;
    if (!chosen.isEmpty()) {
        const QDir from(m_folder);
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
        if (QFileInfo(path).suffix() != m_extension)
            continue;
        tried = true;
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
    if (const QString stored = AppFolders::storedCopyWithPathFolderData(first, m_folder, data); !stored.isEmpty())
        return {stored, true, {}};
    const QString path = AppFolders::uniqueFilePathWithPathFolder(first, m_folder);
    if (const QString error = writePrivately(path, data); !error.isEmpty())
        return {{}, false, error};
    return {path, false, {}};
}

QString PresetFolder::writePrivately(const QString &path, const QByteArray &data)
{
    // Written through a link: people keep their presets among their dotfiles and link them here.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !platform::makePrivate(file) || file.write(data) != data.size() ||
        !file.commit())
        return file.errorString();
    return {};
}

} // namespace inkora
