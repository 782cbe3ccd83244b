/*
 * Tests the property-list reader and writer. A sample holding one value of each kind is written as
 * binary and as XML, parsed back, and compared by kind as well as by value. Damaged, cyclic,
 * oversized and too deeply nested input must be refused with exactly one warning each.
 * assembleBinary builds hand-made binary lists, nestedLists builds deep arrays, and largeSettings
 * builds big collections. The top-level key scan is checked against a full parse of the same bytes
 * and limits. Dates with milliseconds are checked in both directions against Python's plistlib.
 */
#include "platform/PropertyList.h"

#include "platform/PropertyListCheck.h"
#include "tests/support/InkoraFixture.h"
#include "tests/support/PythonReader.h"

#include <QDateTime>
#include <QPoint>
#include <QStringList>

#include <optional>
#include <ostream>
#include <vector>

using platform::PropertyList;
using platform::PropertyListFormat;
using platform::PropertyListLimits;
using platform::PropertyListUid;

namespace {

// Builds one dictionary covering: integers (one negative, one above 32 bits), a whole and a
// fractional double, both booleans, text with non-ASCII and XML-special characters, an empty
// string, data with a zero byte, a date, a UID, and nested empty and non-empty containers.
QVariantMap sampleOfEveryKind(bool wholeSecondDates)
{
    // Only the milliseconds differ. 1700000000250 keeps a quarter second for the binary round
    // trip, while wholeSecondDates asks for 1700000000000 for the XML row.
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(wholeSecondDates ? 1700000000000 : 1700000000250, Qt::UTC);
    return {
        {QStringLiteral("int"), QVariant(qint64(42))},
        {QStringLiteral("negative"), QVariant(qint64(-7))},
        {QStringLiteral("large"), QVariant(qint64(1) << 40)},
        {QStringLiteral("realWhole"), QVariant(1.0)},
        {QStringLiteral("real"), QVariant(0.33000001311302185)},
        {QStringLiteral("yes"), QVariant(true)},
        {QStringLiteral("no"), QVariant(false)},
        {QStringLiteral("text"), QVariant(QStringLiteral("h\u00e9llo \u2603 <&>"))},
        {QStringLiteral("empty"), QVariant(QString())},
        {QStringLiteral("data"), QVariant(QByteArray("\x00\x01\xff", 3))},
        {QStringLiteral("date"), QVariant(date)},
        {QStringLiteral("uid"), QVariant::fromValue(PropertyListUid{300})},
        {QStringLiteral("list"), QVariantList{qint64(1), QStringLiteral("two"), QVariantList{}, QVariantMap{}}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("inner"), QVariantList{2.5, false}}}},
    };
}

/// Every value compared with its kind, so that 1.0 read back as the integer 1 fails.
void expectSameKinds(const QVariant &actual, const QVariant &expected, const QString &path = QStringLiteral("root"))
{
    SCOPED_TRACE(qPrintable(path));
    // ASSERT_ returns from this call alone at the first kind mismatch, so a list read back as a
    // map is never walked as a list.
    ASSERT_EQ(actual.typeId(), expected.typeId()) << actual.typeName() << " vs " << expected.typeName();
    if (expected.typeId() == QMetaType::QVariantList) {
        const QVariantList a = actual.toList();
        const QVariantList e = expected.toList();
        ASSERT_EQ(a.size(), e.size());
        for (qsizetype i = 0; i < e.size(); ++i)
            expectSameKinds(a[i], e[i], path + QStringLiteral("/%1").arg(i));
    } else if (expected.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = actual.toMap();
        const QVariantMap e = expected.toMap();
        // QVariantMap keys come sorted, so a missing or extra key fails here before any value is
        // looked at.
        ASSERT_EQ(a.keys(), e.keys());
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            expectSameKinds(a.value(it.key()), it.value(), path + QLatin1Char('/') + it.key());
    } else if (expected.typeId() == qMetaTypeId<PropertyListUid>()) {
        // UIDs are compared through their value field rather than through QVariant equality.
        EXPECT_EQ(actual.value<PropertyListUid>().value, expected.value<PropertyListUid>().value);
    } else {
        EXPECT_EQ(actual, expected) << qPrintable(actual.toString()) << " vs " << qPrintable(expected.toString());
    }
}

