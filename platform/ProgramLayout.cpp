/*
 * Works out, from the text of either program's executable path, where the main program, the helper
 * and the shipped files lie. Each of ofMainProgram and ofHelper first tests whether the path ends
 * in that program's install-relative place from the build. If it does, the part before it is the
 * prefix of an installed layout. Otherwise the path is taken to lie inside a bundle, the bundle
 * layout is rebuilt from it, and the given executable is kept for the program it came from.
 * mainProgramPath reads the one shared value, which stays empty until setMainProgramPath sets it.
 */
#include "platform/ProgramLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// The helper's bundle folder inside the main program's bundle.
constexpr char kHelperBundleInMain[] = "Contents/Library/LoginItems/InkoraHelper";

// The install's places below its prefix, given by the build (the same values its install rules use).
const QString kInstalledProgram = QStringLiteral(INKORA_INSTALL_PROGRAM);
const QString kInstalledHelper = QStringLiteral(INKORA_INSTALL_HELPER);
const QString kInstalledShared = QStringLiteral(INKORA_INSTALL_SHARED);

// Empty means unset: setting an empty string again falls back to the application's own path.
QString s_mainProgram;

/// The prefix when `executable` lies at <prefix>/<relative>, else a null string.
QString prefixOf(const QString &executable, const QString &relative)
{
    // The suffix keeps its leading slash, so with relative "bin/tool" the path "/opt/app/bin/tool"
    // gives "/opt/app" but "/opt/xbin/tool" gives nothing; "/bin/tool" leaves an empty prefix,
    // returned as "/".
    const QString clean = QDir::cleanPath(QFileInfo(executable).absoluteFilePath());
    const QString suffix = QLatin1Char('/') + relative;
    if (!clean.endsWith(suffix))
        return QString();
    const QString prefix = clean.chopped(suffix.size());
    return prefix.isEmpty() ? QStringLiteral("/") : prefix;
}

QString under(const QString &prefix, const QString &relative)
{
    // cleanPath folds the doubled slash of a root prefix, so "/" and "bin/tool" give "/bin/tool".
    return QDir::cleanPath(prefix + QLatin1Char('/') + relative);
}

ProgramLayout installedLayout(const QString &prefix)
{
    ProgramLayout layout;
    layout.installed = true;
    layout.mainProgram = under(prefix, kInstalledProgram);
    // An install has no bundle folder, so the helper opens the executable itself.
    layout.mainApplication = layout.mainProgram;
    layout.helperProgram = under(prefix, kInstalledHelper);
    layout.sharedFiles = under(prefix, kInstalledShared);
    return layout;
}

ProgramLayout bundleLayout(const QString &bundle)
{
    ProgramLayout layout;
    layout.mainProgram = executableForBundle(bundle);
    layout.mainApplication = bundle;
    layout.helperProgram = executableForBundle(bundle + QLatin1Char('/') + QLatin1String(kHelperBundleInMain));
    layout.sharedFiles = QDir::cleanPath(bundle + QStringLiteral("/Contents/Resources"));
    return layout;
}

} // namespace

QString bundlePathForExecutable(const QString &executable)
{
    // By text, not through the file system: the path need not exist.
    const QString macOS = QDir::cleanPath(QFileInfo(executable).absolutePath()); // <bundle>/Contents/MacOS
    // Climbs two folders from the executable's folder: "/A/X.app/Contents/MacOS/X" gives
    // "/A/X.app/Contents/MacOS", then "/A/X.app/Contents", then "/A/X.app".
    return QFileInfo(QFileInfo(macOS).path()).path();
}

QString executableForBundle(const QString &bundle)
{
    const QString clean = QDir::cleanPath(bundle);
    // cleanPath drops a trailing slash first, so "/A/X.app/" still names "X.app" and gives
    // "/A/X.app/Contents/MacOS/X.app".
    return clean + QStringLiteral("/Contents/MacOS/") + QFileInfo(clean).fileName();
}

ProgramLayout ProgramLayout::ofMainProgram(const QString &executable)
{
    if (const QString prefix = prefixOf(executable, kInstalledProgram); !prefix.isNull())
        return installedLayout(prefix);
    ProgramLayout layout = bundleLayout(bundlePathForExecutable(executable));
    // Keeps the path as given rather than the one rebuilt from the bundle's name, so an executable
    // named unlike its bundle still points to itself.
    layout.mainProgram = QDir::cleanPath(executable);
    return layout;
}

ProgramLayout ProgramLayout::ofHelper(const QString &executable)
{
    if (const QString prefix = prefixOf(executable, kInstalledHelper); !prefix.isNull())
        return installedLayout(prefix);
    QString bundle = bundlePathForExecutable(executable);
    // The helper's bundle is <main>/Contents/Library/LoginItems/<helper bundle>: the four steps
    // climb to LoginItems, Library, Contents and then the main bundle.
    for (int i = 0; i < 4; ++i)
        bundle = QFileInfo(bundle).path();
    ProgramLayout layout = bundleLayout(bundle);
    layout.helperProgram = QDir::cleanPath(executable);
    return layout;
}

QString mainProgramPath()
{
    return s_mainProgram.isEmpty() ? QCoreApplication::applicationFilePath() : s_mainProgram;
}

void setMainProgramPath(const QString &executable)
{
    s_mainProgram = executable;
}

} // namespace platform
