#pragma once

#include <QString>

namespace platform {

/// A program's executable lies in <bundle>/Contents/MacOS/<bundle folder name>.
[[nodiscard]] QString bundlePathForExecutable(const QString &executable);
[[nodiscard]] QString executableForBundle(const QString &bundle);

/// Where the two programs and the files they ship lie, worked out by text from one program's path (nothing need
/// exist). The build keeps a bundle: <bundle>/Contents/MacOS/Inkora, the helper's bundle in
/// <bundle>/Contents/Library/LoginItems, the shipped files in <bundle>/Contents/Resources. An install keeps the
/// folders of a Linux system under its prefix: <prefix>/bin/inkora, <prefix>/libexec/inkora/inkora-helper and
/// <prefix>/share/inkora.
struct ProgramLayout
{
    /// The layout around the main program: installed when it lies at <prefix>/bin/inkora, a bundle otherwise.
    [[nodiscard]] static ProgramLayout ofMainProgram(const QString &executable);
    /// The layout around the helper: installed when it lies at <prefix>/libexec/inkora/inkora-helper; otherwise
    /// the main program's bundle is four folders above the helper's own bundle.
    [[nodiscard]] static ProgramLayout ofHelper(const QString &executable);

    bool installed = false;
    QString mainProgram;     ///< the main program's executable
    QString mainApplication; ///< what the helper opens: the bundle folder, or the installed executable
    QString helperProgram;   ///< the helper's executable
    QString sharedFiles;     ///< the folder of the shipped files (the pages)
};

/// The main program whose files this process reads: its own executable unless another was set. Test programs,
/// which lie in no layout, set the build's main program.
[[nodiscard]] QString mainProgramPath();
void setMainProgramPath(const QString &executable);

} // namespace platform
