/*
 * Exercises Defaults, a key-value settings store kept in a binary property-list file under the
 * fixture's home(). The tests cover its typed setters and getters and their conversions,
 * registered fallback values, reload, scheduled and immediate writes, and recovery from damaged or
 * non-regular files. They also cover write-failure messages, writes through symbolic links that
 * keep the target's mode and group, narrowing an open file's mode on read, and use from several
 * threads. Most tests build their own store on settingsPath(); two go through the process-wide
 * Defaults::standard(). Warnings are announced to log().expectWarning before the code that emits
 * them and counted afterwards.
 */
#include "platform/Defaults.h"

#include "platform/PrivateFiles.h"
#include "platform/PropertyList.h"
#include "tests/support/InkoraFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <vector>

using platform::Defaults;

namespace {

class DefaultsTest : public InkoraFixture
{
protected:
    // The standard store's file under the fixture's home(). The first test checks that
    // Defaults::standard() uses this very path.
    QString settingsPath() const
    {
        return home() + QStringLiteral("/config/com.Inkora.Inkora/com.Inkora.Inkora.plist");
    }

    // Makes the folder first, as home() may not have it yet. An ASSERT here ends only this helper,
    // not the calling test.
    void writeFile(const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
        QFile file(settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Lists only plain files, sorted by name, so a left-over temporary or a moved-aside copy shows
    // up.
    QStringList filesBesideSettings() const
    {
        return QDir(QFileInfo(settingsPath()).absolutePath()).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(DefaultsTest, StandardStoreLivesInConfigFolderAndSurvivesRestart)
{
    // A time with a millisecond part of 250, so the round trip must keep milliseconds.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(1700000000250, Qt::UTC);
    {
        Defaults &defaults = Defaults::standard();
        EXPECT_EQ(defaults.filePath(), settingsPath());
        defaults.setInteger(-12, QStringLiteral("Count"));
        defaults.setDouble(1.0, QStringLiteral("Whole"));
        defaults.setFloat(0.33f, QStringLiteral("Ratio"));
        defaults.setBool(true, QStringLiteral("Flag"));
        defaults.setObject(QStringLiteral("text \u00e9"), QStringLiteral("Name"));
        // Two bytes, the first of them zero, so the data must not be handled as a C string.
        defaults.setObject(QByteArray("\x00\x01", 2), QStringLiteral("Blob"));
        defaults.setObject(date, QStringLiteral("When"));
        defaults.setObject(QVariantList{qint64(1), QStringLiteral("b")}, QStringLiteral("List"));
        defaults.setObject(QVariantMap{{QStringLiteral("k"), 2.5}}, QStringLiteral("Map"));
        // flush writes at once instead of scheduling a write, so the file is complete before it is
        // read below.
        ASSERT_TRUE(defaults.flush());
    }
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // bplist00 is the header of a binary property list.
    EXPECT_TRUE(file.readAll().startsWith("bplist00"));
    EXPECT_EQ(filesBesideSettings(), QStringList{QStringLiteral("com.Inkora.Inkora.plist")}); // no temporary left

    // A second store on the same path knows only what the file holds.
    const Defaults restarted(settingsPath());
    // Set from an int through setInteger, the value reads back as a qint64.
    EXPECT_EQ(restarted.objectForKey(QStringLiteral("Count")), QVariant(qint64(-12)));
    // The double 1.0 stays a double rather than turning into an integer.
    EXPECT_EQ(restarted.objectForKey(QStringLiteral("Whole")).typeId(), QMetaType::Double);
    // The float 0.33f widens exactly to 0.33000001311302185, not to the double 0.33.
    EXPECT_EQ(restarted.doubleForKey(QStringLiteral("Ratio")), 0.33000001311302185);
    EXPECT_TRUE(restarted.boolForKey(QStringLiteral("Flag")));
    EXPECT_EQ(restarted.stringForKey(QStringLiteral("Name")), QStringLiteral("text \u00e9"));
    EXPECT_EQ(restarted.dataForKey(QStringLiteral("Blob")), QByteArray("\x00\x01", 2));
    EXPECT_EQ(restarted.objectForKey(QStringLiteral("When")).toDateTime(), date);
    EXPECT_EQ(restarted.arrayForKey(QStringLiteral("List")), (QVariantList{qint64(1), QStringLiteral("b")}));
    EXPECT_EQ(restarted.dictionaryForKey(QStringLiteral("Map")), (QVariantMap{{QStringLiteral("k"), 2.5}}));
}

TEST_F(DefaultsTest, RegisteredValueAppliesWhileNothingIsStoredAndReturnsAfterRemoval)
{
    Defaults defaults(settingsPath());
    // The int 10 and the float 0.33f are registered, not stored. Below, they read back as the
    // qint64 10 and the widened double.
    defaults.registerDefaults({{QStringLiteral("Size"), 10}, {QStringLiteral("ArrowHeadRatio"), 0.33f}});

    EXPECT_EQ(defaults.objectForKey(QStringLiteral("Size")), QVariant(qint64(10)));
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("ArrowHeadRatio")), QVariant(0.33000001311302185));
    defaults.setInteger(20, QStringLiteral("Size"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Size")), 20);
    // persistentDomain holds only stored values, here Size alone, while dictionaryRepresentation
    // also holds the registered ones.
    EXPECT_EQ(defaults.persistentDomain(), (QVariantMap{{QStringLiteral("Size"), qint64(20)}}));
    EXPECT_EQ(defaults.dictionaryRepresentation().value(QStringLiteral("ArrowHeadRatio")), 0.33000001311302185);

    defaults.removeObjectForKey(QStringLiteral("Size"));
    // Removing the stored 20 brings back the registered 10.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Size")), 10);

    // A key with neither value reads 0, NO and empty, and tells its absence.
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("Missing")).isValid());
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Missing")), 0);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("Missing")), 0.0);
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Missing")));
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("Missing")).isNull());
    EXPECT_TRUE(defaults.arrayForKey(QStringLiteral("Missing")).isEmpty());
}

// One stored value and what each typed getter must return for it.
struct ReadRow
{
    const char *name;
    QVariant stored;
    qint64 integer;
    double real;
    bool flag;
    QString text;
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const ReadRow &row, std::ostream *out)
{
    *out << row.name;
}

class DefaultsReadTest : public DefaultsTest, public testing::WithParamInterface<ReadRow>
{
};

TEST_P(DefaultsReadTest, TypedReadsConvertStoredValue)
{
    const ReadRow &row = GetParam();
    Defaults defaults(settingsPath());
    defaults.setObject(row.stored, QStringLiteral("Key"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Key")), row.integer);
    // NaN is unequal to itself, so it is checked with isnan.
    if (std::isnan(row.real))
        EXPECT_TRUE(std::isnan(defaults.doubleForKey(QStringLiteral("Key"))));
    else
        EXPECT_EQ(defaults.doubleForKey(QStringLiteral("Key")), row.real);
    EXPECT_EQ(defaults.boolForKey(QStringLiteral("Key")), row.flag);
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Key")).toStdString(), row.text.toStdString());
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Integer reads truncate toward zero (-3.9 gives -3) and give 0 for NaN, infinity and reals beyond
// qint64; 2^63 is one past its largest value. Strings read a leading number after spaces and
// ignore the rest: "  42abc" gives 42, and "-17.9e1x" gives -17 and -179.0. A too-long integer
// clamps to the qint64 maximum. YES and true read as true but as 0, NO and nan read as false, and
// data reads as zero, false and a null string.
const std::vector<ReadRow> kReadRows = {
    {"Integer", qint64(-7), -7, -7.0, true, QStringLiteral("-7")},
    {"Zero", qint64(0), 0, 0.0, false, QStringLiteral("0")},
    {"RealTruncates", -3.9, -3, -3.9, true, QStringLiteral("-3.9")},
    {"NaN", kNaN, 0, kNaN, true, QStringLiteral("nan")},
    {"Infinity", kInf, 0, kInf, true, QStringLiteral("inf")},
    {"RealOutOfRange", 1e300, 0, 1e300, true, QStringLiteral("1e+300")},
    {"RealAtTwoToThe63", 9223372036854775808.0, 0, 9223372036854775808.0, true, QStringLiteral("9223372036854776000")},
    {"BoolTrue", true, 1, 1.0, true, QStringLiteral("1")},
    {"StringLeadingInteger", QStringLiteral("  42abc"), 42, 42.0, true, QStringLiteral("  42abc")},
    {"StringReal", QStringLiteral("-17.9e1x"), -17, -179.0, true, QStringLiteral("-17.9e1x")},
    {"StringHugeInteger", QStringLiteral("99999999999999999999"), std::numeric_limits<qint64>::max(), 1e20, true,
     QStringLiteral("99999999999999999999")},
    {"StringYes", QStringLiteral("YES"), 0, 0.0, true, QStringLiteral("YES")},
    {"StringTrueLowerCase", QStringLiteral("true"), 0, 0.0, true, QStringLiteral("true")},
    {"StringNo", QStringLiteral("NO"), 0, 0.0, false, QStringLiteral("NO")},
    {"StringNan", QStringLiteral("nan"), 0, 0.0, false, QStringLiteral("nan")},
    {"Data", QByteArray("12"), 0, 0.0, false, QString()},
};

// Names each case by its row name, which gtest accepts only because it holds just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(All, DefaultsReadTest, testing::ValuesIn(kReadRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DefaultsTest, FloatReadOfHugeRealIsInfinity)
{
    Defaults defaults(settingsPath());
    // ±1e300 lies beyond float's range, so floatForKey gives infinity of the same sign.
    defaults.setDouble(1e300, QStringLiteral("Huge"));
    defaults.setDouble(-1e300, QStringLiteral("NegativeHuge"));
    EXPECT_EQ(defaults.floatForKey(QStringLiteral("Huge")), std::numeric_limits<float>::infinity());
    EXPECT_EQ(defaults.floatForKey(QStringLiteral("NegativeHuge")), -std::numeric_limits<float>::infinity());
}

TEST_F(DefaultsTest, DamagedFileIsMovedAsideWithOneLogLineAndDefaultsApply)
{
    // A valid file with one entry, which the truncated row cuts short by 10 bytes. The third row
    // is a well-formed property list whose top is an array rather than a dictionary, and it counts
    // as damaged too.
    const QByteArray valid = *platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("Size"), qint64(99)}});
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"garbage", QByteArray("\x01\x02 not a settings file")},
        {"truncated", valid.left(valid.size() - 10)},
        {"arrayAtTop", *platform::PropertyList::toBinary(QVariantList{qint64(1)})},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the folder so the previous row's moved-aside file does not count among this
        // row's files.
        QDir(QFileInfo(settingsPath()).absolutePath()).removeRecursively();
        writeFile(row.bytes);
        log().clear();
        // The damage warning is expected before the store reads the file; the count below must
        // then be exactly one.
        log().expectWarning(QStringLiteral("is damaged"));

