/*
 * Opens the app's documents given as paths or command-line arguments: settings presets, shortcut
 * presets and snapshots, told apart by file extension. openDocumentAtPath reads the file under a
 * size limit, logs failures, and shows an alert for non-files, oversized files and undecodable
 * content. A successful read creates an MRKOSnapshotDoc owned by a static list. readFromData gives
 * preset data to the matching preset controller, or decodes a snapshot and, after kHandOverDelay
 * on the main queue, applies it through the snapshots shell or adds it to the snapshot manager.
 * Each document later removes itself from the list through cleanUpAndCloseDocument.
 */
#include "snapshots/MRKOSnapshotDoc.h"

#include "canvas/Overlay.h"
#include "foundation/InkoraLog.h"
#include "platform/Alerts.h"
#include "platform/Dispatch.h"
#include "platform/Keys.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"
#include "settings/MRKOPresetController.h"
#include "shortcuts/MRKOShortcutPresetController.h"
#include "snapshots/MRKOSnapshot.h"
#include "snapshots/MRKOSnapshotManager.h"
#include "snapshots/SnapshotsShell.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

constexpr quint64 kOptionKeyMask = 0x80000;

MRKOSnapshotDoc::ModifierFlagsSource &modifierFlagsSource()
{
    // By default this reads the keyboard modifiers Qt reports at call time; setModifierFlagsSource
    // replaces it, for example with fixed flags.
    static MRKOSnapshotDoc::ModifierFlagsSource s_source = [] {
        return platform::modifierFlagsFromQt(QGuiApplication::queryKeyboardModifiers());
    };
    return s_source;
}

/// The open documents; each goes when it closes.
std::vector<std::unique_ptr<MRKOSnapshotDoc>> &openDocuments()
{
    // Owns every open document: erasing a unique_ptr here destroys the document, which the
    // QPointer checks in delayed callbacks then see as null.
    static std::vector<std::unique_ptr<MRKOSnapshotDoc>> s_documents;
    return s_documents;
}

void closeDocument(const MRKOSnapshotDoc *document)
{
    std::vector<std::unique_ptr<MRKOSnapshotDoc>> &documents = openDocuments();
    // Erases by address; a pointer not in the list leaves the list unchanged.
    std::erase_if(documents, [document](const auto &open) { return open.get() == document; });
}

const char *typeName(MRKOSnapshotDoc::Type type)
{
    return type == MRKOSnapshotDoc::Type::SettingsPreset    ? "settings preset"
           : type == MRKOSnapshotDoc::Type::ShortcutsPreset ? "shortcuts preset"
                                                            : "snapshot";
}

/// The alert of a document that was not taken; the reason says why, a damaged document's by default.
void presentDecodeError(const QString &fileName, MRKOSnapshotDoc::Type type, const QString &reason = QString())
{
    // With no alerts service registered, no alert is shown; the callers' log lines still record
    // the failure.
    platform::Alerts *alerts = platform::services().alerts.get();
    if (!alerts)
        return;
    platform::ErrorReport report;
    report.domain = QStringLiteral("NSOSStatusErrorDomain");
    report.code = MRKOSnapshotDoc::kDecodeError;
    report.description = QStringLiteral("The document \u201c%1\u201d could not be opened.").arg(fileName);
    report.failureReason =
        reason.isEmpty() ? QStringLiteral("It is no %1 of Inkora, or it is damaged.").arg(QLatin1String(typeName(type)))
                         : reason;
    (void)alerts->presentError(report);
}

} // namespace

void MRKOSnapshotDoc::setModifierFlagsSource(ModifierFlagsSource source)
{
    modifierFlagsSource() = std::move(source);
}

MRKOSnapshotDoc::Type MRKOSnapshotDoc::typeForPath(const QString &path)
{
    // The match is case-insensitive and only the last suffix counts, so "Shot.IKSNAPSHOT" is a
    // snapshot and "a.iksnapshot.bak" is Unknown.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("iksettings"))
        return Type::SettingsPreset;
    if (extension == QLatin1String("ikshortcuts"))
        return Type::ShortcutsPreset;
    if (extension == QLatin1String("iksnapshot"))
        return Type::Snapshot;
    return Type::Unknown;
}

