/*
 * Checks how ProgramLayout, built from the path of either the main program or its helper, derives
 * the paths of the main program, its application, the helper and the shipped files. It covers both
 * a bundle and an install prefix, and how bundle paths map to their executables.
 */
#include "platform/ProgramLayout.h"

#include <gtest/gtest.h>

namespace {

// One expected layout: the executable path given, whether it is the helper's, and each path the
// layout must report.
struct Row
{
    const char *name;
    bool fromHelper;
    const char *executable;
    bool installed;
    const char *mainProgram;
    const char *mainApplication;
    const char *helperProgram;
    const char *sharedFiles;
};

// The helper's executable inside the bundle at /opt/Inkora, seven path components below the bundle
// folder.
constexpr char kBundleHelper[] = "/opt/Inkora/Contents/Library/LoginItems/InkoraHelper/Contents/MacOS/InkoraHelper";

} // namespace

TEST(ProgramLayoutTest, EitherProgramFindsTheOtherAndTheShippedFilesInABundleOrAnInstall)
{
    // Installed rows share a prefix with bin/inkora, libexec/inkora/inkora-helper and
    // share/inkora, and the application is the program itself. Bundle rows take the application as
    // the folder above Contents and the shipped files as its Contents/Resources.
    const Row rows[] = {
        {"BundleFromMain", false, "/opt/Inkora/Contents/MacOS/Inkora", false, "/opt/Inkora/Contents/MacOS/Inkora",
         "/opt/Inkora", kBundleHelper, "/opt/Inkora/Contents/Resources"},
        {"BundleFromHelper", true, kBundleHelper, false, "/opt/Inkora/Contents/MacOS/Inkora", "/opt/Inkora",
         kBundleHelper, "/opt/Inkora/Contents/Resources"},
        {"InstalledFromMain", false, "/usr/bin/inkora", true, "/usr/bin/inkora", "/usr/bin/inkora",
         "/usr/libexec/inkora/inkora-helper", "/usr/share/inkora"},
        {"InstalledFromHelper", true, "/usr/libexec/inkora/inkora-helper", true, "/usr/bin/inkora", "/usr/bin/inkora",
         "/usr/libexec/inkora/inkora-helper", "/usr/share/inkora"},
        {"PrefixWithSpace", false, "/home/u/My Apps/bin/inkora", true, "/home/u/My Apps/bin/inkora",
         "/home/u/My Apps/bin/inkora", "/home/u/My Apps/libexec/inkora/inkora-helper", "/home/u/My Apps/share/inkora"},
        {"RootPrefix", true, "/libexec/inkora/inkora-helper", true, "/bin/inkora", "/bin/inkora",
         "/libexec/inkora/inkora-helper", "/share/inkora"},
        {"UncleanPath", false, "/usr/lib/../bin/inkora", true, "/usr/bin/inkora", "/usr/bin/inkora",
         "/usr/libexec/inkora/inkora-helper", "/usr/share/inkora"},
        // Under any other name or place the bundle's rule holds; whatever it names is simply not found later.
        {"OtherMainName", false, "/usr/bin/Inkora", false, "/usr/bin/Inkora", "/",
         "/Contents/Library/LoginItems/InkoraHelper/Contents/MacOS/InkoraHelper", "/Contents/Resources"},
        {"HelperOutsideBoth", true, "/a/b/c/d/e/f/g/h/InkoraHelper", false, "/a/b/Contents/MacOS/b", "/a/b",
         "/a/b/c/d/e/f/g/h/InkoraHelper", "/a/b/Contents/Resources"},
    };
    // In HelperOutsideBoth, dropping the seven bundle components from
    // /a/b/c/d/e/f/g/h/InkoraHelper leaves /a/b. The main program is then named after that folder,
    // /a/b/Contents/MacOS/b. In UncleanPath the .. is resolved before the prefix is found.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString executable = QString::fromUtf8(row.executable);
        const platform::ProgramLayout layout = row.fromHelper ? platform::ProgramLayout::ofHelper(executable)
                                                              : platform::ProgramLayout::ofMainProgram(executable);
        EXPECT_EQ(layout.installed, row.installed);
        EXPECT_EQ(layout.mainProgram.toStdString(), row.mainProgram);
        EXPECT_EQ(layout.mainApplication.toStdString(), row.mainApplication);
        EXPECT_EQ(layout.helperProgram.toStdString(), row.helperProgram);
        EXPECT_EQ(layout.sharedFiles.toStdString(), row.sharedFiles);
    }
}

TEST(ProgramLayoutTest, BundlePathsFollowTheBundleLayout)
{
    // The folder three levels above the executable is the bundle. A trailing slash on a bundle
    // path is ignored, and the executable takes the bundle folder's name, so the helper's bundle
    // gives .../Contents/MacOS/InkoraHelper.
    EXPECT_EQ(platform::bundlePathForExecutable(QStringLiteral("/opt/Inkora/Contents/MacOS/Inkora")),
              QStringLiteral("/opt/Inkora"));
    EXPECT_EQ(platform::executableForBundle(QStringLiteral("/opt/Inkora/")),
              QStringLiteral("/opt/Inkora/Contents/MacOS/Inkora"));
    EXPECT_EQ(platform::executableForBundle(QStringLiteral("/opt/Inkora/Contents/Library/LoginItems/InkoraHelper")),
              QStringLiteral("/opt/Inkora/Contents/Library/LoginItems/InkoraHelper/Contents/MacOS/InkoraHelper"));
}