        Defaults defaults(settingsPath());
        defaults.registerDefaults({{QStringLiteral("Size"), 10}});

        // One log line per damaged file.
        EXPECT_EQ(log().count(QStringLiteral("Defaults: settings file")), 1);
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("Size")), 10);
        const QStringList files = filesBesideSettings();
        // Only the moved-aside copy remains: the file was moved, not copied, and nothing is
        // written back until a write is asked for.
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(files.first().startsWith(QStringLiteral("com.Inkora.Inkora.plist.damaged-")))
            << qPrintable(files.first());
        QFile aside(QFileInfo(settingsPath()).absolutePath() + QLatin1Char('/') + files.first());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), row.bytes); // kept for inspection, never overwritten

        // After recovery the store writes a fresh file at the usual path, and a new store reads
        // it.
        defaults.setInteger(5, QStringLiteral("Size"));
        ASSERT_TRUE(defaults.flush());
        EXPECT_EQ(Defaults(settingsPath()).integerForKey(QStringLiteral("Size")), 5);
    }
}

// What is no regular file neither blocks the start (a FIFO would hold an open for reading for ever) nor is read (a
// device would never end); it is moved aside as a damaged file is, and the defaults apply.
TEST_F(DefaultsTest, AFifoADeviceOrAFolderInTheSettingsPlaceIsMovedAsideAndDefaultsApply)
{
    const struct
    {
        const char *name;
        std::function<bool(const QString &)> make;
    } rows[] = {
        {"fifo", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"linkToDevZero", [](const QString &p) { return QFile::link(QStringLiteral("/dev/zero"), p); }},
        {"folder", [](const QString &p) { return QDir().mkpath(p); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = QFileInfo(settingsPath()).absolutePath();
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        // The odd entry takes the settings file's place before the store is made.
        ASSERT_TRUE(row.make(settingsPath()));
        log().clear();
        log().expectWarning(QStringLiteral("is no regular file"));

        Defaults defaults(settingsPath());
        defaults.registerDefaults({{QStringLiteral("Size"), 10}});

        EXPECT_EQ(log().count(QStringLiteral("Defaults: settings file")), 1);
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("Size")), 10);
        // AllEntries with System also lists FIFOs, links to devices and folders, which the Files
        // filter of filesBesideSettings would miss.
        const QStringList aside = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(aside.first().startsWith(QStringLiteral("com.Inkora.Inkora.plist.damaged-")))
            << qPrintable(aside.first());

        defaults.setInteger(5, QStringLiteral("Size"));
        ASSERT_TRUE(defaults.flush());
        EXPECT_EQ(Defaults(settingsPath()).integerForKey(QStringLiteral("Size")), 5);
    }
}

