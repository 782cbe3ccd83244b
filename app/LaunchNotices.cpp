#include "app/LaunchNotices.h"

#include "app/QuitSafeAlerts.h"
#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/OwnSaveFile.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"
#include "snapshots/SetAside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>
#include <QVariantMap>

namespace inkora {

namespace {

const QString kKeptKey = QStringLiteral("ErrorsKeptAtQuit");
constexpr qsizetype kMostKept = 20; // a quit that keeps failing does not grow the settings without end

QVariantMap toMap(const platform::ErrorReport &error)
{
    return {{QStringLiteral("domain"), error.domain},
            {QStringLiteral("code"), error.code},
            {QStringLiteral("description"), error.description},
            {QStringLiteral("failureReason"), error.failureReason},
            {QStringLiteral("underlyingDescription"), error.underlyingDescription}};
}

platform::ErrorReport fromMap(const QVariantMap &map)
{
    return {map.value(QStringLiteral("domain")).toString(), map.value(QStringLiteral("code")).toLongLong(),
            map.value(QStringLiteral("description")).toString(), map.value(QStringLiteral("failureReason")).toString(),
            map.value(QStringLiteral("underlyingDescription")).toString()};
}

/// Where errors kept for the next start go when the settings themselves cannot be written.
QString keptFilePath()
{
    const QString folder = MRKOUtils::applicationSupportDir();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("ErrorsKeptAtQuit.plist"));
}

QVariantList readKeptFile(const QString &path)
{
    // A link's file is not ours to read: the write moves the link aside.
    if (path.isEmpty() || QFileInfo(path).isSymLink())
        return {};
    constexpr qint64 kMostBytes = 1024 * 1024;
    const platform::RegularFile file = platform::RegularFile::read(path, kMostBytes);
    if (file.outcome == platform::RegularFile::Outcome::Missing)
        return {};
    if (!file.isRead()) {
        qCWarning(lcApp).noquote() << QStringLiteral("LaunchNotices: %1 %2; not read").arg(path, file.refusal());
        return {};
    }
    return platform::PropertyList::fromData(file.data).toList().mid(0, kMostKept);
}

void writeKeptFile(const QString &path, const QVariantList &kept)
{
    const std::optional<QByteArray> bytes = platform::PropertyList::toBinary(kept);
    QString error = bytes ? QStringLiteral("no data folder") : QStringLiteral("it cannot be encoded");
    if (!path.isEmpty() && bytes && platform::OwnSaveFile::write(path, *bytes, "keepForNextStart", &error))
        return;
    qCWarning(lcApp).noquote() << QStringLiteral("keepForNextStart: cannot keep it in %1 either (%2)").arg(path, error);
}

platform::ErrorReport settingsNotSaved(const QString &reason, const QString &error)
{
    return {QStringLiteral("Settings"), 0, QStringLiteral("Your settings could not be saved."), reason, error};
}

bool s_toldSettingsNotSaved = false; // once a run

void present(const platform::ErrorReport &error)
{
    qCInfo(lcApp).noquote() << QStringLiteral("presentAtLaunch: %1 %2").arg(error.description, error.failureReason);
    if (platform::Alerts *alerts = platform::services().alerts.get())
        (void)alerts->presentError(error);
}

} // namespace

void LaunchNotices::keepForNextStart(const platform::ErrorReport &error)
{
    qCWarning(lcApp).noquote() << QStringLiteral("keepForNextStart: \"%1\" (%2) is shown at the next start")
                                      .arg(error.description, error.failureReason);
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    QVariantList kept = defaults.arrayForKey(kKeptKey);
    if (kept.size() < kMostKept)
        kept.append(toMap(error));
    defaults.setObject(kept, kKeptKey);
    // The quit goes on: the write must not wait for an event loop that is ending.
    if (defaults.flush())
        return;
    // Settings that cannot be written cannot keep it: the data folder does.
    const QString path = keptFilePath();
    QVariantList inFile = readKeptFile(path);
    if (inFile.size() < kMostKept)
        inFile.append(toMap(error));
    writeKeptFile(path, inFile);
}

