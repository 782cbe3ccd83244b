#include "snapshots/BinFileWork.h"

#include "tests/snapshots/SnapshotsFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <future>

namespace {

class BinFileWorkTest : public SnapshotsFixture
{
protected:
    [[nodiscard]] QString listPath() const { return dataFolder() + QStringLiteral("/Removed shot files.json"); }
    [[nodiscard]] QByteArray list() const
    {
        QFile file(listPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// A quit waits a bounded time: the removals not begun by its deadline are given up on and stay listed for the next
// start, while work asked for after the deadline runs as usual.
TEST_F(BinFileWorkTest, AWaitThatRunsOutLeavesTheRemovalsNotBegunListed)
{
    inkora::BinFileWork &work = inkora::BinFileWork::shared();
    ASSERT_TRUE(QDir().mkpath(dataFolder() + QStringLiteral("/Snapshots/F1")));
    const QString first = writeFile(QStringLiteral("data/com.Inkora.Inkora/Snapshots/F1/A1.iksnapshot"), "first");
    const QString second = writeFile(QStringLiteral("data/com.Inkora.Inkora/Snapshots/F1/B2.iksnapshot"), "second");
    ASSERT_TRUE(inkora::RemovedShotFiles::note({{first, {}}}));
    std::promise<void> letGo;
    std::shared_future<void> held = letGo.get_future().share();
    work.async([held](const std::function<bool()> &) { held.wait(); }); // a step that takes long
    work.carryOut({{first, {}}});

    EXPECT_FALSE(work.waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(50)));

    letGo.set_value();
    work.wait();
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(list().contains("Snapshots/F1/A1.iksnapshot")) << list().constData();

    ASSERT_TRUE(inkora::RemovedShotFiles::note({{second, {}}}));
    work.carryOut({{second, {}}});
    EXPECT_TRUE(work.waitUntil(std::chrono::steady_clock::now() + std::chrono::minutes(1)));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(list().contains("B2")) << "dropped as soon as it is done";
    EXPECT_TRUE(list().contains("A1")) << "left for the next start";
}

} // namespace
