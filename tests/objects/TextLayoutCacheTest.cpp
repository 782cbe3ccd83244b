#include "objects/TextLayoutCache.h"

#include "objects/TextLayout.h"
#include "tests/objects/ObjectsFixture.h"

namespace {

using inkora::TextLayout;

QFont dejaVu(double size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(size);
    return font;
}

// Point for point, not within a tolerance: a reused layout must draw the very pixels a new one draws.
bool sameElements(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element x = a.elementAt(i), y = b.elementAt(i);
        if (x.type != y.type || x.x != y.x || x.y != y.y)
            return false;
    }
    return true;
}

struct LayoutCase
{
    const char *name;
    inkora::AttributedString string;
    double width;
};

class TextLayoutCacheTest : public ObjectsFixture
{
protected:
    static void expectSameAsNew(const TextLayout &cached, const LayoutCase &c)
    {
        SCOPED_TRACE(c.name);
        const TextLayout fresh(c.string, c.width);
        const QRectF fit(3, 7, 400, 300);
        EXPECT_EQ(cached.usedSize(), fresh.usedSize());
        EXPECT_EQ(cached.numberOfLines(), fresh.numberOfLines());
        EXPECT_EQ(cached.wrappedString(), fresh.wrappedString());
        EXPECT_TRUE(sameElements(cached.outlineInFitRect(fit), fresh.outlineInFitRect(fit)));
    }
};

} // namespace

// Texts that differ only in size, width, alignment or line breaks each get their own layout, the one a new layout
// would be, also when asked for again after the others.
TEST_F(TextLayoutCacheTest, GivesEveryTextTheLayoutANewOneWouldBe)
{
    const QString wraps = QStringLiteral("a line long enough to wrap in a narrow box");
    const std::vector<LayoutCase> cases = {
        {"Placeholder", {QStringLiteral("Type here"), dejaVu(37.3), 0}, 0},
        {"PlaceholderOneStepSmaller", {QStringLiteral("Type here"), dejaVu(37.2), 0}, 0},
        {"Unwrapped", {wraps, dejaVu(20), 0}, 0},
        {"WrappedInANarrowBox", {wraps, dejaVu(20), 0}, 120},
        {"CentredLines", {QStringLiteral("two\nlines"), dejaVu(12.5), 2}, 0},
        {"RightAlignedLines", {QStringLiteral("two\nlines"), dejaVu(12.5), 1}, 0},
        {"WithEmoji", {QStringLiteral("emoji \U0001F600 text"), dejaVu(30), 0}, 0},
    };
    inkora::TextLayoutCache cache;
    for (const LayoutCase &c : cases)
        expectSameAsNew(cache.layout(c.string, c.width), c);
    EXPECT_EQ(cache.size(), cases.size());
    for (const LayoutCase &c : cases)
        expectSameAsNew(cache.layout(c.string, c.width), c);
    EXPECT_EQ(cache.size(), cases.size());
}

// Texts count as the same when their fonts match in family, weight, slant and size; capitals asked for still change
// the layout, so the cache does not take one for the other.
TEST_F(TextLayoutCacheTest, AFontAskedForDifferentlyGetsItsOwnLayout)
{
    QFont capitals = dejaVu(40);
    capitals.setCapitalization(QFont::AllUppercase);
    const inkora::AttributedString plain(QStringLiteral("Type here"), dejaVu(40), 0);
    const inkora::AttributedString wide(QStringLiteral("Type here"), capitals, 0);
    ASSERT_EQ(plain, wide);
    ASSERT_NE(TextLayout(plain).usedSize(), TextLayout(wide).usedSize());

    inkora::TextLayoutCache cache;
    (void)cache.layout(plain);
    EXPECT_EQ(cache.layout(wide).usedSize(), TextLayout(wide).usedSize());
    EXPECT_EQ(cache.layout(plain).usedSize(), TextLayout(plain).usedSize());
}

TEST_F(TextLayoutCacheTest, AFullCacheLetsGoOfTheLeastRecentlyUsed)
{
    const auto at = [](double size) { return inkora::AttributedString(QStringLiteral("Type here"), dejaVu(size), 0); };
    inkora::TextLayoutCache cache(2);
    const TextLayout *first = &cache.layout(at(10));
    (void)cache.layout(at(11));
    (void)cache.layout(at(10)); // used again: now the newest
    (void)cache.layout(at(12));

    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(cache.holds(at(10)));
    EXPECT_FALSE(cache.holds(at(11)));
    EXPECT_TRUE(cache.holds(at(12)));
    EXPECT_EQ(&cache.layout(at(10)), first);
    EXPECT_FALSE(cache.holds(at(10), 50)) << "another width is another layout";
}