TEST_F(DefaultsTest, ALargeArrayInTheFileReadsWholeAndSurvivesTheNextWrite)
{
    // 20,000 values from -1,000,000 in steps of 7919, up to 19,999 × 7919 − 1,000,000 =
    // 157,372,081, mixing signs and widths.
    constexpr qint64 kItems = 20'000;
    QVariantList recent;
    recent.reserve(kItems);
    for (qint64 i = 0; i < kItems; ++i)
        recent.append(QVariant(i * 7919 - 1'000'000));
    writeFile(*platform::PropertyList::toBinary(QVariantMap{{QStringLiteral("Recent"), recent}}));

    Defaults defaults(settingsPath());
    // takeLoadDamage is empty: the large file loaded without damage.
    EXPECT_FALSE(defaults.takeLoadDamage().has_value());
    EXPECT_EQ(defaults.arrayForKey(QStringLiteral("Recent")), recent);
    defaults.setInteger(5, QStringLiteral("Size"));
    ASSERT_TRUE(defaults.flush());

    // After another key was written, the whole array is still in the file.
    const Defaults again(settingsPath());
    EXPECT_EQ(again.arrayForKey(QStringLiteral("Recent")), recent);
    EXPECT_EQ(again.integerForKey(QStringLiteral("Size")), 5);
}