QStringList MRKOSnapshotDoc::documentPathsFromArguments(const QStringList &arguments, const QString &workingDirectory)
{
    QStringList paths;
    for (const QString &argument : arguments) {
        // Empty arguments and anything starting with '-' are treated as options and skipped.
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument);
        // file: URLs become local paths; any other argument is used as a path as given.
        const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
        // Relative paths resolve against workingDirectory and are normalised:
        // "shots/../a.iksnapshot" in "/w" gives "/w/a.iksnapshot".
        paths << QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path));
    }
    return paths;
}

void MRKOSnapshotDoc::openDocumentsFromArguments(const QStringList &arguments)
{
    for (const QString &path : documentPathsFromArguments(arguments, QDir::currentPath()))
        (void)openDocumentAtPath(path);
}

int MRKOSnapshotDoc::openDocumentCount()
{
    return int(openDocuments().size());
}

bool MRKOSnapshotDoc::openDocumentAtPath(const QString &path)
{
    const Type type = typeForPath(path);
    if (type == Type::Unknown) {
        qCWarning(lcSnapshots).noquote() << QStringLiteral("MRKOSnapshotDoc can't be loaded. File Type: %1").arg(path);
        return false;
    }
    const qint64 limit = type == Type::Snapshot ? kMaxSnapshotBytes : kMaxPresetBytes;
    const QString fileName = QFileInfo(path).fileName();
    // The limit goes to the read, so an oversized file comes back as TooLarge.
    const platform::RegularFile file = platform::RegularFile::read(path, limit);
    switch (file.outcome) {
    case platform::RegularFile::Outcome::Read:
        break;
    // Missing and unreadable files are only logged; no alert is shown for them.
    case platform::RegularFile::Outcome::Missing:
        qCWarning(lcSnapshots).noquote() << QStringLiteral("MRKOSnapshotDoc: no file at %1").arg(path);
        return false;
    case platform::RegularFile::Outcome::Unreadable:
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("MRKOSnapshotDoc: %1 can't be read: %2").arg(path, file.reason);
        return false;
    case platform::RegularFile::Outcome::NotAFile:
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("MRKOSnapshotDoc: %1 is no regular file; not opened").arg(path);
        presentDecodeError(fileName, type);
        return false;
    case platform::RegularFile::Outcome::TooLarge:
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("MRKOSnapshotDoc: %1 is larger than %2 bytes; not opened").arg(path).arg(limit);
        // limit / (1024 * 1024) is integer division, so a limit of 52428800 bytes reads as 50 MB.
        presentDecodeError(fileName, type,
                           QStringLiteral("It is larger than %1 MB, more than a %2 of Inkora can be.")
                               .arg(limit / (1024 * 1024))
                               .arg(QLatin1String(typeName(type))));
        return false;
    }
    // The document joins the list before reading, because readFromData may schedule its own close
    // through the list.
    openDocuments().push_back(std::unique_ptr<MRKOSnapshotDoc>(new MRKOSnapshotDoc(path)));
    MRKOSnapshotDoc *document = openDocuments().back().get();
    int error = 0;
    if (document->readFromData(file.data, type, &error))
        return true;
    // A failed read removes the document, and removal destroys it.
    closeDocument(document);
    // Only kDecodeError failures raise an alert; other failures are only logged or left silent.
    if (error == kDecodeError)
        presentDecodeError(fileName, type);
    return false;
}

MRKOSnapshotDoc::MRKOSnapshotDoc(const QString &path) : m_path(path) {}

MRKOSnapshotDoc::~MRKOSnapshotDoc() = default;

