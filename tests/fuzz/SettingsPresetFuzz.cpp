// Reads any bytes as a settings preset file and applies what the reader gives on a scratch settings store with each
// load type. A preset the check refuses must leave the settings file as it was.
#include "app/AppDelegate.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Services.h"
#include "platform/fake/FakeServices.h"
#include "settings/MRKOPreferencesViewController.h"
#include "settings/MRKOPresetController.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Builds the process-wide state once. It points the XDG folders and HOME at a temporary directory
// before anything reads them, installs the fake platform services, prepares and writes the
// defaults, and creates the shared preferences pane. It returns the directory, where each input's
// file is put.
QTemporaryDir *setUp()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz_settings_preset";
    static char *argv[] = {name, nullptr};
    static QTemporaryDir home;
    for (const char *folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"})
        qputenv(folder, home.path().toLocal8Bit());
    static QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("inkora.*=false"));
    static platform::FakeServices fakes;
    // Any services already installed are taken down first, so that the fakes replace them.
    platform::uninstall();
    (void)platform::install(platform::makeFakeServices(fakes));
    static AppDelegate delegate;
    // Writing the prepared defaults gives the first before-snapshot a settings file to read.
    delegate.prepareUserDefaults();
    (void)MRKOUtils::userDefaults().flush();
    (void)MRKOPreferencesViewController::sharedController();
    return &home;
}

// Returns the file's bytes, or an empty array when it cannot be opened, so a missing file and an
// empty one compare equal.
QByteArray settingsFile()
{
    QFile file(MRKOUtils::userDefaults().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A function-local static, so setUp runs once, on the first input.
    static QTemporaryDir *const home = setUp();
    const QString path = home->filePath(QStringLiteral("input.iksettings"));
    {
        // Scoped so the file is closed and its bytes written before the preset reader opens it.
        QFile file(path);
        // If the input cannot be written, it is skipped rather than counted as a finding.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const std::optional<QVariantMap> preset = MRKOPresetController::presetWithPath(path);
    if (!preset)
        return 0;
    MRKOPreferencesViewController &pane = MRKOPreferencesViewController::sharedController();
    // Load types 0 to 2 run in turn on the same store. Each is compared with a snapshot taken just
    // before it, so changes from an earlier type that was accepted do not count against a later
    // one.
    for (int loadType = 0; loadType < 3; ++loadType) {
        const QByteArray before = settingsFile();
        // Only a refusal that changed the file aborts; an accepted preset may change it freely.
        if (!pane.applySettingsWithPresetLoadType(*preset, loadType) && settingsFile() != before)
            std::abort(); // a refused preset changed the settings file
    }
    // Runs the work that applying queued on the main queue before the next input arrives.
    platform::drainMainQueue();
    return 0;
}
