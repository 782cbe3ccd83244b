/*
 * Tests the pill model shared by arrows, rectangles, brushes and text. It covers tool type
 * decoding, gradient end points from the direction mask, equality and copying, moving and bounding
 * boxes, handle geometry, hit testing and drawing, resizing with a minimum size, and keyed
 * archiving. Most tests build a base pill with makePill, using red and blue and a thickness of 4;
 * subclasses are built directly. The archive tests go through roundTrip, which encodes with
 * KeyedArchiver and decodes through decodedPill after the archive classes are registered. They
 * also inspect the raw keys with the fixture's archivedObject and referenceOf.
 */
#include "objects/MRKOPill.h"

#include "objects/MRKOArrowPill.h"
#include "objects/MRKOBrushPill.h"
#include "objects/MRKORectanglePill.h"
#include "objects/MRKOTextPill.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "tests/objects/ObjectsFixture.h"

#include <QPainter>

namespace {

// The unit-sided path used to give pills a path or stroked path of known bounds.
platform::Path square(double x, double y, double size)
{
    platform::Path path;
    path.addRect(QRectF(x, y, size, size));
    return path;
}

} // namespace

class MRKOPillTest : public ObjectsFixture
{
protected:
    // direction fills the start-direction mask, and 4.0 is the thickness that the equality rows
    // perturb.
    static MRKOPill makePill(quint64 direction = 0) { return MRKOPill(2, red(), blue(), 0, direction, 4.0); }
};

TEST_F(MRKOPillTest, ToolGroupAndSubTypeComeFromTheToolType)
{
    struct Row
    {
        quint64 type;
        qint64 group;
        qint64 sub;
    };
    // Each row maps a tool type to the group and sub-type expected from it; for example, type 6
    // gives group 2, sub-type 1.
    for (const Row row : {Row{0, 0, 0}, Row{1, 1, 0}, Row{5, 1, 1}, Row{6, 2, 1}, Row{7, 3, 1}}) {
        MRKOPill pill;
        pill.setToolType(row.type);
        EXPECT_EQ(pill.toolGroup(), row.group) << row.type;
        EXPECT_EQ(pill.subType(), row.sub) << row.type;
    }
    MRKOPill arrow;
    arrow.setToolType(5);
    // Type 5 counts as an arrow kind and not as a rectangle kind.
    EXPECT_TRUE(arrow.toolKindIsArrow());
    EXPECT_FALSE(arrow.toolKindIsRectangle());
}