bool MRKOSnapshotDoc::readFromData(const QByteArray &data, Type type, int *error)
{
    const QString fileName = QFileInfo(m_path).fileName();
    switch (type) {
    case Type::SettingsPreset:
    case Type::ShortcutsPreset: {
        const bool settings = type == Type::SettingsPreset;
        qCInfo(lcSnapshots).noquote() << (settings ? QStringLiteral("Load Settings from iksettings file %1")
                                                   : QStringLiteral("Load Shortcuts from ikshortcuts file %1"))
                                             .arg(fileName);
        // Set by the controller when it does not take the data; the return value of the add is not
        // used.
        bool refused = false;
        if (settings)
            (void)MRKOPresetController::sharedPresets().addPresetWithData(data, fileName, &refused);
        else
            (void)MRKOShortcutPresetController::sharedPresets().addPresetWithDataName(data, fileName, &refused);
        if (refused) {
            if (error)
                *error = kDecodeError;
            return false;
        }
        // Preset documents close after the hand-off, since the controller has already taken the
        // data.
        cleanUpAndCloseDocument();
        return true;
    }
    case Type::Snapshot:
        break;
    case Type::Unknown:
        qCWarning(lcSnapshots) << "MRKOSnapshotDoc can't be loaded. File Type";
        return false;
    }

    inkora::SnapshotsShell &shell = inkora::snapshotsShell();
    bool showOverlay = false;
    // If the shell has an application delegate that was not active and shown, the shell is
    // prepared now and the delayed step later runs the overlay.
    if (shell.hasApplicationDelegate() && !shell.wasActiveAndShown()) {
        shell.prepareToLaunchIfNeeded();
        showOverlay = true;
    }
    const std::shared_ptr<MRKOSnapshot> snapshot = MRKOSnapshot::snapshotWithData(data);
    // Opened, it would lack what did not read: it is refused as a damaged document and left as it is.
    if (snapshot && (snapshot->screenBitmapWasDamaged() || snapshot->damagedDrawingCount() > 0)) {
        // A damaged screen image is reported ahead of damaged drawings; one drawing gets singular
        // wording, so 3 gives "the pictures of 3 drawings".
        const int drawings = snapshot->damagedDrawingCount();
        const QString what = snapshot->screenBitmapWasDamaged() ? QStringLiteral("the screen image")
                             : drawings == 1                    ? QStringLiteral("the picture of a drawing")
                                             : QStringLiteral("the pictures of %1 drawings").arg(drawings);
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("MRKOSnapshotDoc: %1 in %2 is damaged (error %3)").arg(what, fileName).arg(kDecodeError);
        if (error)
            *error = kDecodeError;
        return false;
    }
    if (!snapshot) {
        qCWarning(lcSnapshots).noquote()
            << QStringLiteral("MRKOSnapshotDoc: %1 holds no snapshot (error %2)").arg(fileName).arg(kDecodeError);
        if (error)
            *error = kDecodeError;
        return false;
    }
    // The snapshot is named after the file without its last extension; an empty base name leaves
    // the decoded name as it is.
    if (const QString name = QFileInfo(m_path).completeBaseName(); !name.isEmpty())
        snapshot->setName(name);
    // The modifiers are sampled now, at open time, not when the delayed block runs.
    const bool optionKey = (modifierFlagsSource()() & kOptionKeyMask) != 0;
    QPointer<MRKOSnapshotDoc> self(this);
    // The block holds the snapshot by shared_ptr, so the snapshot outlives the document if the
    // document closes first; self is checked before closing.
    platform::DispatchQueue::main().after(kHandOverDelay, [self, snapshot, showOverlay, optionKey] {
        inkora::SnapshotsShell &shell = inkora::snapshotsShell();
        if (showOverlay && shell.hasApplicationDelegate() && !inkora::overlay().isActiveAndShown())
            shell.runInkora(nullptr);
        // With the flag, layered snapshots go to addSnapshot, others with a screen bitmap go to
        // addDazadUdiz, and those with neither are dropped; without the flag, the shell applies
        // the snapshot.
        if (optionKey) {
            if (snapshot->hasLayers())
                (void)MRKOSnapshotManager::sharedSnapshotManager().addSnapshot(snapshot);
            else if (!snapshot->screenBitmap().isNull())
                (void)MRKOSnapshotManager::sharedSnapshotManager().addDazadUdiz(snapshot);
        } else {
            shell.applySnapshot(snapshot);
        }
        if (self)
            self->cleanUpAndCloseDocument();
    });
    // True means the snapshot decoded, not that it has been handed over yet.
    return true;
}

void MRKOSnapshotDoc::cleanUpAndCloseDocument()
{
    QPointer<MRKOSnapshotDoc> self(this);
    // Closing waits kHandOverDelay, so the document is not destroyed while callers such as
    // readFromData and openDocumentAtPath are still using it.
    platform::DispatchQueue::main().after(kHandOverDelay, [self] {
        if (self)
            closeDocument(self.data());
    });
}
