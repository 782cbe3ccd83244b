#pragma once

#include "platform/OwnSaveFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace inkora {

/// The file work of a folder of presets of one extension, which the settings and the shortcut presets share:
/// exporting, importing and storing new ones. Files are copied without ever replacing one, and what lands in the
/// folder is readable by the user alone. Failures come back as one line each, for the caller to log.
class PresetFolder final
{
public:
    PresetFolder(QString folder, QString extension);

    /// `from` copied to `to` unless something is there already; a copy into the folder becomes private. The reason
    /// on failure, else empty.
    [[nodiscard]] QString copyFile(const QString &from, const QString &to) const;
    /// `from` copied over `to` in one step, as a document of the user's: the old file stays whole when the copy
    /// fails. The reason on failure, else empty.
    [[nodiscard]] static QString exportFile(const QString &from, const QString &to);
    /// Every named preset into a folder the user chooses, the overlay stepping down meanwhile; the reasons of the
    /// copies that failed.
    [[nodiscard]] QStringList exportAll(const QStringList &names, const QString &message) const;
    /// The preset files the user chooses, copied in (one of the same name stays as it is): whether any was tried,
    /// and the reasons of the copies that failed.
    [[nodiscard]] bool importChosen(const QString &message, QStringList *errors) const;

    struct Stored
    {
        QString path;         // empty when nothing was stored
        bool already = false; // the same bytes were there already, under `path`
        QString error;        // why nothing was stored
    };
    /// `data` as a new preset file named `fileName` (a free "name (n)" when taken), unless one with these very
    /// bytes is there already.
    [[nodiscard]] Stored store(const QString &fileName, const QByteArray &data) const;
    /// `data` written to `path` in one step, where a link there leads, keeping the mode of a file there and private
    /// otherwise; the reason on failure, else empty.
    [[nodiscard]] static QString writePrivately(const QString &path, const QByteArray &data);

private:
    [[nodiscard]] static QString copyWhole(const QString &from, const QString &to, platform::OwnSaveFile::Kind kind);
    [[nodiscard]] QString fileOf(const QString &name) const;

    QString m_folder;
    QString m_extension;
};

} // namespace inkora
