// Reading and writing property lists whose one array or dictionary is large: the cost per item must stay flat as the
// count grows (20,000, 80,000 and 300,000 items; 300,000 integers make a 3 MB binary settings file).
#include "platform/Defaults.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyList.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using platform::PropertyList;

// Each value travels as the benchmark's first argument and comes back through
// Format(state.range(0)), so the order must match the Args lists below.
enum Format : int { Binary, Xml, PlainText };

// Values are multiples of 7919 computed in qint64: at 300,000 items the last is 299,999 × 7919 =
// 2,375,692,081, beyond the 32-bit range.
QVariantList integers(qint64 count)
{
    QVariantList list;
    // Reserving the whole count keeps list growth out of the setup for large counts.
    list.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        list.append(QVariant(i * 7919));
    return list;
}

/// A settings dictionary: a few ordinary keys and one large array of integers.
QVariantMap settingsWithArray(qint64 count)
{
    return {{QStringLiteral("ColorTypeKey"), qint64(1)},
            {QStringLiteral("FirstTimeRun"), true},
            {QStringLiteral("Recent"), integers(count)}};
}

QVariantMap settingsWithDictionary(qint64 count)
{
    // Keys run "key 0", "key 1", … and are all distinct, so the dictionary holds exactly count
    // entries.
    QVariantMap entries;
    for (qint64 i = 0; i < count; ++i)
        entries.insert(QStringLiteral("key %1").arg(i), QVariant(i));
    return {{QStringLiteral("ColorTypeKey"), qint64(1)}, {QStringLiteral("Entries"), entries}};
}

/// The old text format has no writer here: ( 0, 7919, … ) inside a dictionary.
QByteArray plainTextWithArray(qint64 count)
{
    // For a count of 3 this gives "{ ColorTypeKey = 1; FirstTimeRun = YES; Recent = ( 0, 7919,
    // 15838 ); }"; a count of 0 leaves "( )".
    QByteArray text("{ ColorTypeKey = 1; FirstTimeRun = YES; Recent = (");
    for (qint64 i = 0; i < count; ++i) {
        text += i == 0 ? " " : ", ";
        text += QByteArray::number(i * 7919);
    }
    return text + " ); }";
}

QByteArray encoded(const QVariant &value, Format format)
{
    // Only Xml chooses the XML writer; every other format, PlainText included, is encoded as
    // binary, and a failed encoding yields an empty array.
    return (format == Xml ? PropertyList::toXml(value) : PropertyList::toBinary(value)).value_or(QByteArray());
}

void reportSize(benchmark::State &state, const QByteArray &bytes)
{
    // range(1) is the item count, so items per second counts every item of every iteration.
    state.SetItemsProcessed(state.iterations() * state.range(1));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // The encoded size is reported once, beside the rates, to tie each count to a file size.
    state.counters["file bytes"] = double(bytes.size());
}

void parseEach(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        const PropertyList::Parsed parsed = PropertyList::parse(bytes);
        // An invalid value marks the run as failed with the parser's own message.
        if (!parsed.value.isValid())
            state.SkipWithError(qPrintable(parsed.error));
        benchmark::DoNotOptimize(parsed.value);
    }
    reportSize(state, bytes);
}

void parseArray(benchmark::State &state)
{
    const auto format = Format(state.range(0));
    const QByteArray bytes =
        format == PlainText ? plainTextWithArray(state.range(1)) : encoded(settingsWithArray(state.range(1)), format);
    parseEach(state, bytes);
}

void parseDictionary(benchmark::State &state)
{
    const QByteArray bytes = encoded(settingsWithDictionary(state.range(1)), Format(state.range(0)));
    parseEach(state, bytes);
}

/// The settings store loading its file, as the program's start does.
void loadSettingsFile(benchmark::State &state)
{
    // The temporary folder and the file in it are removed when the function returns.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("settings.plist"));
    const QByteArray bytes = encoded(settingsWithArray(state.range(1)), Binary);
    QFile file(path);
    // The write must take every byte, or the store would time the reading of a short file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        state.SkipWithError("cannot write the settings file");
    file.close();
    for (auto _ : state) {
        // A new store each iteration so each one loads the file again.
        const platform::Defaults store(path);
        benchmark::DoNotOptimize(store.objectForKey(QStringLiteral("Recent")));
    }
    reportSize(state, bytes);
}

void writeArray(benchmark::State &state)
{
    const QVariantMap settings = settingsWithArray(state.range(1));
    QByteArray bytes;
    for (auto _ : state) {
        // The last encoding is kept so reportSize can report its size.
        bytes = encoded(settings, Format(state.range(0)));
        benchmark::DoNotOptimize(bytes);
    }
    reportSize(state, bytes);
}

void unarchiveArray(benchmark::State &state)
{
    const QByteArray bytes =
        platform::KeyedArchiver::archivedData(QVariant(integers(state.range(1)))).value_or(QByteArray());
    // The allowed classes are the property-list ones, with default limits.
    const QStringList classes = platform::KeyedUnarchiver::propertyListClasses();
    platform::KeyedArchiveLimits limits;
    for (auto _ : state) {
        const QVariant root = platform::KeyedUnarchiver::unarchivedObjectOfClasses(classes, bytes, limits);
        if (!root.isValid())
            state.SkipWithError("the archive was refused");
        benchmark::DoNotOptimize(root);
    }
    reportSize(state, bytes);
}

// Each format is crossed with three counts: parseArray's three formats give nine runs.
void counts(benchmark::internal::Benchmark *b, std::initializer_list<int> formats)
{
    b->ArgNames({"format", "items"})->Unit(benchmark::kMillisecond);
    for (const int format : formats) {
        for (const int count : {20'000, 80'000, 300'000})
            b->Args({format, count});
    }
}

} // namespace

// PlainText is parsed for arrays only, since plainTextWithArray is its sole source.
BENCHMARK(parseArray)->Apply([](auto *b) { counts(b, {Binary, Xml, PlainText}); });
BENCHMARK(parseDictionary)->Apply([](auto *b) { counts(b, {Binary, Xml}); });
BENCHMARK(loadSettingsFile)->Apply([](auto *b) { counts(b, {Binary}); });
BENCHMARK(writeArray)->Apply([](auto *b) { counts(b, {Binary, Xml}); });
BENCHMARK(unarchiveArray)->Apply([](auto *b) { counts(b, {Binary}); });
