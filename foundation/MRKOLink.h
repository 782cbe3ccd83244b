#pragma once

#include <QString>
#include <QUrl>

/// A link a tip offers: where it leads and the text the user reads. "inkra://NAME" names an operation of the
/// application delegate instead of an address.
class MRKOLink final
{
public:
    MRKOLink() = default;
    MRKOLink(const QString &address, const QString &title) : m_address(address), m_title(title) {}

    [[nodiscard]] QUrl url() const { return QUrl(m_address); }
    /// The address as written: a URL's host is lower-cased, an operation's name keeps its case.
    [[nodiscard]] const QString &address() const { return m_address; }
    [[nodiscard]] const QString &title() const { return m_title; }

private:
    QString m_address;
    QString m_title;
};
