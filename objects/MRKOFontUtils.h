#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

/// Font helpers shared by text objects, the editor and the font menus. Sizes are points; a font is a QFont whose
/// point size is set. Weights use the 0-15 scale (regular 5, bold 9); traits are bits (italic 1, bold 2).
class MRKOFontUtils
{
public:
    static constexpr quint64 kItalicTrait = 1;
    static constexpr quint64 kBoldTrait = 2;
    static constexpr qint64 kRegularWeight = 5;

    /// Every available family with its localized name, listed once per process.
    [[nodiscard]] static const std::vector<std::pair<QString, QString>> &fontFamilies();
    /// Stores the font's PostScript name under "DefaultFont".
    static void writeToDefaultFont(const QFont &font);
    static void removeDefaultFontFromDefaults();
    /// The font named by "DefaultFont" at 14 points; none when the key is absent or names no installed font.
    [[nodiscard]] static std::optional<QFont> defaultFont();
    /// The name of the system font's family: the "System" entry of the family menu.
    [[nodiscard]] static QString systemFontName();
    /// The regular system font.
    [[nodiscard]] static QFont systemFontOfSize(double size);
    /// The family's regular, upright face; the system font when the family is not installed.
    [[nodiscard]] static QFont fontWithFamilyName(const QString &family, double size);
    /// The font of that PostScript name; a name beginning with "." stands for the system family with the traits
    /// and weight. The system font of the size when no such font exists.
    [[nodiscard]] static QFont fontWithName(const QString &name, double size, quint64 traits, qint64 weight);
    [[nodiscard]] static QFont fontWithName(const QString &name, double size);
    /// The installed font whose PostScript name this is; none when there is none.
    [[nodiscard]] static std::optional<QFont> fontWithPostScriptName(const QString &name, double size);

    [[nodiscard]] static QString postScriptName(const QFont &font);
    /// The face (style) name of the font as the font database lists it.
    [[nodiscard]] static QString faceName(const QFont &font);
    [[nodiscard]] static quint64 traitsOfFont(const QFont &font);
    [[nodiscard]] static qint64 weightOfFont(const QFont &font);
    [[nodiscard]] static int qtWeightForWeight(qint64 weight);
    /// Whether the font is the colour emoji font.
    [[nodiscard]] static bool isEmojiFont(const QFont &font);
    /// The font made again by its PostScript name at the size: a name of the system family (beginning with ".")
    /// gives the system font; the system font when no such font exists. Logs which case it took.
    [[nodiscard]] static QFont fontWithNewSize(const QFont &font, double size);
    /// A copy of the font at another size.
    [[nodiscard]] static QFont fontWithSize(const QFont &font, double size);
};
