/*
 * Stores and rebuilds fonts by PostScript name by bridging QFont and fontconfig. postScriptName
 * asks fontconfig for the face matching the family and style a font actually resolved to.
 * fontWithPostScriptName goes the other way: it looks up that name's family and style and asks the
 * Qt font database for the face. The default font is one such name under a single defaults key,
 * read back at 14 points. Weights move between Qt's 100-900 scale and the 0-15 scale through one
 * table, and names starting with "." stand for the system family.
 */
#include "objects/MRKOFontUtils.h"

#include "foundation/InkoraLog.h"
#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <array>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <mutex>

namespace {

const QString kDefaultFontKey = QStringLiteral("DefaultFont");
// Used wherever a size is zero or negative, and as the size of the stored default font.
constexpr double kDefaultFontSize = 14.0;

// Qt weights at the steps of the 0-15 scale.
constexpr std::array<int, 16> kQtWeights = {100, 100, 200, 300, 350, 400, 500, 500,
                                            600, 700, 800, 900, 900, 900, 900, 900};

// These deleters let unique_ptr own fontconfig patterns, object sets and font sets, so each is
// destroyed on every path out of the lookups below.
struct FcPatternDeleter
{
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
struct FcFontSetDeleter
{
    void operator()(FcFontSet *s) const { FcFontSetDestroy(s); }
};
struct FcObjectSetDeleter
{
    void operator()(FcObjectSet *s) const { FcObjectSetDestroy(s); }
};

// Returns the first string value of a pattern property, or an empty string when the property is
// missing. The text is copied into a QString before the owning pattern or set can be destroyed.
QString fcString(FcPattern *pattern, const char *object)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

// The family and style of the installed font with that PostScript name.
std::optional<std::pair<QString, QString>> familyAndStyleOfPostScriptName(const QString &name)
{
    // An empty name gives none without querying fontconfig.
    if (name.isEmpty())
        return std::nullopt;
    const QByteArray utf8 = name.toUtf8();
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8 *>(utf8.constData()));
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, FC_STYLE, nullptr));
    // Lists the installed faces whose PostScript name matches, carrying only family and style;
    // when several match, the first listed is taken.
    std::unique_ptr<FcFontSet, FcFontSetDeleter> set(FcFontList(nullptr, pattern.get(), objects.get()));
    if (!set || set->nfont == 0)
        return std::nullopt;
    return std::make_pair(fcString(set->fonts[0], FC_FAMILY), fcString(set->fonts[0], FC_STYLE));
}

} // namespace

// Each pair holds the same name twice, as family and localized name, and private families are left
// out. call_once makes concurrent callers wait until the first caller has filled the list, so the
// worker and the main thread see one complete list.
const std::vector<std::pair<QString, QString>> &MRKOFontUtils::fontFamilies()
{
    // Never destroyed: a background listing may still be filling it while the process exits.
    static std::once_flag once;
    static auto *families = new std::vector<std::pair<QString, QString>>;
    std::call_once(once, [] {
        for (const QString &family : QFontDatabase::families()) {
            if (!QFontDatabase::isPrivateFamily(family))
                families->emplace_back(family, family);
        }
    });
    return *families;
}

void MRKOFontUtils::writeToDefaultFont(const QFont &font)
{
    // The font is stored as a PostScript name so that defaultFont can rebuild the exact face;
    // synchronize follows each change.
    MRKOUtils::userDefaults().setObject(postScriptName(font), kDefaultFontKey);
    MRKOUtils::userDefaults().synchronize();
}

void MRKOFontUtils::removeDefaultFontFromDefaults()
{
    MRKOUtils::userDefaults().removeObjectForKey(kDefaultFontKey);
    MRKOUtils::userDefaults().synchronize();
}

