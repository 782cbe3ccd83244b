#include "foundation/LeftSaveFiles.h"

#include "foundation/AppFolders.h"
#include "platform/Defaults.h"
#include "platform/SaveTemporaries.h"

#include <QFileInfo>

namespace inkora {

void LeftSaveFiles::removeFromProgramsFolders()
{
    // Deep enough for every folder of ours: kinds, sequences and their shots in the data folder and in the cache's
    // "Kept at quit", the presets' folders, the per-run folders; the settings folder holds its file alone.
    constexpr int kLevels = 3;
    platform::SaveTemporaries::removeLeftIn(AppFolders::applicationSupportDir(), kLevels);
    platform::SaveTemporaries::removeLeftIn(AppFolders::cachesDir(), kLevels);
    platform::SaveTemporaries::removeLeftIn(QFileInfo(platform::Defaults::standard().filePath()).path(), 0);
}

} // namespace inkora
