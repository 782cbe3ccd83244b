/*
 * Checks platform::RegularFile against a table of path kinds. Each row's make lambda puts a
 * regular file, empty file, link, FIFO, device link, folder or oversized file at one path in the
 * fixture's home. The test then reads that path with a 16-byte limit and compares the outcome,
 * data and refusal text with the row. It probes the same path again, which reports the kind
 * without the size. The parameterised suite turns each row into its own named test case.
 */
#include "platform/RegularFile.h"

#include "tests/support/InkoraFixture.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <sys/stat.h>

using Outcome = platform::RegularFile::Outcome;

namespace {

// The RegularFile row's text is exactly 16 bytes, so it sits on the limit and still reads, while
// OneByteTooBig writes 17.
constexpr qint64 kLimit = 16; // bytes

struct Row
{
    const char *name;
    // Returning false stops the case at ASSERT_TRUE before any read.
    std::function<bool(const QString &path)> make; // puts the thing at the path
    Outcome expected;
    QByteArray data; // what a read gets
    // Matched with contains, so an empty refusal accepts any reason text.
    QString refusal; // a part of the log line's reason
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const std::vector<Row> &rows()
{
    // Built once on first call. Link rows keep their target beside the path under a suffix, and
    // the dangling link points at a .gone name that is never created.
    static const std::vector<Row> kRows = {
        {"RegularFile",
         [](const QString &p) { return writeBytes(p, "sixteen bytes ok"); },
         Outcome::Read,
         "sixteen bytes ok",
         {}},
        {"EmptyFile", [](const QString &p) { return writeBytes(p, {}); }, Outcome::Read, {}, {}},
        {"LinkToARegularFile",
         [](const QString &p) { return writeBytes(p + ".target", "linked") && QFile::link(p + ".target", p); },
         Outcome::Read,
         "linked",
         {}},
        {"Missing", [](const QString &) { return true; }, Outcome::Missing, {}, QStringLiteral("does not exist")},
        {"DanglingLink", [](const QString &p) { return QFile::link(p + ".gone", p); }, Outcome::Missing, {}, {}},
        {"Fifo",
         [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         Outcome::NotAFile,
         {},
         QStringLiteral("is no regular file (a FIFO)")},
        {"LinkToDevZero",
         [](const QString &p) { return QFile::link(QStringLiteral("/dev/zero"), p); },
         Outcome::NotAFile,
         {},
         QStringLiteral("a character device")},
        {"Folder",
         [](const QString &p) { return QDir().mkpath(p); },
         Outcome::NotAFile,
         {},
         QStringLiteral("a folder")},
        {"OneByteTooBig",
         [](const QString &p) { return writeBytes(p, QByteArray(kLimit + 1, 'x')); },
         Outcome::TooLarge,
         {},
         QStringLiteral("is larger than 16 bytes")},
    };
    return kRows;
}

} // namespace

class RegularFileTest : public InkoraFixture, public testing::WithParamInterface<Row>
{
protected:
    [[nodiscard]] QString path() const { return home() + QStringLiteral("/file"); }
};

// No case may block: a FIFO without a writer would hold an open for reading for ever.
TEST_P(RegularFileTest, ReadsOnlyARegularFileWithinTheLimit)
{
    const Row &row = GetParam();
    ASSERT_TRUE(row.make(path()));

    const platform::RegularFile read = platform::RegularFile::read(path(), kLimit);
    EXPECT_EQ(read.outcome, row.expected) << qPrintable(read.refusal());
    EXPECT_EQ(read.data, row.data);
    EXPECT_TRUE(read.refusal().contains(row.refusal)) << qPrintable(read.refusal());

    // Without reading: the kind only, whatever the size.
    const Outcome probed = platform::RegularFile::probe(path()).outcome;
    // probe skips the size check, so a TooLarge row probes as Read while every other row keeps its
    // expected outcome.
    EXPECT_EQ(probed, row.expected == Outcome::TooLarge ? Outcome::Read : row.expected);
}

// Each row's name becomes the case's name suffix, so names must stay unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, RegularFileTest, testing::ValuesIn(rows()),
                         [](const auto &info) { return std::string(info.param.name); });