void LaunchNotices::watchSettingsWrites()
{
    s_toldSettingsNotSaved = false;
    MRKOUtils::userDefaults().setWriteFailureHandler([](const QString &error) {
        platform::DispatchQueue::main().async([error] {
            if (s_toldSettingsNotSaved || QuitSafeAlerts::isQuitting())
                return; // the quit's own save tells the next start
            s_toldSettingsNotSaved = true;
            if (platform::Alerts *alerts = platform::services().alerts.get())
                (void)alerts->presentError(settingsNotSaved(
                    QStringLiteral("Inkora keeps your changes and saves them when it can; they are lost if it still "
                                   "cannot when it quits."),
                    error));
        });
    });
}

bool LaunchNotices::saveSettingsAtQuit()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    // No dialog at quit: the next start tells of it.
    defaults.setWriteFailureHandler(nullptr);
    if (defaults.flush())
        return true;
    keepForNextStart(settingsNotSaved(QStringLiteral("The changes made to them in the last run are lost."),
                                      defaults.lastWriteError()));
    return false;
}

void LaunchNotices::presentAtLaunch()
{
    platform::Defaults &defaults = MRKOUtils::userDefaults();
    if (const std::optional<platform::Defaults::LoadDamage> damage = defaults.takeLoadDamage()) {
        const QString kept =
            damage->movedTo.isEmpty()
                ? QStringLiteral("The settings file \u201c%1\u201d could not be moved aside and was "
                                 "left where it is.")
                      .arg(defaults.filePath())
                : QStringLiteral("The old settings file is kept at \u201c%1\u201d.").arg(damage->movedTo);
        // The problem goes on from the file ("is no regular file (…)"), or tells what did not parse.
        const QString problem =
            damage->fileUnreadable
                ? QStringLiteral("The file %1.").arg(damage->problem)
                : QStringLiteral("What it holds does not read as settings (%1).").arg(damage->problem);
        present({QStringLiteral("Settings"), 0,
                 QStringLiteral("Your settings could not be read. Inkora uses its default settings."), kept, problem});
    }
    QVariantList kept = defaults.arrayForKey(kKeptKey);
    if (!kept.isEmpty()) {
        defaults.removeObjectForKey(kKeptKey);
        (void)defaults.flush();
    }
    const QString keptFile = keptFilePath();
    const platform::RegularFile there =
        keptFile.isEmpty() ? platform::RegularFile() : platform::RegularFile::probe(keptFile);
    const bool linked = !keptFile.isEmpty() && QFileInfo(keptFile).isSymLink();
    if (linked || there.outcome == platform::RegularFile::Outcome::NotAFile) {
        // Not ours to remove, nor a link's file ours to read: moved aside, as the other things in a file's place are.
        (void)setAside(QStringLiteral("LaunchNotices"), keptFile,
                       linked ? QStringLiteral("is a symbolic link") : there.refusal());
    } else if (there.outcome != platform::RegularFile::Outcome::Missing) {
        kept += readKeptFile(keptFile);
        QFile::remove(keptFile);
    }
    for (const QVariant &entry : kept) {
        platform::ErrorReport error = fromMap(entry.toMap());
        const QString when = QStringLiteral("Found while Inkora last quit.");
        // A database's message ends without a stop; the next sentence must not run on from it.
        QString told = error.underlyingDescription.trimmed();
        if (!told.isEmpty() && !told.endsWith(QLatin1Char('.')) && !told.endsWith(QLatin1Char('!')) &&
            !told.endsWith(QLatin1Char('?')))
            told += QLatin1Char('.');
        error.underlyingDescription = told.isEmpty() ? when : told + QLatin1Char(' ') + when;
        present(error);
    }
}

} // namespace inkora