TEST_F(MRKOPillTest, GradientCornersFollowTheDirectionMask)
{
    const QRectF r(10, 20, 100, 50);
    struct Row
    {
        const char *name;
        quint64 mask;
        QPointF start;
        QPointF end;
    };
    // Bits are named by the row labels. For r = (10, 20, 100, 50), LeftBottom runs from (10, 20)
    // to (110, 70) and RightTop runs the other way. A lone Left bit or an empty mask yields (0, 0)
    // for both points.
    const Row rows[] = {
        {"LeftBottom", 8 | 4, {10, 20}, {110, 70}},
        {"LeftBottomTop", 8 | 4 | 2, {10, 20}, {110, 20}},
        {"RightTop", 16 | 2, {110, 70}, {10, 20}},
        {"LeftAlone", 8, {0, 0}, {0, 0}},
        {"None", 0, {0, 0}, {0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const MRKOPill pill = makePill(row.mask);
        EXPECT_EQ(pill.startPointWithRect(r), row.start);
        EXPECT_EQ(pill.endPointWithRect(r), row.end);
    }
}

TEST_F(MRKOPillTest, EqualityComparesSharedFieldsButNotDirectionOrPaths)
{
    MRKOPill a = makePill(8 | 4);
    MRKOPill b = makePill(16 | 2);
    b.setPath(square(0, 0, 5));
    // a and b differ only in direction mask and path, and equality ignores both.
    EXPECT_TRUE(a.isEqualToPill(&b));
    EXPECT_FALSE(a.isEqualToPill(nullptr));

    struct Row
    {
        const char *name;
        std::function<void(MRKOPill &)> change;
    };
    const Row rows[] = {
        {"ToolType", [](MRKOPill &p) { p.setToolType(6); }},
        {"ColorType", [](MRKOPill &p) { p.setColorType(1); }},
        {"Color1", [](MRKOPill &p) { p.setColor1(blue()); }},
        {"Color2", [](MRKOPill &p) { p.setColor2(red()); }},
        {"Thickness", [](MRKOPill &p) { p.setThickness(4.0000001); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MRKOPill changed = makePill();
        row.change(changed);
        EXPECT_FALSE(a.isEqualToPill(&changed));
    }

    // Without a colour a model equals nothing but itself.
    MRKOPill colourless = makePill();
    colourless.setColor2(QColor());
    MRKOPill twin = makePill();
    twin.setColor2(QColor());
    // Two pills whose second colour is invalid are not equal to each other, though each one is
    // equal to itself.
    EXPECT_FALSE(colourless.isEqualToPill(&twin));
    EXPECT_TRUE(colourless.isEqualToPill(&colourless));
}

TEST_F(MRKOPillTest, EqualityRefusesAnArgumentOfASuperclass)
{
    MRKOArrowPill arrow(1, {0, 0}, {10, 10}, red(), blue(), 0, 4.0, 0);
    const MRKOPill base(1, red(), blue(), 0, 0, 4.0);
    // Equality is not symmetric here: an arrow refuses a base pill, while the base pill accepts
    // the arrow.
    EXPECT_FALSE(arrow.isEqualToPill(&base));
    EXPECT_TRUE(base.isEqualToPill(&arrow));
    const MRKORectanglePill rectangle(1, QRectF(), red(), blue(), 0, 0, 4.0, false, false);
    EXPECT_FALSE(arrow.isEqualToPill(&rectangle));
}

TEST_F(MRKOPillTest, CopyIsIndependentAndOfTheSameKind)
{
    MRKORectanglePill original(2, QRectF(0, 0, 40, 20), red(), blue(), 1, 8 | 4, 4.0, false, false);
    original.createPaths();
    const std::shared_ptr<MRKOPill> copy = original.copy();
    // The copy keeps the rectangle subclass and the direction mask, even though equality does not
    // compare the mask.
    ASSERT_NE(dynamic_cast<MRKORectanglePill *>(copy.get()), nullptr);
    EXPECT_TRUE(original.isEqualToPill(copy.get()));
    EXPECT_EQ(copy->startDirection(), 8u | 4u);

    const platform::Path pathBefore = *copy->path();
    const platform::Path strokedBefore = *copy->strokedPath();
    original.moveOriginWithDelta({5, 5});
    original.setPath(square(1, 1, 1));
    // Moving the original and replacing its path leave the copy's paths as they were, so the copy
    // does not share them.
    EXPECT_EQ(*copy->path(), pathBefore);
    EXPECT_EQ(*copy->strokedPath(), strokedBefore);

    const MRKOPill pathless = makePill();
    // A pill without a path gives a copy without one.
    EXPECT_FALSE(pathless.copy()->path().has_value());
}

TEST_F(MRKOPillTest, MovingTranslatesBothPathsAndKeepsAMissingOneMissing)
{
    MRKOPill pill = makePill();
    pill.setStrokedPath(square(0, 0, 10));
    pill.moveOriginWithDelta({3, -2});
    // Only the stored path is moved: (0, 0, 10, 10) moved by (3, −2) becomes (3, −2, 10, 10). The
    // missing path stays missing.
    EXPECT_EQ(pill.strokedPath()->pathBoundingBox(), QRectF(3, -2, 10, 10));
    EXPECT_FALSE(pill.path().has_value());
}

TEST_F(MRKOPillTest, BoundingBoxesWithAndWithoutPaths)
{
    MRKOPill pill = makePill();
    EXPECT_EQ(pill.boundingBoxOfPath(), QRectF());
    EXPECT_EQ(pill.integralBoundingBoxOfStrokedPath(), QRectF());
    platform::Path fractional;
    fractional.addRect(QRectF(0.5, 1.25, 10, 3.5));
    pill.setStrokedPath(fractional);
    // (0.5, 1.25, 10, 3.5) spans x 0.5–10.5 and y 1.25–4.75. Rounded outward, these are 0–11 and
    // 1–5, which gives (0, 1, 11, 4).
    EXPECT_EQ(pill.integralBoundingBoxOfStrokedPath(), QRectF(0, 1, 11, 4));
    pill.setStrokedPath(platform::Path());
    // An empty stored path gives a null rect, the same as no path.
    EXPECT_EQ(pill.integralBoundingBoxOfStrokedPath(), QRectF());
}

TEST_F(MRKOPillTest, HandlesViewFrameAndItsInverse)
{
    const QRectF view = MRKOPill::handlesViewFrameWithRect(QRectF(100, 100, 50, 20));
    // The view frame grows the handle frame by 10 on every side, and the inverse shrinks it by the
    // same amount.
    EXPECT_EQ(view, QRectF(90, 90, 70, 40));
    EXPECT_EQ(MRKOPill::handlesFrameFromHandlesViewFrame(view), QRectF(100, 100, 50, 20));
}

TEST_F(MRKOPillTest, HandleCentresOnTheFrame)
{
    const QRectF f(10, 20, 100, 40);
    // Indices 1–3 lie on the maximum y edge (60), 4–5 on the middle (40) and 6–8 on the minimum y
    // edge (20). Indices 0 and 9 give (0, 0).
    const QPointF expected[] = {{0, 0},    {10, 60}, {60, 60}, {110, 60}, {10, 40},
                                {110, 40}, {10, 20}, {60, 20}, {110, 20}, {0, 0}};
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(MRKOPill::handlePoint(static_cast<MRKOPillHandle>(n), f), expected[n]) << n;
}

TEST_F(MRKOPillTest, HandleHitSquareIncludesMinimumEdgesOnly)
{
    const MRKOPill pill = makePill();
    const QPointF c(50, 50);
    // The hit square runs from 6 below to 6 above the centre, with the lower edges in and the
    // upper edges out: 44 is in, 56 is out and 55.9 is in.
    EXPECT_TRUE(pill.isHandleAtPoint(c, {44, 44}));
    EXPECT_FALSE(pill.isHandleAtPoint(c, {56, 50}));
    EXPECT_FALSE(pill.isHandleAtPoint(c, {50, 56}));
    EXPECT_TRUE(pill.isHandleAtPoint(c, {55.9, 55.9}));

    // In a 4×4 rect every handle square covers (2, 2), and LeftMiddle is the one returned.
    EXPECT_EQ(pill.handleAtPoint({2, 2}, QRectF(0, 0, 4, 4)), MRKOPillHandleLeftMiddle);
    EXPECT_EQ(pill.handleAtPoint({106, 60}, QRectF(0, 0, 100, 60)), MRKOPillHandleNone); // max edge excluded
    // TopRight is centred at (100, 60). At y = 54 the point sits on the square's minimum edge, so
    // it counts as a hit.
    EXPECT_EQ(pill.handleAtPoint({105.9, 54}, QRectF(0, 0, 100, 60)), MRKOPillHandleTopRight);
    EXPECT_EQ(pill.handleAtPoint({50, 30}, QRectF(0, 0, 100, 60)), MRKOPillHandleNone);
}

struct ResizeRow
{
    const char *name;
    double thickness;
    MRKOPillHandle handle;
    QPointF to;
    QRectF expected;
};

// Lets gtest print a row by its name alone.
void PrintTo(const ResizeRow &row, std::ostream *os)
{
    *os << row.name;
}

class MRKOPillResizeTest : public ObjectsFixture, public testing::WithParamInterface<ResizeRow>
{
};

TEST_P(MRKOPillResizeTest, BoxRuleKeepsTheSmallestSize)
{
    const ResizeRow &row = GetParam();
    MRKOPill pill(2, red(), blue(), 0, 0, row.thickness);
    // With thickness 3 the minimum side is 10, and with thickness 8 it is 16. Dragging BottomRight
    // to (80, 90) keeps x at 100 with width 10 and moves the bottom to 90 under a fixed top of
    // 140, so the height is 50.
    EXPECT_EQ(pill.resizeRect(QRectF(100, 100, 50, 40), row.handle, row.to), row.expected);
}

// The rect (100, 100, 50, 40): right edge 150, top edge 140.
INSTANTIATE_TEST_SUITE_P(
    All, MRKOPillResizeTest,
    testing::ValuesIn(std::vector<ResizeRow>{
        {"BottomRightToTheLeftKeepsXAtMinimumWidth", 3.0, MRKOPillHandleBottomRight, {80, 90}, {100, 90, 10, 50}},
        {"TopLeftBelowTheBottomGivesMinimumHeight", 3.0, MRKOPillHandleTopLeft, {90, 80}, {90, 100, 60, 10}},
        {"ThickLineRaisesTheMinimum", 8.0, MRKOPillHandleRightMiddle, {105, 120}, {100, 100, 16, 40}},
        {"LeftEdgeClampsAgainstTheRight", 3.0, MRKOPillHandleLeftMiddle, {149, 120}, {140, 100, 10, 40}},
        {"LeftEdgeFollowsThePointer", 3.0, MRKOPillHandleBottomLeft, {60, 70}, {60, 70, 90, 70}},
        {"BottomClampReturnsAtOnce", 3.0, MRKOPillHandleBottomMiddle, {120, 139}, {100, 130, 50, 10}},
        {"TopMiddleMovesOnlyTheTop", 3.0, MRKOPillHandleTopMiddle, {0, 200}, {100, 100, 50, 100}},
        {"NoHandleKeepsTheRect", 3.0, MRKOPillHandleNone, {0, 0}, {100, 100, 50, 40}},
    }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MRKOPillTest, HandlesAreDrawnOnTheFrameOfTheViewBounds)
{
    const MRKOPill pill = makePill();
    const QRectF area(0, 0, 70, 40);
    const QImage image = render(area, [&](QPainter &painter) {
        // The view frame (90, 90, 70, 40) maps back to handles at (100, 100, 50, 20). These are
        // drawn in view-local points at (10, 10, 50, 20).
        const inkora::HandlesSurface view{QRectF(90, 90, 70, 40), 1.0, &painter};
        pill.drawHandlesInView(&view);
    });
    // White centres at the corners and mid-edges of (10, 10, 50, 20), nothing in the middle.
    for (QPointF p : {QPointF(10, 10), QPointF(35, 30), QPointF(60, 20), QPointF(60, 30)})
        EXPECT_EQ(colorAt(image, area, p), QColor(Qt::white)) << p.x() << ", " << p.y();
    EXPECT_EQ(colorAt(image, area, {22.5, 20}).alpha(), 0);
    pill.drawHandlesInView(nullptr); // no view: nothing to draw on
}

namespace {

// An arrow archive written by hand, with only the keys given.
class PartialArrow final : public platform::Archivable
{
public:
    // The archive claims to be an arrow but writes only four keys. Every other field therefore
    // decodes from an absent key.
    QString archiveClassName() const override { return QStringLiteral("MRKOArrowPill"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override
    {
        coder.encodeInt(1, QStringLiteral("toolType"));
        coder.encodePoint({0, 0}, QStringLiteral("startPoint"));
        coder.encodePoint({100, 0}, QStringLiteral("endPoint"));
        coder.encodeInt(1, QStringLiteral("arrowStyle"));
    }
};

std::shared_ptr<MRKOPill> decodedPill(const QByteArray &data)
{
    // Registration comes before each decode, so the archive's class names can be resolved to pill
    // types.
    MRKOPill::registerArchiveClasses();
    return platform::KeyedUnarchiver::unarchivedObjectOfClass<MRKOPill>(QStringLiteral("MRKOPill"), data);
}

std::shared_ptr<MRKOPill> roundTrip(const MRKOPill &pill, QByteArray *archive = nullptr)
{
    // Returns null when encoding fails; otherwise it hands the raw bytes back through archive when
    // asked.
    const std::optional<QByteArray> data = platform::KeyedArchiver::archivedData(pill);
    if (!data)
        return nullptr;
    if (archive)
        *archive = *data;
    return decodedPill(*data);
}

} // namespace

TEST_F(MRKOPillTest, EveryKindSurvivesTheArchiveWithItsClassAndFields)
{
    MRKOArrowPill arrow(1, {10.25, 20}, {200, -30.5}, red(), blue(), 0, 3.5, 2);
    arrow.setInvert(true);
    arrow.setRoundedTip(true);
    arrow.setUseConstantHeadSize(true);
    arrow.setConstantHeadSize(42);
    arrow.setToolThickness(4);
    arrow.setArcArrowClockwise(true);
    arrow.setStartDirection(16 | 2);
    MRKORectanglePill ellipse(6, {1, 2, 30, 40}, red(), QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.4f), 1, 8 | 4, 2.0, true,
                              true);
    MRKOBrushPill brush;
    brush.setColor1(red());
    brush.setColor2(blue());
    MRKOTextPill text;
    text.setColor1(blue());
    text.setColor2(blue());
    text.setBackgroundColor(inkora::SrgbColor(0, 0, 0, 0.5)); // a text without one never compares equal
    const MRKOPill base(2, red(), blue(), 1, 4, 7.0);

    const std::vector<std::pair<const char *, MRKOPill *>> rows = {
        {"MRKOArrowPill", &arrow},
        {"MRKORectanglePill", &ellipse},
        {"MRKOBrushPill", &brush},
        {"MRKOTextPill", &text},
        {"MRKOPill", const_cast<MRKOPill *>(&base)},
    };
    for (const auto &[className, pill] : rows) {
        SCOPED_TRACE(className);
        // Paths are built before encoding, so the comparison of path presence after decoding means
        // something.
        pill->createPaths();
        const std::shared_ptr<MRKOPill> decoded = roundTrip(*pill);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->archiveClassName(), QString::fromLatin1(className));
        // Equality is checked in both directions because it is not symmetric across classes.
        EXPECT_TRUE(decoded->isEqualToPill(pill));
        EXPECT_TRUE(pill->isEqualToPill(decoded.get()));
        EXPECT_EQ(decoded->startDirection(), pill->startDirection());
        EXPECT_EQ(decoded->path().has_value(), pill->path().has_value());
    }
    // Cubic-only geometry comes back exactly.
    const std::shared_ptr<MRKOPill> decodedEllipse = roundTrip(ellipse);
    EXPECT_EQ(*decodedEllipse->path(), *ellipse.path());
    EXPECT_EQ(*decodedEllipse->strokedPath(), *ellipse.strokedPath());
}

TEST_F(MRKOPillTest, ArchiveWritesTheSharedKeysAndNoKeysForMissingOrEmptyPaths)
{
    MRKOPill pill = makePill(8 | 2);
    QByteArray archive;
    ASSERT_TRUE(roundTrip(pill, &archive));
    QVariantMap keyed = archivedObject(archive, QStringLiteral("MRKOPill"));
    QStringList keys = keyed.keys();
    keys.sort();
    EXPECT_EQ(keys,
              (QStringList{"$class", "color1", "color2", "colorType", "startDirection", "thickness", "toolType"}));
    // The mask 8 | 2 is written as the integer 10.
    EXPECT_EQ(keyed.value(QStringLiteral("startDirection")).toLongLong(), 10);
    // The reference to color1 is lower than the one to color2.
    EXPECT_LT(referenceOf(keyed, QStringLiteral("color1")), referenceOf(keyed, QStringLiteral("color2")));

    pill.setPath(platform::Path());
    pill.setStrokedPath(square(0, 0, 3));
    const std::shared_ptr<MRKOPill> decoded = roundTrip(pill, &archive);
    keyed = archivedObject(archive, QStringLiteral("MRKOPill"));
    // An empty path writes no path key, and the decoded pill has no path, while the stroked path
    // survives.
    EXPECT_FALSE(keyed.contains(QStringLiteral("path")));
    EXPECT_GT(referenceOf(keyed, QStringLiteral("strokedPath")), referenceOf(keyed, QStringLiteral("color2")));
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->path().has_value());
    EXPECT_EQ(*decoded->strokedPath(), square(0, 0, 3));
}

TEST_F(MRKOPillTest, ArrowArchiveHoldsItsKeysAndAMissingHeadRatioReadsZero)
{
    QByteArray archive;
    ASSERT_TRUE(roundTrip(MRKOArrowPill(1, {0, 0}, {1, 1}, red(), blue(), 0, 2, 0), &archive));
    QStringList keys = archivedObject(archive, QStringLiteral("MRKOArrowPill")).keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"$class", "arcArrowClockwise", "arrowStyle", "color1", "color2", "colorType",
                                 "constantHeadSize", "endPoint", "headRatio", "invert", "roundedEnds", "roundedTip",
                                 "startDirection", "startPoint", "thickness", "toolThickness", "toolType",
                                 "useConstantHeadSize", "useConstantWidth"}));

    const std::optional<QByteArray> partial = platform::KeyedArchiver::archivedData(PartialArrow());
    ASSERT_TRUE(partial);
    const auto arrow = std::dynamic_pointer_cast<MRKOArrowPill>(decodedPill(*partial));
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->headRatio(), 0.0); // not the new arrow's 0.33
    EXPECT_EQ(arrow->constantHeadSize(), 0.0);
    EXPECT_FALSE(arrow->color1().isValid());
    EXPECT_FALSE(arrow->path().has_value());
    EXPECT_EQ(arrow->endPoint(), QPointF(100, 0));
    arrow->createPaths();
    // With head ratio and head size both 0, the built stroke does not fill (50, 0.5).
    EXPECT_FALSE(fills(*arrow->strokedPath(), {50, 0.5})); // a head of length 0 shows nothing
}

TEST_F(MRKOPillTest, TextModelDecodesWithToolTypeThree)
{
    MRKOTextPill text;
    text.setToolType(1);
    const std::shared_ptr<MRKOPill> decoded = roundTrip(text);
    ASSERT_TRUE(decoded);
    // A text pill decodes with tool type 3 whatever type it was given before encoding.
    EXPECT_EQ(decoded->toolType(), 3u);
}

TEST_F(MRKOPillTest, ArchiveOfAnotherClassIsRefused)
{
    const std::optional<QByteArray> data = platform::KeyedArchiver::archivedData(makePill());
    ASSERT_TRUE(data);
    MRKOPill::registerArchiveClasses();
    // Asking for an arrow from a base pill's archive logs a warning naming MRKOPill and returns
    // null.
    log().expectWarning(QStringLiteral("MRKOPill"));
    EXPECT_EQ(platform::KeyedUnarchiver::unarchivedObjectOfClass<MRKOPill>(QStringLiteral("MRKOArrowPill"), *data),
              nullptr);
}