TEST_F(DefaultsTest, ReloadDropsUnsavedChanges)
{
    Defaults defaults(settingsPath());
    defaults.setInteger(1, QStringLiteral("A"));
    ASSERT_TRUE(defaults.flush());
    defaults.setInteger(2, QStringLiteral("A"));
    defaults.setInteger(3, QStringLiteral("B"));
    // reload rereads the file, so A goes back to the flushed 1 and the unsaved B is gone.
    defaults.reload();
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("A")), 1);
    EXPECT_FALSE(defaults.objectForKey(QStringLiteral("B")).isValid());
}

TEST_F(DefaultsTest, SynchronisedChangesReachTheFileInOneLaterWriteAndNoneIsLostWhenTheStoreGoes)
{
    // Each look reads the file through a new store, so it sees only what was written.
    const auto onDisk = [this] { return Defaults(settingsPath()).integerForKey(QStringLiteral("EraserSize")); };
    {
        // A dragged slider synchronises on every step; the file takes them in one write a moment later.
        Defaults defaults(settingsPath());
        for (int step = 1; step <= 20; ++step) {
            defaults.setInteger(step, QStringLiteral("EraserSize"));
            ASSERT_TRUE(defaults.synchronize());
        }
        // The twenty synchronize calls left one write scheduled and none done yet.
        EXPECT_TRUE(defaults.hasScheduledWrite());
        EXPECT_FALSE(QFile::exists(settingsPath())) << "written before the event loop ran";
        // Runs the event loop for at most 5000 ms until the scheduled write has happened. The file
        // then holds the last step, 20.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !defaults.hasScheduledWrite(); }, 5000));
        EXPECT_EQ(onDisk(), 20);

        // A flush writes at once; a change made just before the store goes is written as it goes.
        defaults.setInteger(21, QStringLiteral("EraserSize"));
        ASSERT_TRUE(defaults.flush());
        EXPECT_EQ(onDisk(), 21);
        defaults.setInteger(22, QStringLiteral("EraserSize"));
        ASSERT_TRUE(defaults.synchronize());
        // synchronize only scheduled this write, so the file keeps 21 until the store is
        // destroyed.
        EXPECT_EQ(onDisk(), 21);
    }
    // The destructor wrote 22.
    EXPECT_EQ(onDisk(), 22);
    QTest::qWait(250); // the write it had scheduled finds the store gone and touches nothing
    EXPECT_EQ(onDisk(), 22);
    // No temporary is left beside the file after all these writes.
    EXPECT_EQ(filesBesideSettings(), QStringList{QFileInfo(settingsPath()).fileName()});

    // Off the main thread nothing would make a later write, so synchronize writes at once.
    Defaults defaults(settingsPath());
    bool written = false;
    // This thread has no event loop.
    std::thread([&] {
        defaults.setInteger(23, QStringLiteral("EraserSize"));
        written = defaults.synchronize();
    }).join();
    EXPECT_TRUE(written);
    EXPECT_EQ(onDisk(), 23);
}