/// A binary property list from raw objects: 1-byte references, 2-byte offsets, object 0 on top.
QByteArray assembleBinary(const std::vector<QByteArray> &objects)
{
    // The eight-byte magic comes first, so every object offset counts from the start of the file;
    // the first object sits at offset 8.
    QByteArray out("bplist00");
    std::vector<int> offsets;
    for (const QByteArray &object : objects) {
        offsets.push_back(int(out.size()));
        out += object;
    }
    // The offset table starts right after the last object, and the trailer records this position.
    const int table = int(out.size());
    for (const int offset : offsets) {
        // Each offset takes two big-endian bytes, matching the offset size of 2 in the trailer, so
        // every object must start below 65536.
        out.append(char(offset >> 8));
        out.append(char(offset & 0xFF));
    }
    auto appendBigEndian = [&](quint64 value) {
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xFF));
    };
    // The trailer is 32 bytes: six zero bytes, the offset size, the reference size, then three
    // 8-byte big-endian fields for object count, top object index and offset table position.
    out.append(QByteArray(6, '\0'));
    out.append(char(2)); // offset size
    out.append(char(1)); // reference size
    appendBigEndian(objects.size());
    appendBigEndian(0);
    appendBigEndian(quint64(table));
    return out;
}

// Wraps the integer 1 in depth one-element lists: nestedLists(2) gives [[1]], and nestedLists(0)
// gives the bare integer.
QVariant nestedLists(int depth)
{
    QVariant value = qint64(1);
    for (int i = 0; i < depth; ++i)
        value = QVariantList{value};
    return value;
}

class PropertyListTest : public InkoraFixture
{
};