std::optional<QFont> MRKOFontUtils::defaultFont()
{
    const QString name = MRKOUtils::userDefaults().stringForKey(kDefaultFontKey);
    // An absent key or an empty string gives none. A stored name that matches no installed face
    // also gives none, through fontWithPostScriptName.
    if (name.isEmpty())
        return std::nullopt;
    return fontWithPostScriptName(name, kDefaultFontSize);
}

QString MRKOFontUtils::systemFontName()
{
    // The family is computed once per process, so later changes to the system font are not seen
    // here.
    static const QString name = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return name;
}

QFont MRKOFontUtils::systemFontOfSize(double size)
{
    QFont font(systemFontName());
    // A zero or negative size falls back to 14 points, e.g. systemFontOfSize(0) gives the system
    // family at 14.
    font.setPointSizeF(size > 0 ? size : kDefaultFontSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QFont MRKOFontUtils::fontWithFamilyName(const QString &family, double size)
{
    // An empty or unknown family gives the system font rather than letting Qt substitute some
    // other family.
    if (family.isEmpty() || !QFontDatabase::hasFamily(family))
        return systemFontOfSize(size);
    QFont font(family);
    font.setPointSizeF(size > 0 ? size : kDefaultFontSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QFont MRKOFontUtils::fontWithName(const QString &name, double size, quint64 traits, qint64 weight)
{
    if (name.size() >= 2 && name.startsWith(QLatin1Char('.'))) {
        QFont font = systemFontOfSize(size);
        // The bold trait lifts any weight below 9 to 9. For example, traits 2 with weight 5 gives
        // step 9, which is Qt weight 700; italic comes from trait bit 1 alone.
        font.setWeight(QFont::Weight(qtWeightForWeight((traits & kBoldTrait) && weight < 9 ? 9 : weight)));
        font.setItalic(traits & kItalicTrait);
        return font;
    }
    return fontWithPostScriptName(name, size).value_or(systemFontOfSize(size));
}

QFont MRKOFontUtils::fontWithName(const QString &name, double size)
{
    // Here a dot name always gives the plain regular system font; traits and weight are not
    // considered.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('.')))
        return systemFontOfSize(size);
    return fontWithPostScriptName(name, size).value_or(systemFontOfSize(size));
}

std::optional<QFont> MRKOFontUtils::fontWithPostScriptName(const QString &name, double size)
{
    const auto familyAndStyle = familyAndStyleOfPostScriptName(name);
    if (!familyAndStyle)
        return std::nullopt;
    // The font database builds the face by family and style at 12 points, and that size is
    // replaced right after by the requested size or 14.
    QFont font = QFontDatabase::font(familyAndStyle->first, familyAndStyle->second, 12);
    font.setPointSizeF(size > 0 ? size : kDefaultFontSize);
    return font;
}

QFont MRKOFontUtils::fontWithNewSize(const QFont &font, double size)
{
    const QString name = postScriptName(font);
    // kind is used only by the log line: 1 for names containing the system UI name, 2 for other
    // dot names and 3 for the rest. Case 1 goes through fontWithName, which turns a dot name into
    // the plain system font.
    qint64 kind = 3;
    QFont sized;
    if (name.contains(QStringLiteral(".AppleSystemUIFont"))) {
        kind = 1;
        sized = fontWithName(name, size);
    } else if (name.size() >= 2 && name.startsWith(QLatin1Char('.'))) {
        kind = 2;
        sized = systemFontOfSize(size);
    } else {
        sized = fontWithName(name, size);
    }
    qCDebug(lcObjects).noquote() << QStringLiteral("%1 font %2 newf %3").arg(kind).arg(name, postScriptName(sized));
    return sized;
}

QString MRKOFontUtils::postScriptName(const QFont &font)
{
    // QFontInfo gives the family and style the font really resolved to, not the ones requested, so
    // the lookup names the face that is drawn.
    const QFontInfo info(font);
    const QByteArray family = info.family().toUtf8();
    const QByteArray style = info.styleName().toUtf8();
    std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    if (!style.isEmpty())
        FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8 *>(style.constData()));
    std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(
        FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FAMILY, FC_STYLE, nullptr));
    std::unique_ptr<FcFontSet, FcFontSetDeleter> set(FcFontList(nullptr, pattern.get(), objects.get()));
    if (set && set->nfont > 0) {
        // A face may list other families and styles besides its own ("DejaVu Sans Condensed" is also "DejaVu Sans",
        // style "Book"): the face whose own family and style these are wins.
        FcPattern *best = set->fonts[0];
        int bestScore = -1;
        for (int i = 0; i < set->nfont; ++i) {
            // A matching style scores 2 and a matching family scores 1, so the right style beats
            // the right family alone. Only a strictly higher score replaces the best face, so on a
            // tie the earlier face stays: scores 1, 3, 3 pick the second face.
            const int score = (fcString(set->fonts[i], FC_STYLE) == info.styleName() ? 2 : 0) +
                              (fcString(set->fonts[i], FC_FAMILY) == info.family() ? 1 : 0);
            if (score > bestScore) {
                best = set->fonts[i];
                bestScore = score;
            }
        }
        return fcString(best, FC_POSTSCRIPT_NAME);
    }
    // A face the font database made up (a synthesised bold) has no file of its own: name it after the family.
    QString name = info.family();
    name.remove(QLatin1Char(' '));
    // Example: family "Noto Sans" with style "Semi Bold" gives "NotoSans-SemiBold", and with no
    // style it gives just "NotoSans".
    return style.isEmpty() ? name : name + QLatin1Char('-') + info.styleName().remove(QLatin1Char(' '));
}

QString MRKOFontUtils::faceName(const QFont &font)
{
    const QString style = QFontInfo(font).styleName();
    // When the resolved font reports no style name, this falls back to Qt's style string built
    // from weight and slant.
    return style.isEmpty() ? QFontDatabase::styleString(font) : style;
}

quint64 MRKOFontUtils::traitsOfFont(const QFont &font)
{
    const QFontInfo info(font);
    quint64 traits = 0;
    if (info.italic())
        traits |= kItalicTrait;
    // Any resolved weight at or above Qt's Bold sets the bold bit, so Qt weights 800 and 900 count
    // as bold as well.
    if (info.weight() >= QFont::Bold)
        traits |= kBoldTrait;
    return traits;
}

qint64 MRKOFontUtils::weightOfFont(const QFont &font)
{
    const int weight = QFontInfo(font).weight();
    qint64 best = kRegularWeight;
    int bestDistance = 1000;
    // Finds the table step nearest to the resolved Qt weight. On a tie the earlier step stays,
    // unless the later step is 5 or 9. For example, Qt 375 is 25 from step 4 (350) and from step 5
    // (400) and gives 5; Qt 650 gives 9; Qt 500 gives 6, since steps 6 and 7 are both exact.
    for (qint64 i = 0; i < qint64(kQtWeights.size()); ++i) {
        const int distance = std::abs(kQtWeights[size_t(i)] - weight);
        // The regular and bold steps win ties, as they are the ones fonts name.
        if (distance < bestDistance || (distance == bestDistance && (i == 5 || i == 9))) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int MRKOFontUtils::qtWeightForWeight(qint64 weight)
{
    // Out-of-range weights are clamped to 0-15, so -3 gives Qt 100 and 20 gives 900.
    return kQtWeights[size_t(std::clamp<qint64>(weight, 0, 15))];
}

bool MRKOFontUtils::isEmojiFont(const QFont &font)
{
    // The match is on the family name only, case-insensitively.
    return font.family().contains(QLatin1String("Color Emoji"), Qt::CaseInsensitive);
}

QFont MRKOFontUtils::fontWithSize(const QFont &font, double size)
{
    // Unlike fontWithNewSize, this keeps the face exactly as it is and changes only the point
    // size.
    QFont copy = font;
    copy.setPointSizeF(size);
    return copy;
}
