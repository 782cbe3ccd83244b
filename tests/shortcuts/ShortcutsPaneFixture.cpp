/*
 * Fixture that starts the program's app delegate as a launch does, runs its main action and loads
 * the shortcuts pane, so tests work on the pane the program builds. It also reads back the
 * settings file and writes preset files into the presets folder.
 */
#include "tests/shortcuts/ShortcutsPaneFixture.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/PropertyList.h"
#include "platform/fake/FakeHotKeys.h"
#include "shortcuts/KQTextField.h"

#include <QDir>
#include <QFile>

void ShortcutsPaneFixture::SetUp()
{
    InkoraFixture::SetUp();
    m_delegate = std::make_unique<AppDelegate>();
    m_delegate->prepareUserDefaults();
    MRKOUtils::userDefaults().setBool(true, QStringLiteral("FirstTimeRun")); // no welcome window
    m_delegate->updateAllSettings();
    m_delegate->applicationDidFinishLaunching();
    // Drained after launch and again after runInkora:, so the work each posts to the main queue
    // has run before the pane is loaded.
    drainMainQueue();
    m_delegate->performAction(QStringLiteral("runInkora:"), nullptr);
    drainMainQueue();
    pane().loadShortcutsViewIfNeeded();
}

void ShortcutsPaneFixture::TearDown()
{
    // The shared controller is deleted only when one exists, and before the delegate goes.
    if (MRKOShortcutsViewController::hasSharedController())
        delete &MRKOShortcutsViewController::sharedController();
    m_delegate.reset();
    InkoraFixture::TearDown();
}

KQTextField &ShortcutsPaneFixture::field(const char *key)
{
    KQTextField *found = pane().fieldWithIdentifier(QLatin1String(key));
    EXPECT_NE(found, nullptr) << key;
    return *found;
}

platform::FakeHotKeys &ShortcutsPaneFixture::hotKeys()
{
    return *fakes().hotKeys;
}

QByteArray ShortcutsPaneFixture::settingsFile()
{
    // Scheduled writes are flushed first so the file holds the latest settings; a file that cannot
    // be opened gives empty bytes.
    writeScheduledSettings();
    QFile file(MRKOUtils::userDefaults().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ShortcutsPaneFixture::presetsFolder()
{
    return MRKOUtils::shortcutPresetsDir();
}

QString ShortcutsPaneFixture::writePreset(const QString &name, const QVariant &preset, bool xml)
{
    const QString path = QDir(presetsFolder()).filePath(name + QStringLiteral(".ikshortcuts"));
    QFile file(path);
    // xml chooses an XML or a binary property list; a failed conversion fails the test and leaves
    // an empty file.
    const std::optional<QByteArray> data =
        xml ? platform::PropertyList::toXml(preset) : platform::PropertyList::toBinary(preset);
    EXPECT_TRUE(data.has_value());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data.value_or(QByteArray()));
    return path;
}