TEST_F(PropertyListTest, BinaryAndXmlRoundTripsKeepEveryKind)
{
    struct Row
    {
        const char *name;
        std::optional<QByteArray> (*write)(const QVariant &);
        PropertyListFormat format;
        bool wholeSecondDates; // XML dates carry no fractions of a second
    };
    // Both writers fit the same function-pointer signature, so each row names its writer and the
    // format parse must report for that writer's output.
    const Row rows[] = {
        {"binary", &PropertyList::toBinary, PropertyListFormat::Binary, false},
        {"xml", &PropertyList::toXml, PropertyListFormat::Xml, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QVariantMap sample = sampleOfEveryKind(row.wholeSecondDates);
        const std::optional<QByteArray> bytes = row.write(sample);
        ASSERT_TRUE(bytes.has_value());
        const PropertyList::Parsed parsed = PropertyList::parse(*bytes);
        ASSERT_TRUE(parsed.error.isEmpty()) << qPrintable(parsed.error);
        EXPECT_EQ(parsed.format, row.format);
        // parse is called without limits, so the default limits must admit the whole sample.
        expectSameKinds(parsed.value, sample);
    }
}

TEST_F(PropertyListTest, NormalizedGivesPropertyListKinds)
{
    // normalized maps Qt values onto property-list kinds. int widens to a 64-bit integer, and a
    // float becomes the double nearest to it, so 0.33f gives 0.33000001311302185.
    EXPECT_EQ(PropertyList::normalized(QVariant(int(5))).typeId(), QMetaType::LongLong);
    EXPECT_EQ(PropertyList::normalized(QVariant(0.33f)), QVariant(0.33000001311302185));
    // A QStringList becomes a plain list of strings.
    EXPECT_EQ(PropertyList::normalized(QVariant(QStringList{QStringLiteral("a")})),
              QVariant(QVariantList{QStringLiteral("a")}));
    // A value with no property-list kind gives an invalid QVariant, and so does a list holding
    // one. So does an unsigned value of 2^63, one past the signed 64-bit maximum.
    EXPECT_FALSE(PropertyList::normalized(QVariant(QPoint(1, 2))).isValid());
    EXPECT_FALSE(PropertyList::normalized(QVariant(QVariantList{QPoint(1, 2)})).isValid());
    EXPECT_FALSE(PropertyList::normalized(QVariant(quint64(1) << 63)).isValid());
}

TEST_F(PropertyListTest, WritingValueWithoutKindFailsWithOneLogLine)
{
    // Three values have no written form: a point inside a dictionary, a string holding NUL, and a
    // date earlier than the writable range. Each must give nullopt and one warning naming
    // toBinary, three in all.
    log().expectWarning(QStringLiteral("PropertyList::toBinary"));
    EXPECT_FALSE(PropertyList::toBinary(QVariantMap{{QStringLiteral("p"), QPoint(1, 2)}}).has_value());
    EXPECT_FALSE(PropertyList::toBinary(QString(QChar(0))).has_value());
    // 1900 lies before NearTheEarliestWritable in the date rows below.
    const QDateTime tooEarly = QDateTime::fromString(QStringLiteral("1900-01-01T00:00:00Z"), Qt::ISODate);
    EXPECT_FALSE(PropertyList::toBinary(tooEarly).has_value());
    EXPECT_EQ(log().count(QStringLiteral("PropertyList::toBinary")), 3);
}

TEST_F(PropertyListTest, ReadsPlainTextFormat)
{
    // The input covers a line comment, a nested block comment, and the escapes \n, \", \U with
    // four hex digits, and octal \101 for A. It also has an unquoted string with dots, dashes and
    // slashes, a trailing comma in a list, hex data split by a space, and a quoted key.
    const QByteArray text = R"(// settings of an older version
        {
            Name = "Line\none \"quoted\" \U00e9\101";
            Bare = com.example-1.5/x;
            /* nested */ List = (1, two, (), {}, );
            Data = <0fbd 77>;
            "Empty" = "";
        })";
    const PropertyList::Parsed parsed = PropertyList::parse(text);
    ASSERT_TRUE(parsed.error.isEmpty()) << qPrintable(parsed.error);
    EXPECT_EQ(parsed.format, PropertyListFormat::PlainText);
    // Plain text has no numbers or booleans, so 1 comes back as the string "1"; expectSameKinds
    // would fail on an integer here.
    const QVariantMap expected{
        {QStringLiteral("Name"), QStringLiteral("Line\none \"quoted\" \u00e9A")},
        {QStringLiteral("Bare"), QStringLiteral("com.example-1.5/x")},
        {QStringLiteral("List"),
         QVariantList{QStringLiteral("1"), QStringLiteral("two"), QVariantList{}, QVariantMap{}}},
        {QStringLiteral("Data"), QByteArray("\x0f\xbd\x77", 3)},
        {QStringLiteral("Empty"), QString()},
    };
    expectSameKinds(parsed.value, expected);
}

