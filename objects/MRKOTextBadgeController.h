#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

/// Numeral formats of badges.
enum MRKOBadgeNumeralFormat : qint64 {
    MRKOBadgeNumeralFormatDecimal = 0,
    MRKOBadgeNumeralFormatRoman = 1,
    MRKOBadgeNumeralFormatLetters = 2,
};

/// The one source of numeral badge texts: the running counter of counter badges, the numeral formats and the custom
/// texts of the ten fixed badges. Main thread only.
class MRKOTextBadgeController
{
public:
    static MRKOTextBadgeController &textBadgeController();

    void updateStringForTextBadgeIndex(qint64 index);
    /// Stores a custom text (none clears it); indexes above 9 are ignored.
    void updateStringForTextBadgeIndex(const std::optional<QString> &string, qint64 index);
    [[nodiscard]] static QString keyWithTextBadgeIndex(qint64 index);
    [[nodiscard]] std::optional<QString> stringWithTextBadgeIndex(qint64 index) const;
    [[nodiscard]] QString effectiveStringWithTextBadgeIndex(qint64 index) const;
    [[nodiscard]] QString stringOfNumber(qint64 index) const;

    [[nodiscard]] quint64 counter() const { return m_counter; }
    void resetCounter() { m_counter = 0; }
    [[nodiscard]] QString stringByIncrementingCounter();
    [[nodiscard]] QString stringByDecrementingCounter();

    [[nodiscard]] QString stringWithNumber(quint64 number, qint64 format) const;
    [[nodiscard]] static std::optional<QString> stringWithNumberFromArray(quint64 number, const QStringList &array);
    [[nodiscard]] static QString romanNumeral(quint64 number);

    void updateNumeralFormat();
    [[nodiscard]] qint64 numeralFormat() const { return m_numeralFormat; }
    void setNumeralFormat(qint64 format);
    [[nodiscard]] qint64 staticNumeralFormat() const { return m_staticNumeralFormat; }
    void setStaticNumeralFormat(qint64 format);
    [[nodiscard]] const QStringList &alphabetArray() const { return m_alphabet; }

private:
    MRKOTextBadgeController();

    quint64 m_counter = 0;
    qint64 m_numeralFormat = 0;
    qint64 m_staticNumeralFormat = 0;
    std::array<std::optional<QString>, 10> m_strings;
    QStringList m_alphabet;
};
