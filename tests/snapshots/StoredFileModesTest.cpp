/*
 * Drives one session through saving snapshots, showing a Quick Look preview, adding a preset and
 * flushing user defaults, then walks the app's folders under the config, data, cache and runtime
 * roots. It lists every entry that has any group or other permission bit. The fixture sets umask
 * 022, under which files created with default modes would be readable by others, so any lax mode
 * shows up.
 */
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "settings/MRKOPresetController.h"
#include "snapshots/MRKOPersistentData.h"
#include "snapshots/MRKOSnapshotItem.h"
#include "snapshots/SnapInfo.h"
#include "tests/snapshots/SnapshotPanelFixture.h"

#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>

// What a session stores, with the usual umask that leaves new files readable by all: nothing of it is readable by
// another user, neither the settings, the stores, the shots' files, their thumbnails and previews, nor the presets.
class StoredFileModesTest : public SnapshotPanelFixture
{
protected:
    void SetUp() override
    {
        // umask returns the previous mask, which TearDown restores after the fixture's own
        // teardown. Setting it before the fixture's SetUp puts files the fixture creates under it
        // too.
        m_umask = ::umask(022);
        SnapshotPanelFixture::SetUp();
    }
    void TearDown() override
    {
        SnapshotPanelFixture::TearDown();
        ::umask(m_umask);
    }

private:
    mode_t m_umask = 0;
};

TEST_F(StoredFileModesTest, NothingASessionStoresIsOpenToOtherUsers)
{
    addNamed({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_TRUE(MRKOPersistentData::sharedData().saveAction());
    const auto info = std::dynamic_pointer_cast<SnapInfo>(item(0).representedObject());
    ASSERT_TRUE(info);
    manager().showSnapshotInQuickLook(info);
    (void)info->quickLookImage();
    (void)MRKOPresetController::sharedPresets().addPresetWithData(
        *platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("EraserSize"), 40}}),
        QStringLiteral("Mine.iksettings"));
    MRKOUtils::userDefaults().setInteger(1, QStringLiteral("EraserSize"));
    ASSERT_TRUE(MRKOUtils::userDefaults().flush());
    // The image and preview files may appear only later, so the walk waits for both to exist and
    // checks their modes too.
    waitFor(
        [&] { return QFileInfo::exists(info->snapshotImageURL()) && QFileInfo::exists(info->quickLookImageURL()); });

    QStringList open;
    int seen = 0;
    for (const char *root : {"config", "data", "cache", "runtime"}) {
        QDirIterator entries(home() + QLatin1Char('/') + QLatin1String(root) + QStringLiteral("/com.Inkora.Inkora"),
                             QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            struct stat status = {};
            // lstat reads the entry itself, so a link is not followed to another file.
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
            ++seen;
            // 077 keeps only the group and other bits: 0644 & 077 is 044, so the entry is listed
            // as "644 <path>" with its mode in octal.
            if ((status.st_mode & 077) != 0)
                open << QStringLiteral("%1 %2").arg(status.st_mode & 07777, 0, 8).arg(path);
        }
    }
    // Keeps the test from passing with nothing checked, as it would if the roots held no files.
    EXPECT_GT(seen, 10);
    EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();
}