TEST_F(DefaultsTest, FailedWritesAndForeignValuesAreLoggedAndKeepMemoryState)
{
    // A plain file where the settings folder should be, so the folder cannot be made and every
    // write fails.
    const QString blocked = home() + QStringLiteral("/blocker");
    QFile blocker(blocked);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    Defaults defaults(blocked + QStringLiteral("/settings.plist"));
    // Both warnings are expected before the steps that log them.
    log().expectWarning(QStringLiteral("Defaults::synchronize"));
    log().expectWarning(QStringLiteral("Defaults::setObject"));

    defaults.setInteger(4, QStringLiteral("A"));
    EXPECT_FALSE(defaults.flush());
    EXPECT_EQ(log().count(QStringLiteral("Defaults::synchronize")), 1);
    // The failed write leaves the value 4 in memory.
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("A")), 4);

    // QPoint is no property-list type, so the store rejects it with one warning and keeps 4.
    defaults.setObject(QPoint(1, 2), QStringLiteral("A"));
    EXPECT_EQ(log().count(QStringLiteral("Defaults::setObject")), 1);
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("A")), 4);
}

// What the user is told names the step that failed and the system's reason, a read-only disk among them.
TEST_F(DefaultsTest, AFailedWriteSaysWhatFailedAndWhy)
{
    const QString blocker = home() + QStringLiteral("/blocker");
    const QString open = home() + QStringLiteral("/open");
    const QString taken = home() + QStringLiteral("/taken");
    // The system's text for an errno, as the messages below quote it.
    const auto reason = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    struct Case
    {
        const char *name;
        QString file;
        std::function<void()> arrange;
        QString warning;
        QString detail;
    };
    // In the last case settings.plist is a folder with something inside, so renaming the new file
    // onto it fails with EISDIR.
    const Case cases[] = {
        {"FolderCannotBeMade", blocker + QStringLiteral("/sub/settings.plist"),
         [&] {
             // Made after the store, so making blocker/sub fails with ENOTDIR.
             QFile file(blocker); // a file where a parent folder should be
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         QStringLiteral("makePrivateFolder: cannot make"),
         QStringLiteral("cannot make %1/sub: %2").arg(blocker, reason(ENOTDIR))},
        {"FolderCannotBeMadePrivate", open + QStringLiteral("/settings.plist"),
         [&] {
             // The folder has mode 0755, readable and searchable by others, and the mode-change
             // hook fails every call with EROFS, as a read-only disk would.
             ASSERT_TRUE(QDir().mkpath(open));
             ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                         QFileDevice::ExeOther));
             platform::setChangeModeForTesting([](const char *, unsigned) {
                 errno = EROFS;
                 return -1;
             });
         },
         QStringLiteral("makePrivate: cannot restrict"),
         QStringLiteral("cannot restrict %1 to its owner: %2").arg(open, reason(EROFS))},
        {"FileCannotBeWritten", taken + QStringLiteral("/settings.plist"),
         [&] { ASSERT_TRUE(QDir().mkpath(taken + QStringLiteral("/settings.plist/inside"))); },
         QStringLiteral("Defaults::synchronize"),
         QStringLiteral("cannot rename the new file to %1/settings.plist: %2").arg(taken, reason(EISDIR))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Arranged only after the store is made: a folder in the settings place at load time would
        // be moved aside as damaged, as another test shows, and the flush would never meet it.
        Defaults defaults(c.file);
        c.arrange();
        log().expectWarning(c.warning);
        log().expectWarning(QStringLiteral("Defaults::synchronize"));
        defaults.setInteger(4, QStringLiteral("A"));

        EXPECT_FALSE(defaults.flush());
        // The hook is reset at once so later cases and tests change modes normally.
        platform::setChangeModeForTesting(nullptr);

        // The user's message names the file, then the failed step and the system's reason in
        // parentheses.
        EXPECT_EQ(defaults.lastWriteError().toStdString(),
                  QStringLiteral("%1 cannot be written (%2).").arg(c.file, c.detail).toStdString());
        // The log line carries the same detail, once.
        EXPECT_EQ(log().count(QStringLiteral("Defaults::synchronize: cannot write %1 (%2)").arg(c.file, c.detail)), 1);
        EXPECT_EQ(defaults.integerForKey(QStringLiteral("A")), 4) << "kept in memory";
    }
}

