/*
 * Produces the texts of numeral badges from one shared controller: ten optional custom texts for
 * the fixed badges, a running counter, and two numeral formats, one for counter badges and one
 * ("static") for the fixed badges. The constructor loads the custom texts from user defaults under
 * the keys "TextBadge0" to "TextBadge9". The two formats stay 0 (decimal) until
 * updateNumeralFormat reads them. Every number becomes text through stringWithNumber, which picks
 * decimal, Roman or letter form by format.
 */
#include "objects/MRKOTextBadgeController.h"

#include "foundation/MRKOUtils.h"
#include "platform/Defaults.h"

#include <utility>

namespace {

const QString kNumeralFormatKey = QStringLiteral("BadgeNumeralFormat");
const QString kStaticNumeralFormatKey = QStringLiteral("BadgeStaticNumeralFormat");
// The size of m_strings; every index-taking method ignores or rejects indexes outside 0 to 9.
constexpr qint64 kFixedBadges = 10;

} // namespace

MRKOTextBadgeController &MRKOTextBadgeController::textBadgeController()
{
    // A function-local static, built on the first call and shared by every caller after it.
    static MRKOTextBadgeController shared;
    return shared;
}

MRKOTextBadgeController::MRKOTextBadgeController()
{
    // Only the custom texts load here; the numeral formats keep their zero defaults.
    for (qint64 i = 0; i < kFixedBadges; ++i)
        updateStringForTextBadgeIndex(i);
    for (QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        m_alphabet.append(QString(c));
}

void MRKOTextBadgeController::updateStringForTextBadgeIndex(qint64 index)
{
    const QVariant stored = MRKOUtils::userDefaults().objectForKey(keyWithTextBadgeIndex(index));
    // Only a stored string becomes a custom text; an absent key or any other stored type clears
    // the slot to none.
    updateStringForTextBadgeIndex(
        stored.typeId() == QMetaType::QString ? std::optional<QString>(stored.toString()) : std::nullopt, index);
}

void MRKOTextBadgeController::updateStringForTextBadgeIndex(const std::optional<QString> &string, qint64 index)
{
    if (index < 0 || index >= kFixedBadges)
        return;
    m_strings[size_t(index)] = string;
}

QString MRKOTextBadgeController::keyWithTextBadgeIndex(qint64 index)
{
    // For example, index 3 gives "TextBadge3".
    return QStringLiteral("TextBadge%1").arg(index);
}

std::optional<QString> MRKOTextBadgeController::stringWithTextBadgeIndex(qint64 index) const
{
    if (index < 0 || index >= kFixedBadges)
        return std::nullopt;
    return m_strings[size_t(index)];
}

QString MRKOTextBadgeController::effectiveStringWithTextBadgeIndex(qint64 index) const
{
    // For example, index 0 with no custom text and a Roman static format gives number 1, so "I".
    return stringWithTextBadgeIndex(index).value_or(stringOfNumber(index));
}

QString MRKOTextBadgeController::stringOfNumber(qint64 index) const
{
    // Badges count from 1, so index 4 shows 5. An index out of range gives 0, which shows "0" in
    // decimal and an empty string in Roman.
    const quint64 number = index >= 0 && index < kFixedBadges ? quint64(index + 1) : 0;
    return stringWithNumber(number, m_staticNumeralFormat);
}

QString MRKOTextBadgeController::stringByIncrementingCounter()
{
    // The counter starts at 0, so the first call gives 1. With the letter format, 1 gives "A" and
    // 27 wraps back to "A".
    ++m_counter;
    return stringWithNumber(m_counter, m_numeralFormat);
}

QString MRKOTextBadgeController::stringByDecrementingCounter()
{
    // The counter never goes below 1. For example, 5 becomes 4, and 2, 1 or 0 all become 1.
    m_counter = m_counter >= 3 ? m_counter - 1 : 1;
    return stringWithNumber(m_counter, m_numeralFormat);
}

QString MRKOTextBadgeController::stringWithNumber(quint64 number, qint64 format) const
{
    std::optional<QString> result;
    switch (format) {
    case MRKOBadgeNumeralFormatDecimal:
        result = QString::number(number);
        break;
    case MRKOBadgeNumeralFormatRoman:
        result = romanNumeral(number);
        break;
    case MRKOBadgeNumeralFormatLetters:
        result = stringWithNumberFromArray(number, m_alphabet);
        break;
    default:
        break;
    }
    // An unknown format, or letters from an empty array, falls back to "0".
    return result.value_or(QStringLiteral("0"));
}

std::optional<QString> MRKOTextBadgeController::stringWithNumberFromArray(quint64 number, const QStringList &array)
{
    if (array.isEmpty())
        return std::nullopt;
    // Unsigned arithmetic: the number 0 wraps to the largest value before the modulo.
    const quint64 index = (number - 1) % quint64(array.size());
    if (index >= quint64(array.size()))
        return std::nullopt;
    // For example, 28 with 26 letters gives (27 % 26) = 1, which is "B".
    return array.at(qsizetype(index));
}

QString MRKOTextBadgeController::romanNumeral(quint64 number)
{
    static const std::pair<quint64, const char *> kPairs[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    // Past a few thousand the letters would only fill memory: a badge never counts that high.
    constexpr quint64 kLargest = 100000;
    if (number > kLargest)
        number = kLargest;
    QString result;
    // Takes the largest values first, each as many times as it fits. For example, 1994 gives M,
    // CM, XC, IV, so "MCMXCIV"; 0 gives an empty string.
    for (const auto &[value, letters] : kPairs) {
        while (number >= value) {
            result += QLatin1String(letters);
            number -= value;
        }
    }
    return result;
}

void MRKOTextBadgeController::updateNumeralFormat()
{
    const platform::Defaults &defaults = MRKOUtils::userDefaults();
    m_numeralFormat = defaults.integerForKey(kNumeralFormatKey);
    m_staticNumeralFormat = defaults.integerForKey(kStaticNumeralFormatKey);
}

void MRKOTextBadgeController::setNumeralFormat(qint64 format)
{
    // An unchanged value returns here, so it neither writes nor synchronizes the defaults.
    if (format == m_numeralFormat)
        return;
    m_numeralFormat = format;
    MRKOUtils::userDefaults().setInteger(format, kNumeralFormatKey);
    MRKOUtils::userDefaults().synchronize();
}

void MRKOTextBadgeController::setStaticNumeralFormat(qint64 format)
{
    if (format == m_staticNumeralFormat)
        return;
    m_staticNumeralFormat = format;
    MRKOUtils::userDefaults().setInteger(format, kStaticNumeralFormatKey);
    MRKOUtils::userDefaults().synchronize();
}
