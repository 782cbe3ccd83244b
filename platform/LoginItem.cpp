#include "platform/LoginItem.h"

#include "platform/OwnSaveFile.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

namespace platform {

namespace {

QMutex s_madeMutex;
QSet<QString> s_madeFolders; // autostart folders this process made for its entry: they go with it, when empty

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// One argument of an Exec line: quoted, with the characters the desktop-entry rules reserve escaped once for
// the quoting and once more for the string value, and % doubled.
QString execArgument(const QString &argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QLatin1String("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            quoted += QLatin1String("\\\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QLatin1String("%%");
        else
            quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

LoginItem::LoginItem(const QString &identifier, const QString &executable)
    : m_identifier(identifier), m_executable(executable)
{}

QString LoginItem::filePath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/") +
           m_identifier + QStringLiteral(".desktop");
}

bool LoginItem::setEnabled(bool enabled, QString *error)
{
    const QString path = filePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!enabled) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            setError(error, QStringLiteral("cannot remove ") + path);
            return false;
        }
        // A folder made only for the entry goes with it: the desktop makes its own when it needs one.
        const QMutexLocker lock(&s_madeMutex);
        if (s_madeFolders.contains(folder) && QDir().rmdir(folder))
            s_madeFolders.remove(folder);
        return true;
    }
    const QFileInfo program(m_executable);
    if (!program.isFile() || !program.isExecutable()) {
        setError(error, QStringLiteral("no program at ") + m_executable);
        return false;
    }
    // A line break cannot be written into a desktop entry's Exec line.
    if (m_executable.contains(QLatin1Char('\n')) || m_executable.contains(QLatin1Char('\r'))) {
        setError(error, QStringLiteral("program path contains a line break"));
        return false;
    }
    // The autostart folder is the desktop's: made private when it is missing, left as it is otherwise.
    const QFileInfo there(folder);
    const bool missing = !there.exists() && !there.isSymLink();
    if (!makePrivateFolder(folder, false)) {
        setError(error, QStringLiteral("cannot make the folder of ") + path);
        return false;
    }
    if (missing) {
        const QMutexLocker lock(&s_madeMutex);
        s_madeFolders.insert(folder);
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "Terminal=false\n"
                                         "NoDisplay=true\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(program.fileName(), execArgument(m_executable));
    // Written through a link, as a setting is: people keep their autostart entries among their dotfiles.
    QString why;
    if (!OwnSaveFile::write(path, entry.toUtf8(), "LoginItem", &why, OwnSaveFile::Kind::Linked)) {
        setError(error, QStringLiteral("cannot write %1 (%2)").arg(path, why));
        return false;
    }
    return true;
}

} // namespace platform