// An older build left the file readable by all: reading it closes it, and what it holds stays as it was.
// People keep their settings in a folder of dotfiles and link the file, or the whole folder, into place: a write goes
// to the file the link leads to, the link stays, and the dotfiles folder keeps its mode.
TEST_F(DefaultsTest, ASettingsFileOrFolderLinkedFromDotfilesIsWrittenWhereTheLinkLeads)
{
    const QString dotfiles = home() + QStringLiteral("/dotfiles");
    const QString folder = QFileInfo(settingsPath()).absolutePath();
    const struct
    {
        const char *name;
        QString link;   // what is linked
        QString target; // where the settings file then lies
    } rows[] = {
        {"file", settingsPath(), dotfiles + QStringLiteral("/inkora.plist")},
        {"folder", folder, dotfiles + QStringLiteral("/com.Inkora.Inkora.plist")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(dotfiles).removeRecursively();
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dotfiles));
        // The dotfiles folder gets mode 0755, readable by others, to show that writes through the
        // link do not narrow it.
        ASSERT_TRUE(QFile::setPermissions(dotfiles, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                        QFileDevice::ExeOther));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
        // A file link needs the real settings folder to hold it; a folder link needs only its
        // parent, made above.
        if (row.link == settingsPath())
            ASSERT_TRUE(QDir().mkpath(folder));
        // The folder row links the settings folder to dotfiles itself. The file row links the file
        // to dotfiles/inkora.plist, which does not exist yet.
        ASSERT_TRUE(QFile::link(row.link == folder ? dotfiles : row.target, row.link));

        {
            Defaults defaults(settingsPath());
            defaults.setInteger(5, QStringLiteral("Size"));
            ASSERT_TRUE(defaults.flush()) << qPrintable(defaults.lastWriteError());
        }

        // The write went through the link instead of replacing it with a regular file.
        EXPECT_TRUE(QFileInfo(row.link).isSymLink());
        // The target is read directly, not through the link.
        EXPECT_EQ(platform::PropertyList::fromData([&] {
                      QFile file(row.target);
                      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                  }())
                      .toMap()
                      .value(QStringLiteral("Size"))
                      .toLongLong(),
                  5);
        EXPECT_EQ(Defaults(settingsPath()).integerForKey(QStringLiteral("Size")), 5);
        EXPECT_TRUE(QFileInfo(dotfiles).permissions().testFlag(QFileDevice::ReadOther)) << "its mode is the user's";
        // Only the settings file is in dotfiles, dot files included, so no temporary was left
        // beside it.
        EXPECT_EQ(QDir(dotfiles).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    }
}

