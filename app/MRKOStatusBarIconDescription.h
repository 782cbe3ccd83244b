#pragma once

#include <QWidget>

/// Explains the six pictures of the status icon, one line each; the first-time tip at the status item shows it.
class MRKOStatusBarIconDescription final : public QWidget
{
    Q_OBJECT
public:
    explicit MRKOStatusBarIconDescription(QWidget *parent = nullptr);

    /// The explained pictures' names, in the order of the status phases 0 to 5.
    [[nodiscard]] static const QStringList &imageNames();
    /// The line that explains each picture, in the same order.
    [[nodiscard]] static const QStringList &lines();
};