TEST_F(PropertyListTest, RefusesDamagedInputWithOneLogLine)
{
    // Valid output from both writers serves as the base for the truncated and too-large rows.
    const QByteArray validBinary = *PropertyList::toBinary(sampleOfEveryKind(false));
    const QByteArray validXml = *PropertyList::toXml(sampleOfEveryKind(true));
    std::vector<QByteArray> doubling; // each array holds the next one twice: 2^40 values from a few bytes
    // Array i refers to object i+1 twice, and the last pushed object ends the chain. Forty such
    // arrays describe 2^40 leaves in about 120 bytes, which the reader must refuse rather than
    // expand.
    for (int i = 0; i < 40; ++i)
        doubling.push_back(QByteArray("\xA2") + char(i + 1) + char(i + 1));
    doubling.push_back(QByteArray("\x10\x01"));
    // 200 nested XML arrays are refused with default limits, like the binary row of the same
    // depth; LimitsAllowWhatTheyBound accepts this depth once maxDepth is 200.
    QByteArray deepXml("<?xml version=\"1.0\"?><plist>");
    deepXml += QByteArray("<array>").repeated(200) + QByteArray("</array>").repeated(200) + "</plist>";

    struct Row
    {
        const char *name;
        QByteArray data;
        PropertyListLimits limits;
    };
    // Rows written {} use the default limits. Only tooLarge passes its own small limits, against
    // the full valid binary sample.
    const std::vector<Row> rows = {
        {"empty", QByteArray(), {}},
        {"truncatedBinary", validBinary.left(validBinary.size() - 5), {}},
        {"binaryHeaderOnly", QByteArray("bplist00"), {}},
        {"binaryCycle", assembleBinary({QByteArray("\xA1\x00", 2)}), {}},
        {"binaryReferenceOutOfRange", assembleBinary({QByteArray("\xA1\x05", 2)}), {}},
        {"binaryDoublingSharedArrays", assembleBinary(doubling), {}},
        {"binaryTooDeep", *PropertyList::toBinary(nestedLists(200)), {}},
        // The format library aborts on a key holding NUL, so such keys never reach it.
        {"binaryKeyWithNul",
         assembleBinary({QByteArray("\xD1\x01\x02", 3),
                         QByteArray("\x52"
                                    "a\x00",
                                    3),
                         QByteArray("\x10\x01", 2)}),
         {}},
        {"binaryUtf16KeyWithNul",
         assembleBinary({QByteArray("\xD1\x01\x02", 3), QByteArray("\x61\x00\x00", 3), QByteArray("\x10\x01", 2)}),
         {}},
        {"binaryKeyNotString",
         assembleBinary({QByteArray("\xD1\x01\x02", 3), QByteArray("\x10\x01", 2), QByteArray("\x10\x01", 2)}),
         {}},
        {"xmlKeyWithNulReference",
         QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a&#x00;</key><true/></dict></plist>"),
         {}},
        {"truncatedXml", validXml.left(validXml.size() / 2), {}},
        {"xmlTooDeep", deepXml, {}},
        {"plainTextUnterminated", QByteArray("{ a = (1, 2; }"), {}},
        {"plainTextTooDeep", QByteArray("(").repeated(300), {}},
        {"plainTextTrailingGarbage", QByteArray("{ a = b; } }"), {}},
        {"tooLarge", validBinary, PropertyListLimits{100, 128, 1000}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Clearing the log per row means the count of one covers this row alone, so a refusal that
        // logs twice or not at all fails.
        log().clear();
        log().expectWarning(QStringLiteral("PropertyList::fromData"));
        // fromData reports a refusal as an invalid QVariant; the reason goes only to the log.
        EXPECT_FALSE(PropertyList::fromData(row.data, row.limits).isValid());
        EXPECT_EQ(log().count(QStringLiteral("PropertyList::fromData")), 1);
    }
}

TEST_F(PropertyListTest, TopLevelKeysAgreeWithAFullParse)
{
    QVariantMap sample = sampleOfEveryKind(false);
    // Two extra keys: one longer than fifteen characters, and one with non-ASCII characters
    // including one outside the Basic Multilingual Plane. They give the key scan more key forms
    // than the sample's short ASCII keys.
    sample.insert(QStringLiteral("a key longer than fifteen characters"), true);
    sample.insert(QStringLiteral("Schl\u00fcssel \u20ac \U0001F600"), true); // written as UTF-16
    struct Row
    {
        const char *name;
        QByteArray data;
        PropertyListLimits limits;
    };
    // The rows include tops that are not dictionaries, damaged bytes, a cycle, a NUL key, and
    // input beyond size and depth limits. The scan must agree with parse on failure as well as
    // success.
    const std::vector<Row> rows = {
        {"binary", *PropertyList::toBinary(sample), {}},
        {"xml", *PropertyList::toXml(sampleOfEveryKind(true)), {}},
        {"plainText", QByteArray("{ Name = x; List = (1, 2); }"), {}},
        {"emptyBinaryDictionary", *PropertyList::toBinary(QVariantMap()), {}},
        {"binaryArray", *PropertyList::toBinary(QVariantList{qint64(1)}), {}},
        {"binaryString", *PropertyList::toBinary(QStringLiteral("x")), {}},
        {"truncatedBinary", PropertyList::toBinary(sample)->chopped(5), {}},
        {"binaryCycle", assembleBinary({QByteArray("\xD1\x01\x00", 3), QByteArray("\x51x", 2)}), {}},
        {"binaryKeyWithNul",
         assembleBinary({QByteArray("\xD1\x01\x02", 3),
                         QByteArray("\x52"
                                    "a\x00",
                                    3),
                         QByteArray("\x10\x01", 2)}),
         {}},
        {"binaryTooLarge", *PropertyList::toBinary(sample), PropertyListLimits{100, 128, 1000}},
        {"binaryTooDeep", *PropertyList::toBinary(QVariantMap{{QStringLiteral("a"), nestedLists(20)}}),
         PropertyListLimits{1 << 20, 10, 1000}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PropertyList::Parsed parsed = PropertyList::parse(row.data, row.limits);
        const platform::PropertyListTopLevelKeys top = platform::propertyListTopLevelKeys(row.data, row.limits);
        // Both must fail or succeed together and must name the same format.
        EXPECT_EQ(top.error.isEmpty(), parsed.error.isEmpty()) << qPrintable(top.error);
        EXPECT_EQ(top.format, parsed.format);
        // Keys are present exactly when the full parse yields a dictionary, so an array or string
        // on top, or a failed parse, gives none.
        ASSERT_EQ(top.keys.has_value(), parsed.value.typeId() == QMetaType::QVariantMap);
        if (top.keys) {
            // The scan's keys are sorted first, because QVariantMap::keys returns them sorted.
            QStringList keys = *top.keys;
            keys.sort();
            EXPECT_EQ(keys, parsed.value.toMap().keys());
        }
    }
}

TEST_F(PropertyListTest, LimitsAllowWhatTheyBound)
{
    // A well-formed dictionary built the same way as the failing rows shows that assembleBinary's
    // output reads back when nothing in it is wrong.
    const QByteArray keyed = assembleBinary({QByteArray("\xD1\x01\x02", 3),
                                             QByteArray("\x52"
                                                        "ab",
                                                        3),
                                             QByteArray("\x10\x01", 2)});
    EXPECT_EQ(PropertyList::fromData(keyed), QVariant(QVariantMap{{QStringLiteral("ab"), qint64(1)}}));

    // Raising maxDepth to 200 admits the 200-level nestings that the default limits refuse, in
    // binary, XML and plain text.
    PropertyListLimits limits;
    limits.maxDepth = 200;
    EXPECT_TRUE(PropertyList::fromData(*PropertyList::toBinary(nestedLists(200)), limits).isValid());
    EXPECT_TRUE(PropertyList::fromData(*PropertyList::toXml(nestedLists(200)), limits).isValid());
    EXPECT_TRUE(
        PropertyList::fromData(QByteArray("(").repeated(200) + QByteArray(")").repeated(200), limits).isValid());
}

/// One array of integers of every width and one dictionary of small lists, large as a settings file may hold them.
QVariantMap largeSettings(qint64 items)
{
    QVariantList numbers;
    numbers.reserve(items);
    for (qint64 i = 0; i < items; ++i)
        numbers.append(QVariant((i % 2 == 0 ? 1 : -1) * (i << (i % 4) * 8)));
    QVariantMap entries;
    // One entry per ten items, so 2000 entries for 20000 items. Each is a two-item list whose
    // string cycles through v0 to v6.
    for (qint64 i = 0; i < items / 10; ++i)
        entries.insert(QStringLiteral("entry %1").arg(i), QVariantList{i, QStringLiteral("v%1").arg(i % 7)});
    return {{QStringLiteral("ColorTypeKey"), qint64(1)},
            {QStringLiteral("Recent"), numbers},
            {QStringLiteral("Entries"), entries}};
}

TEST_F(PropertyListTest, LargeCollectionsReadBackWholeWithTheirLimitsKept)
{
    constexpr qint64 kItems = 20'000;
    const QVariantMap settings = largeSettings(kItems);
    // The last item of the long array nests two more levels, so a refusal must look at the very end.
    QVariantMap deepAtTheEnd = settings;
    QVariantList recent = settings.value(QStringLiteral("Recent")).toList();
    // Replacing the last number with [[1]] adds two levels only at the very end of Recent.
    recent.last() = nestedLists(2);
    deepAtTheEnd.insert(QStringLiteral("Recent"), recent);
    // The plain-text file holds only Recent: 20000 bare numbers, which read back as strings.
    QByteArray plainText("{ Recent = (");
    for (qint64 i = 0; i < kItems; ++i)
        plainText += (i == 0 ? " " : ", ") + QByteArray::number(i);
    plainText += " ); }";

    struct Row
    {
        const char *name;
        QByteArray data;
        QByteArray deep;
    };
    const Row rows[] = {
        {"binary", *PropertyList::toBinary(settings), *PropertyList::toBinary(deepAtTheEnd)},
        {"xml", *PropertyList::toXml(settings), *PropertyList::toXml(deepAtTheEnd)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PropertyList::Parsed parsed = PropertyList::parse(row.data);
        ASSERT_TRUE(parsed.error.isEmpty()) << qPrintable(parsed.error);
        const QVariantList numbers = parsed.value.toMap().value(QStringLiteral("Recent")).toList();
        ASSERT_EQ(numbers.size(), kItems);
        EXPECT_EQ(numbers.first().typeId(), QMetaType::LongLong);
        EXPECT_EQ(numbers.last().typeId(), QMetaType::LongLong);
        // Beyond the kind checks above, the whole parsed tree must equal the settings that were
        // written.
        EXPECT_TRUE(parsed.value == QVariant(settings));

        PropertyListLimits fewValues;
        // A maxValues equal to the item count must fail, because the file holds more values than
        // Recent's 20000 alone.
        fewValues.maxValues = kItems;
        EXPECT_TRUE(PropertyList::parse(row.data, fewValues).error.startsWith(QStringLiteral("more than")));
        PropertyListLimits shallow;
        shallow.maxDepth = 3; // the top, "Entries" and its lists
        EXPECT_TRUE(PropertyList::parse(row.data, shallow).error.isEmpty());
        // In the deep copy, the top, Recent, and the two added lists make four levels, past the
        // limit of 3; with default limits it parses.
        EXPECT_TRUE(PropertyList::parse(row.deep, shallow).error.startsWith(QStringLiteral("nested deeper")));
        EXPECT_TRUE(PropertyList::parse(row.deep).error.isEmpty());
    }

    const PropertyList::Parsed text = PropertyList::parse(plainText);
    ASSERT_TRUE(text.error.isEmpty()) << qPrintable(text.error);
    const QVariantList items = text.value.toMap().value(QStringLiteral("Recent")).toList();
    ASSERT_EQ(items.size(), kItems);
    // Plain-text numbers stay strings, so the last item is the text "19999".
    EXPECT_EQ(items.at(kItems - 1), QVariant(QString::number(kItems - 1)));
    PropertyListLimits fewValues;
    fewValues.maxValues = kItems;
    EXPECT_TRUE(PropertyList::parse(plainText, fewValues).error.startsWith(QStringLiteral("more than")));
}

TEST_F(PropertyListTest, PythonReadsBinaryOutput)
{
    const PythonResult python = runPythonOnData(
        *PropertyList::toBinary(sampleOfEveryKind(false)), home() + QStringLiteral("/sample.plist"),
        QStringLiteral("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                       "print(d['negative'], repr(d['real']), type(d['realWhole']).__name__, d['text'], "
                       "d['data'].hex(), d['date'].isoformat(), d['uid'].data, d['map']['inner'])"));
    ASSERT_TRUE(python.ok) << qPrintable(python.error);
    // plistlib prints the date without an offset: 1700000000250 ms reads as
    // 2023-11-14T22:13:20.250000. realWhole must come back as float, not int.
    EXPECT_EQ(python.lines.join(QLatin1Char('\n')),
              QStringLiteral("-7 0.33000001311302185 float h\u00e9llo \u2603 <&> 0001ff 2023-11-14T22:13:20.250000 "
                             "300 [2.5, False]"));
}

// Dates keep their milliseconds through our writer and reader and through Python's plistlib both ways, before 2001
// (where the value is negative) as after it, within the second before 2001 as near the ends of the writable range.
struct DateRow
{
    const char *name;
    const char *iso; // UTC, to the millisecond
};

// gtest calls PrintTo to show a parameter, so failures and listings name the row instead of
// dumping its bytes.
void PrintTo(const DateRow &row, std::ostream *os)
{
    *os << row.name;
}

const std::vector<DateRow> kDateRows = {
    {"UnixEpochWithFraction", "1970-01-01T00:00:00.123"},
    {"LastMillisecondBefore2001", "2000-12-31T23:59:59.999"},
    {"HalfASecondBefore2001", "2000-12-31T23:59:59.500"},
    {"FirstMillisecondOfTheLastSecondBefore2001", "2000-12-31T23:59:59.001"},
    {"Before2001", "1999-06-15T12:30:45.678"},
    {"NearTheEarliestWritable", "1932-12-14T00:00:00.250"},
    {"The2001Epoch", "2001-01-01T00:00:00.000"},
    {"FirstMillisecondOf2001", "2001-01-01T00:00:00.001"},
    {"After2001", "2023-11-14T22:13:20.877"},
    {"NearTheLatestWritable", "2069-01-18T23:59:59.999"},
};

class PropertyListDateTest : public InkoraFixture, public testing::WithParamInterface<DateRow>
{
};

TEST_P(PropertyListDateTest, DatesWithFractionsRoundTripExactly)
{
    // Appending Z reads the row's ISO text as UTC.
    const QDateTime date = QDateTime::fromString(QLatin1String(GetParam().iso) + QLatin1Char('Z'), Qt::ISODateWithMs);
    ASSERT_TRUE(date.isValid());
    const std::optional<QByteArray> ours = PropertyList::toBinary(QVariantList{date});
    ASSERT_TRUE(ours.has_value());
    const PropertyList::Parsed back = PropertyList::parse(*ours);
    ASSERT_TRUE(back.error.isEmpty()) << qPrintable(back.error);
    EXPECT_EQ(back.value.toList().value(0).toDateTime(), date)
        << qPrintable(back.value.toList().value(0).toDateTime().toString(Qt::ISODateWithMs));

    // plistlib reads what we wrote, and writes the date for our reader.
    const PythonResult python = runPythonOnData(
        *ours, home() + QStringLiteral("/date.plist"),
        QStringLiteral("import datetime,plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb'))[0]; "
                       "print(d.isoformat(timespec='microseconds')); "
                       "print(plistlib.dumps([datetime.datetime.fromisoformat('%1')], fmt=plistlib.FMT_BINARY).hex())")
            .arg(QLatin1String(GetParam().iso)));
    ASSERT_TRUE(python.ok) << qPrintable(python.error);
    ASSERT_EQ(python.lines.size(), 2);
    // plistlib prints microseconds, so the row's millisecond text gains three zeros: .123 is
    // expected as .123000.
    EXPECT_EQ(python.lines.at(0), QLatin1String(GetParam().iso) + QStringLiteral("000")) << "to the microsecond";
    // Python writes its binary output as one hex line, which is decoded before our reader parses
    // it.
    const PropertyList::Parsed theirs = PropertyList::parse(QByteArray::fromHex(python.lines.at(1).toLatin1()));
    ASSERT_TRUE(theirs.error.isEmpty()) << qPrintable(theirs.error);
    EXPECT_EQ(theirs.value.toList().value(0).toDateTime(), date)
        << qPrintable(theirs.value.toList().value(0).toDateTime().toString(Qt::ISODateWithMs));
}
// The name lambda gives each instantiated test its row's name.
INSTANTIATE_TEST_SUITE_P(All, PropertyListDateTest, testing::ValuesIn(kDateRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