// The dotfiles folder's file keeps the mode and group its owner gave it, through the read and every write, whether the
// link is the file's own, its folder's or the settings home's above.
TEST_F(DefaultsTest, ASettingsFileLinkedFromDotfilesKeepsItsModeAndGroup)
{
    const QString dotfiles = home() + QStringLiteral("/dotfiles");
    const QString config = home() + QStringLiteral("/config");
    const QString folder = QFileInfo(settingsPath()).absolutePath();
    const struct
    {
        const char *name;
        QString link;   // what is linked
        QString linkTo; // where to
        QString target; // where the settings file then lies
    } rows[] = {
        {"File", settingsPath(), dotfiles + QStringLiteral("/inkora.plist"),
         dotfiles + QStringLiteral("/inkora.plist")},
        {"Folder", folder, dotfiles, dotfiles + QStringLiteral("/com.Inkora.Inkora.plist")},
        {"SettingsHome", config, dotfiles, dotfiles + QStringLiteral("/com.Inkora.Inkora/com.Inkora.Inkora.plist")},
    };
    // A group the user may give besides their own: any, for root.
    gid_t group = ::getegid();
    // Root may give any group, so it uses a fixed group other than its own; anyone else uses their
    // effective group.
    if (::geteuid() == 0)
        group = 65534;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QDir(dotfiles).removeRecursively();
        // config may be the previous row's link, removed as a file, or a real folder.
        QFile::remove(config);
        QDir(config).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(row.target).absolutePath()));
        {
            // The file is first written straight at the target, with Size 3, before anything links
            // to it.
            Defaults defaults(row.target);
            defaults.setInteger(3, QStringLiteral("Size"));
            ASSERT_TRUE(defaults.flush());
        }
        // The target gets the chosen group and mode 0644, which must survive every read and write
        // through the link.
        ASSERT_EQ(::chown(QFile::encodeName(row.target).constData(), uid_t(-1), group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(row.target).constData(), 0644), 0);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(row.link).absolutePath()));
        if (row.link == settingsPath())
            ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::link(row.linkTo, row.link));

        // Two rounds: each reads the last value (3, then 4), checks the mode after the read,
        // writes the next value and checks mode and group after the write.
        for (const int size : {4, 5}) {
            Defaults defaults(settingsPath());
            EXPECT_EQ(defaults.integerForKey(QStringLiteral("Size")), size - 1);
            struct stat status = {};
            ASSERT_EQ(::stat(QFile::encodeName(row.target).constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0644u) << "read " << size - 1;
            defaults.setInteger(size, QStringLiteral("Size"));
            ASSERT_TRUE(defaults.flush()) << qPrintable(defaults.lastWriteError());
            ASSERT_EQ(::stat(QFile::encodeName(row.target).constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0644u) << "written " << size;
            EXPECT_EQ(status.st_gid, group) << "written " << size;
        }
        EXPECT_TRUE(QFileInfo(row.link).isSymLink());
        // The target itself holds the last write, 5.
        EXPECT_EQ(Defaults(row.target).integerForKey(QStringLiteral("Size")), 5);
    }
}

TEST_F(DefaultsTest, ReadingAFileOthersCanReadMakesItTheOwnersAlone)
{
    {
        Defaults defaults(settingsPath());
        defaults.setInteger(7, QStringLiteral("Size"));
        defaults.setObject(QStringLiteral("red"), QStringLiteral("Colour"));
        ASSERT_TRUE(defaults.flush());
    }
    // Mode 0644: the owner may write, and group and others may read.
    const QFileDevice::Permissions open =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(settingsPath(), open));
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    // Drops the process-wide store so that standard() reads the file afresh.
    Defaults::resetStandard();
    const Defaults &started = Defaults::standard();

    EXPECT_EQ(started.integerForKey(QStringLiteral("Size")), 7);
    // Reading left only the owner's read and write bits. The user bits come along because the
    // test's process owns the file.
    EXPECT_EQ(QFile::permissions(settingsPath()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes) << "the file itself is left as it was";
}

TEST_F(DefaultsTest, ConcurrentWritersAndReadersStayConsistent)
{
    Defaults defaults(settingsPath());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads, each on its own key, set 500 values, read the whole dictionary after each
        // one and synchronize on steps 0, 100, 200, 300 and 400, so writes and reads interleave.
        threads.emplace_back([&defaults, t] {
            const QString key = QStringLiteral("Key%1").arg(t);
            for (int i = 0; i < 500; ++i) {
                defaults.setInteger(i, key);
                (void)defaults.dictionaryRepresentation();
                if (i % 100 == 0)
                    (void)defaults.synchronize();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // After the joins, a flush must leave each thread's last value, 499, in the file.
    ASSERT_TRUE(defaults.flush());
    const Defaults reread(settingsPath());
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(reread.integerForKey(QStringLiteral("Key%1").arg(t)), 499);
}

} // namespace
