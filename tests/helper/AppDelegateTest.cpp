/*
 * Checks two parts of the helper's AppDelegate. The first is the main program path it works out
 * from a helper path, given as a table of rows. The second is the text its version reply gives
 * with and without an application version set. The fixture adds nothing to InkoraFixture.
 */
#include "helper/AppDelegate.h"

#include "tests/support/InkoraFixture.h"

#include <QCoreApplication>

#include <unistd.h>

class AppDelegateTest : public InkoraFixture
{
};

TEST_F(AppDelegateTest, MainProgramLiesFourFoldersAboveTheHelperBundleOrBesideTheInstalledHelper)
{
    struct Row
    {
        const char *helper;
        const char *main;
    };
    // A bundled helper sits in Contents/MacOS of its own bundle, four folders below the main
    // bundle. In the last row the file name is not inkora-helper, so the bundle rule applies:
    // inkora, libexec and local are taken as MacOS, Contents and the helper bundle. Going four
    // folders above the bundle then passes the root, and the result stays at "/".
    const Row rows[] = {
        {"/opt/Inkora/Contents/Library/LoginItems/InkoraHelper/Contents/MacOS/InkoraHelper", "/opt/Inkora"},
        {"/home/u/My Apps/Inkora/Contents/Library/LoginItems/InkoraHelper/Contents/MacOS/InkoraHelper",
         "/home/u/My Apps/Inkora"},
        // Outside a bundle the path is worked out all the same; opening it fails later.
        {"/usr/local/bin/InkoraHelper", "/"},
        {"/a/b/c/d/e/f/g/h/InkoraHelper", "/a/b"},
        // Installed, the helper starts the installed program.
        {"/usr/libexec/inkora/inkora-helper", "/usr/bin/inkora"},
        {"/home/u/.local/libexec/inkora/inkora-helper", "/home/u/.local/bin/inkora"},
        {"/usr/local/libexec/inkora/InkoraHelper", "/"},
    };
    for (const Row &row : rows) {
        // Names the helper path in any failure, so a failing row can be found without counting.
        SCOPED_TRACE(row.helper);
        EXPECT_EQ(helper::AppDelegate::mainApplicationPath(QString::fromUtf8(row.helper)).toStdString(), row.main);
    }
}

TEST_F(AppDelegateTest, VersionReplyNamesTheVersionOrTheAbsentValue)
{
    // The connection is named but never opened, so the delegate can be built without reaching any
    // bus.
    helper::AppDelegate delegate(QDBusConnection(QStringLiteral("none")), QString(), ::getuid());
    QStringList replies;
    const auto reply = [&](const QString &text) { replies.append(text); };

    // The application has no version yet, so the first reply holds "(null)".
    delegate.getVersionWithReply(reply);
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5.1"));
    delegate.getVersionWithReply(reply);
    // Clears the version again so that later tests do not see the one set here.
    QCoreApplication::setApplicationVersion(QString());

    EXPECT_EQ(replies, (QStringList{QStringLiteral("Inkora Helper Version: (null)"),
                                    QStringLiteral("Inkora Helper Version: 2.5.1")}));
}
