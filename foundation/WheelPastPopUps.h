#pragma once

#include <QObject>

class QWidget;

namespace inkora {

/// Hands the wheel over a closed pop-up button of a scrolling pane on to the pane, as desktop toolkits do, so that
/// scrolling never changes a setting that passes under the pointer. An open pop-up's list still scrolls.
class WheelPastPopUps final : public QObject
{
    Q_OBJECT
public:
    /// Every pop-up button inside `content` passes the wheel on; the filter lives as the content's child.
    static void install(QWidget &content);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelPastPopUps(QObject *parent) : QObject(parent) {}
};

} // namespace inkora
