#pragma once

#include <QString>
#include <QUrl>

/// A link a tip offers: where it leads and the text the user reads. "inkra://NAME" names an operation of the
/// application delegate instead of an address.
class MRKOLink final
{
public:
    MRKOLink() = default;
    MRKOLink(const QUrl &url, const QString &title) : m_url(url), m_title(title) {}

    [[nodiscard]] const QUrl &url() const { return m_url; }
    [[nodiscard]] const QString &title() const { return m_title; }

private:
    QUrl m_url;
    QString m_title;
};
